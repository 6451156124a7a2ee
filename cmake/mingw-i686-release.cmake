# The program file as it is shipped: the same cross-compiler with the win32 thread model, whose
# runtime needs no winpthread. GoogleTest needs the posix model, so this tree builds no tests.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
# The link-time optimiser works on the program as one partition. Split into several (the
# default), GCC 12's mingw-w64 compiler stops with an internal compiler error in the dead store
# elimination pass of the partitions ("internal compiler error: in binds_to_current_def_p, at
# symtab.cc:2494", met in an implicitly defined constructor and in std::vector's emplace_back).
# One partition is also the smaller program file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-flto-partition=one")
# Size: the shipped file has a budget of 144 KiB. Nothing in the program asks for a type at run
# time (no dynamic_cast, no typeid), and exceptions are still caught by type: the compiler keeps
# the type records that catching needs. Every function-local static is first reached on the
# window's thread, the only one that runs the program's code, so its initialisation needs no
# lock. The 32-bit Windows calling convention keeps the stack aligned to 4 bytes only, and no code
# of the program needs more. -fconserve-stack keeps the inliner from copying large callees into
# their callers. The preset optimises with -Oz rather than -Os. Every target of the project
# takes these (cmake/hemu.cmake), compiling and linking, in a new build tree and an old one alike.
set(HEMU_SIZE_FLAGS -fno-rtti -fno-threadsafe-statics -mpreferred-stack-boundary=2
    -fconserve-stack)
