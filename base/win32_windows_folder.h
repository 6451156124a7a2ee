#pragma once
// The Windows folder, base of the icon cache folder and of the icon store.

#include <string>

namespace hemu {

// The Windows directory with one trailing backslash, looked up afresh at every call; the empty
// text when the system cannot give it.
std::string windows_folder();

}  // namespace hemu
