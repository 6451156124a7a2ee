/*
 * Reads the first file of a shell drop through functions bound from shell32 on first use, keeping
 * it only when its ANSI name reads back as the shell's wide name and names an existing non-folder;
 * then the drop point is read and the drop released. ChangeWindowMessageFilterEx is looked up by
 * name and, when found, lets each drop message through.
 */
#include "app/file_drop.h"

#include "base/win32_handles.h"
#include "base/win32_text_codec.h"

namespace hemu {

namespace {

using QueryFileW = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
using QueryFileA = UINT(WINAPI*)(HDROP, UINT, LPSTR, UINT);
using QueryPoint = BOOL(WINAPI*)(HDROP, POINT*);
using Finish = void(WINAPI*)(HDROP);

// The shell's drop functions, bound when the first drop arrives rather than imported: the
// shell library is heavy and the window shows without it. It stays loaded for the rest of
// the run.
struct DropFunctions {
  QueryFileW query_file_w = nullptr;
  QueryFileA query_file_a = nullptr;
  QueryPoint query_point = nullptr;
  Finish finish = nullptr;
  // All four must be present; otherwise take_dropped_file returns an empty result without querying
  // the drop.
  bool bound() const { return query_file_w && query_file_a && query_point && finish; }
};

template <typename Function>
Function library_function(HMODULE library, const char* name) {
  // A null library yields null for every function, so a failed load shows up as bound() being
  // false.
  return library
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)))
             : nullptr;
}

const DropFunctions& drop_functions() {
  // Bound once on the first call; a failed load stays null for the rest of the run.
  static const UniqueModule library(LoadLibraryA("shell32.dll"));
  static const DropFunctions functions{
      library_function<QueryFileW>(library.get(), "DragQueryFileW"),
      library_function<QueryFileA>(library.get(), "DragQueryFileA"),
      library_function<QueryPoint>(library.get(), "DragQueryPoint"),
      library_function<Finish>(library.get(), "DragFinish")};
  return functions;
}

std::optional<std::wstring> wide_name(const DropFunctions& shell, HDROP drop) {
  // With no buffer the call gives the length without the terminating NUL, e.g. 10 for a
  // ten-character name.
  const UINT length = shell.query_file_w(drop, 0, nullptr, 0);
  if (length == 0 || length > kLongestDroppedName)
    return std::nullopt;
  // One extra for the NUL; a copy that does not return the same length again means the name
  // changed or did not fit.
  std::wstring name(length + 1, L'\0');
  if (shell.query_file_w(drop, 0, name.data(), length + 1) != length)
    return std::nullopt;
  name.resize(length);
  return name;
}

std::optional<std::string> ansi_name(const DropFunctions& shell, HDROP drop) {
  const UINT length = shell.query_file_a(drop, 0, nullptr, 0);
  // A character may take two bytes in a double-byte code page, so the limit is doubled.
  if (length == 0 || length > 2 * kLongestDroppedName)
    return std::nullopt;
  std::string name(length + 1, '\0');
  if (shell.query_file_a(drop, 0, name.data(), length + 1) != length)
    return std::nullopt;
  name.resize(length);
  return name;
}

std::optional<std::string> first_usable_file(const DropFunctions& shell, HDROP drop) {
  // Index 0xFFFFFFFF asks for the file count; an empty drop gives no path.
  if (shell.query_file_w(drop, 0xFFFFFFFF, nullptr, 0) == 0)
    return std::nullopt;
  const std::optional<std::wstring> wide = wide_name(shell, drop);
  const std::optional<std::string> ansi = wide ? ansi_name(shell, drop) : std::nullopt;
  // A character the code page has no place for came out of the conversion as "?" or as a
  // look-alike, and the name reads back as something else.
  if (!ansi || Win32TextCodec().widen(*ansi) != to_u16(*wide))
    return std::nullopt;
  const DWORD attributes = GetFileAttributesA(ansi->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return ansi;
}

}  // namespace

DroppedFile take_dropped_file(HDROP drop) {
  DroppedFile dropped;
  const DropFunctions& shell = drop_functions();
  if (!shell.bound())
    return dropped;
  dropped.path = first_usable_file(shell, drop);
  dropped.in_client_area = shell.query_point(drop, &dropped.point) != FALSE;
  shell.finish(drop);
  return dropped;
}

MessageFilterFunction bind_message_filter() {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return library_function<MessageFilterFunction>(user32, "ChangeWindowMessageFilterEx");
}

void let_drops_through(HWND window, MessageFilterFunction filter) {
  if (!filter)
    return;
  for (UINT message : kDropMessages)
    filter(window, message, MSGFLT_ALLOW, nullptr);
}

}  // namespace hemu
