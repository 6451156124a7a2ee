#pragma once
// The preview's picture: the one image of an icon file the box shows, made into an icon handle.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/win32_handles.h"

namespace hemu {

struct PreviewPicture {
  UniqueIcon icon;
  int width = 0;  // the size it is drawn at, from the box's top-left corner
  int height = 0;
};

// The side of the square preview box.
inline constexpr int kPreviewSide = 64;

// Nothing when the bytes are empty, are no icon file, or their chosen image cannot be had in
// full, claims a size no icon has, or cannot be made into an icon (choose_preview_image).
// Bitmap images keep their own size, so that a large one is cut at the box's edges; a PNG image
// larger than the box is scaled down to fit it whole, keeping its aspect ratio.
std::optional<PreviewPicture> make_preview_picture(const std::vector<std::uint8_t>& bytes);

// Fills the box with its background and draws the picture, if any, at the top-left corner.
void paint_preview(HDC dc, const RECT& client, HBRUSH background,
                   const std::optional<PreviewPicture>& picture);

}  // namespace hemu
