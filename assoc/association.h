#pragma once
// The associate button's command: writes an association for the listed extensions, or removes
// their associations when the program path is empty.

#include <functional>
#include <string>
#include <vector>

#include "assoc/platform.h"
#include "assoc/registry_items.h"
#include "base/cached_icon_path.h"
#include "base/toolkit.h"

namespace hemu {

struct AssociationServices {
  Toolkit& toolkit;
  RegistryItems& registry;
  FileSystem& files;
  ShellNotifier& shell;
  // Read by the command; the capture step replaces it when a press captures the icon itself.
  const CachedIconPath& cached_icon_path;
  IconCaptureStep& capture;
  RestorePoint& restore;
};

void run_association_command(AssociationServices& services);

// Removal of the associations of every listed extension (the program path was empty).
void remove_associations(AssociationServices& services, const std::vector<std::string>& extensions);

// The open command: the program path and "%1", each in double quotes, one blank between.
std::string open_command(const std::string& program_path);

// Tells the shell that associations changed; an unbindable shell function is a fatal error.
void notify_shell(AssociationServices& services);

// Saves the restore file for what steps would write and delete, running them against registry
// items that only take note (reads go to the registry). Reports a failure with its box and
// status, and gives false: the press must then change nothing.
bool save_restore_file(AssociationServices& services,
                       const std::function<void(RegistryItems&)>& steps);

}  // namespace hemu
