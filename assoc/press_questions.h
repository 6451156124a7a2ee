#pragma once
// What a press asks before it changes what Windows itself relies on: extensions Windows runs or
// opens itself, classes that extensions outside the list also point at, and the per-user choice
// Windows keeps for an extension, which wins over the classes root.

#include <string>
#include <vector>

#include "assoc/association.h"
#include "registry/change_list.h"

namespace hemu {

// Whether Windows itself runs or opens files of the extension (exe, com, bat, cmd, pif, scr, lnk,
// msi, reg), in any letter case.
bool is_system_extension(std::u16string_view extension);

// Asks before a press that lists such extensions; true when the user goes on. Other presses are
// not asked about.
bool confirm_system_extensions(AssociationServices& services,
                               const std::vector<std::u16string>& extensions, bool removal);

// Asks before a removal that would delete a class which extensions outside the list also point
// at, naming a few of them; true when the user goes on or nothing is shared.
bool confirm_shared_classes(AssociationServices& services,
                            const std::vector<std::u16string>& extensions);

// The extension with its dot, as a box names it.
std::string shown_extension(const TextCodec& text, std::u16string_view extension);

// The key where Windows keeps the user's choice of program for an extension.
KeyPath user_choice_key(std::u16string_view extension);

enum class UserChoices {
  none,    // no listed extension follows a choice of another class
  clear,   // clear those choices as part of the press
  keep,    // associate and leave them
  cancel,  // change nothing
};

// Looks at the choices of the listed extensions and, when some name another class, asks what to
// do with them. `chosen` gets the extensions whose choice names another class.
UserChoices ask_about_user_choices(AssociationServices& services,
                                   const std::vector<std::u16string>& extensions,
                                   const std::u16string& class_name,
                                   std::vector<std::u16string>& chosen);

// Adds the changes that clear the listed extensions' choices.
void clear_user_choices(const std::vector<std::u16string>& chosen, ChangeList& changes);

}  // namespace hemu
