#pragma once
// The icon preview control: a borderless child window that paints the button-face colour and,
// once set, the picture made from an icon file's bytes (icons/win32_preview_picture.h decides
// which image that is and how it is drawn).

#include <windows.h>

#include <cstdint>
#include <vector>

namespace hemu {

inline constexpr char kPictureBoxClass[] = "HemuPictureBox";

// Registers the control's window class for the module; true when it is registered afterwards.
bool register_picture_box(HINSTANCE instance);
void unregister_picture_box(HINSTANCE instance);

// Replaces the box's picture with the one made from bytes (none when they give none) and marks
// the whole box for repainting without erasing it; the drawing happens at the next paint.
void set_picture(HWND box, const std::vector<std::uint8_t>& bytes);

}  // namespace hemu
