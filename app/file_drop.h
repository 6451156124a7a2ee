#pragma once
// Files dropped on the window from the shell: what was dropped and where, and the message
// filter that lets the shell's drops reach a window of a program running as administrator.

#include <windows.h>
// After windows.h: HDROP.
#include <shellapi.h>

#include <optional>
#include <string>

namespace hemu {

// The longest file name a drop may hand over, in characters; a longer one is no file the
// program could use.
inline constexpr UINT kLongestDroppedName = 32767;

struct DroppedFile {
  // The first file of the drop, in the ANSI code page; none when the drop holds no file, the
  // first is a folder or no longer there, or its name holds a character that the code page
  // cannot (the ANSI name then does not read back as the name the shell gave).
  std::optional<std::string> path;
  // Where the drop landed, in the client coordinates of the window it was sent to, and whether
  // that was inside the client area.
  POINT point{};
  bool in_client_area = false;
};

// Reads the drop and releases it; the drop handle is not valid afterwards.
DroppedFile take_dropped_file(HDROP drop);

// The messages a drop from the shell arrives with: the drop itself, and the two that carry its
// data from another process (0x0049 has no name in the headers).
inline constexpr UINT kDropMessages[] = {WM_DROPFILES, WM_COPYDATA, 0x0049};

// ChangeWindowMessageFilterEx's shape.
using MessageFilterFunction = BOOL(WINAPI*)(HWND window, UINT message, DWORD action,
                                            void* change_filter);
// ChangeWindowMessageFilterEx, bound by name: systems before Windows 7 have none, and the
// program must still start there. Null when there is none.
MessageFilterFunction bind_message_filter();
// Lets exactly the drop messages reach the window from processes of lower integrity: Windows
// keeps them from an elevated program's windows otherwise, so the shell's drops would be lost.
void let_drops_through(HWND window, MessageFilterFunction filter);

}  // namespace hemu
