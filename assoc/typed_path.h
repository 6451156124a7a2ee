#pragma once
// Paths as users type or paste them into the two path fields.

#include <string>
#include <string_view>

namespace hemu {

// The path without the blanks around it and one pair of double quotes around it, as Explorer's
// "Copy as path" gives it: "C:\a b.exe" and  C:\x.exe  name the files C:\a b.exe and C:\x.exe.
std::string clean_typed_path(std::string_view typed);

// Whether the path is a bare file name ("notepad.exe"): no folder, no drive. The shell looks
// such a name up itself when it runs an open command, so the command keeps it as it is.
bool is_bare_name(std::string_view path);

}  // namespace hemu
