#pragma once
// The association command's icon capture: the browse buttons' own capture, for a press made
// before any browse captured an icon.

#include <string>

#include "assoc/platform.h"
#include "icons/browse.h"

namespace hemu {

class PressIconCapture final : public IconCaptureStep {
 public:
  explicit PressIconCapture(BrowseServices& browse) : browse_(browse) {}
  void capture(const std::string& source) override;

 private:
  BrowseServices& browse_;
};

// The file a typed source names. A browse always gives a full path; a typed name without one
// ("shell32.dll", "notepad.exe") is looked for as the system looks for a program or library, so
// that the capture reads the file the user means. A name found nowhere is kept as typed.
std::string locate_typed_source(const std::string& typed);

}  // namespace hemu
