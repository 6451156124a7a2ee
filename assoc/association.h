#pragma once
// The associate button's command: writes an association for the listed extensions, or removes
// their associations when the program path is empty.

#include <string>
#include <vector>

#include "assoc/platform.h"
#include "base/cached_icon_path.h"
#include "base/text_codec.h"
#include "base/toolkit.h"
#include "registry/registry_press.h"

namespace hemu {

struct AssociationServices {
  Toolkit& toolkit;
  const TextCodec& text;
  // What the removal must know before it builds its changes: the class each extension names.
  RegistryReader& reader;
  // Saves the restore file of a change list and applies it.
  RegistryPress& registry;
  // Looks around the registry for a question before a press, keeping nothing.
  RegistryReader& survey;
  PathLookup& paths;
  FileSystem& files;
  ShellNotifier& shell;
  // Read by the command; the capture step replaces it when a press captures the icon itself.
  const CachedIconPath& cached_icon_path;
  IconCaptureStep& capture;
};

void run_association_command(AssociationServices& services);

// Removal of the associations of every listed extension (the program path was empty).
void remove_associations(AssociationServices& services, const std::vector<std::string>& extensions);

// Tells the shell that associations changed; an unbindable shell function is a fatal error.
void notify_shell(AssociationServices& services);

// Reports a press that stopped before it changed anything: its restore file could not be saved.
// True when the press went on to apply its changes.
bool report_stop(AssociationServices& services, const PressOutcome& outcome);

// What a press tells the user. The texts are made into the toolkit's strings here, once, rather
// than at every place that tells something; a joined text is passed as its c_str().
void show_status(AssociationServices& services, const char* text);
// An error box with the window's title.
void show_error(AssociationServices& services, const char* box);
// An error box, then the status.
void refuse(AssociationServices& services, const char* box, const char* status);

}  // namespace hemu
