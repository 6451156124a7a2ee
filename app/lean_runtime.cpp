// Replacements for the few library routines through which the standard library reports its own
// failures, linked into the program file only. The library's versions write the exception's
// demangled type to a standard error stream that a GUI program has not got, and build their
// exceptions with a second, copy-on-write string type; together they bring the demangler,
// printf and that string type (about 130 KB) into the file. Test programs keep the originals.

#include <cstdlib>
#include <new>

namespace __gnu_cxx {

// Nothing throws past the window's handlers: terminate only ever ends a broken program.
void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx

namespace std {

// A container that cannot grow is out of memory for this program's purposes; the command
// handlers report it as a fatal error.
void __throw_bad_alloc() {
  throw std::bad_alloc();
}
void __throw_length_error(const char*) {
  throw std::bad_alloc();
}
void __throw_bad_array_new_length() {
  throw std::bad_alloc();
}

// The rest report misuse of an interface, which the program does not do.
void __throw_logic_error(const char*) {
  std::abort();
}
void __throw_out_of_range(const char*) {
  std::abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
  std::abort();
}
void __throw_invalid_argument(const char*) {
  std::abort();
}
void __throw_bad_function_call() {
  std::abort();
}

}  // namespace std
