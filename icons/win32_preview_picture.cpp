/*
 * Turns an icon file's bytes into the single icon handle the preview box shows, and paints that
 * box. make_preview_picture asks choose_preview_image which image to use, copies that image's
 * bytes, takes its drawn size from preview_draw_size, and hands both to the Win32 icon functions.
 * paint_preview then fills the client area with the background and draws the result at the
 * top-left corner.
 */
#include "icons/win32_preview_picture.h"

#include "icons/image_choice.h"

namespace hemu {

namespace {

// The resource format version that CreateIconFromResource and CreateIconFromResourceEx expect for
// icon data.
constexpr DWORD kIconVersion = 0x00030000;

}  // namespace

std::optional<PreviewPicture> make_preview_picture(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty())
    return std::nullopt;
  const std::optional<PreviewImage> image = choose_preview_image(bytes.data(), bytes.size());
  if (!image)
    return std::nullopt;

  // The image data are copied out so that the icon functions get exactly the image's bytes.
  std::vector<BYTE> data(bytes.begin() + image->offset,
                         bytes.begin() + image->offset + image->size);
  const DWORD size = static_cast<DWORD>(data.size());
  const DrawSize size_drawn = preview_draw_size(*image, kPreviewSide);
  PreviewPicture picture;
  picture.width = size_drawn.width;
  picture.height = size_drawn.height;
  picture.icon.reset(CreateIconFromResourceEx(data.data(), size, TRUE, kIconVersion, picture.width,
                                              picture.height, LR_DEFAULTCOLOR));
  // When the sized call fails, a second try asks for no size at all. That try is skipped for
  // 16-bit-per-pixel images.
  if (!picture.icon && image->bit_count != 16)
    picture.icon.reset(CreateIconFromResource(data.data(), size, TRUE, kIconVersion));
  if (!picture.icon)
    return std::nullopt;
  return picture;
}

void paint_preview(HDC dc, const RECT& client, HBRUSH background,
                   const std::optional<PreviewPicture>& picture) {
  // The brush is selected only for the fill, and the previous object is put back afterwards, so
  // the DC is left as it came.
  const HGDIOBJ previous = SelectObject(dc, background);
  PatBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top,
         PATCOPY);
  SelectObject(dc, previous);
  if (picture)
    DrawIconEx(dc, 0, 0, picture->icon.get(), picture->width, picture->height, 0, nullptr,
               DI_NORMAL);
}

}  // namespace hemu
