# The program file as it is shipped: the same cross-compiler with the win32 thread model, whose
# runtime needs no winpthread. GoogleTest needs the posix model, so this tree builds no tests.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
# The standard library's members are instantiated where they are used (see the header).
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/implicit_templates.h")
# The link-time optimiser works on the program as one partition: GCC 12 stops with an internal
# error on some of the program's code when it is split, and one partition is also the smaller.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-flto-partition=one")
