#pragma once
// The association command's icon capture: the browse buttons' own capture, for a press whose
// fields name a file the last capture did not come from.

#include <string>

#include "assoc/platform.h"
#include "icons/browse.h"

namespace hemu {

class PressIconCapture final : public IconCaptureStep {
 public:
  explicit PressIconCapture(BrowseServices& browse) : browse_(browse) {}
  void capture(const std::string& source) override { capture_icon(browse_, source); }

 private:
  BrowseServices& browse_;
};

}  // namespace hemu
