#pragma once
// What the program's icon roads must produce, made in the test from the same source: the icon
// file a browse writes for it, and the preview box's pixels for an icon file. Links icons_win32.

#include <windows.h>

#include <string>

#include "base/win32_handles.h"
#include "icons/win32_icon_extraction.h"
#include "icons/win32_preview_picture.h"
#include "registry_scratch.h"
#include "scratch_files.h"
#include "screen_pixels.h"

namespace hemu::testkit {

// The icon file the browse buttons write for this source; empty when they write none.
inline Bytes browse_capture_of(const std::string& source) {
  ScratchFiles files;
  const std::string target = files.add(cache_folder() + scratch_name("HemuIconOracle") + ".ico");
  extract_icon(source, target);
  return read_bytes(target);
}

// What the preview box shows for the icon file's bytes: the product's own drawing code, run in
// the test on the test's copy of the file, with the box's background colour.
inline Pixels expected_preview(const Bytes& icon) {
  Picture picture(kPreviewSide, kPreviewSide);
  const UniqueBrush background(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  const RECT box{0, 0, kPreviewSide, kPreviewSide};
  paint_preview(picture.dc(), box, background.get(), make_preview_picture(icon));
  return picture.pixels();
}

}  // namespace hemu::testkit
