// Forced into every C++ unit of the release build (cmake/mingw-i686-release.cmake).
// libstdc++ declares its std::string and std::wstring members as instantiated in the library
// (extern templates), so the linker takes them from the library's objects, and each object
// comes whole: its one unwind table section keeps every member alive, used or not, which makes
// about 65 KB of the program file. With the declarations switched off, each unit instantiates
// the members it uses and the link keeps only those. The library's own configuration header
// defines the switch unconditionally, so it is read first and the switch set afterwards.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
