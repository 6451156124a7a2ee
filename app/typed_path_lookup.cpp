#include "app/typed_path_lookup.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "assoc/typed_path.h"
#include "base/joined_text.h"
#include "base/win32_handles.h"

namespace hemu {

namespace {

// Far above any path the system can open; a longer answer is not followed.
constexpr DWORD kLongestPath = 32768;

bool is_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Asks a system function that fills a buffer for its answer: once for the size, once into a
// buffer of that size. An answer that keeps growing is not followed. The asking goes through a
// plain function, so that one copy of this serves every way of asking.
using FillFunction = DWORD (*)(const void* fill, char* buffer, DWORD size);

std::optional<std::string> filled_through(FillFunction call, const void* fill) {
  std::vector<char> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = call(fill, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length > kLongestPath)
      return std::nullopt;
    if (length < buffer.size())
      return std::string(buffer.data(), length);
    buffer.resize(length + 1);
  }
  return std::nullopt;
}

template <typename Fill>
std::optional<std::string> filled(const Fill& fill) {
  return filled_through(
      [](const void* f, char* buffer, DWORD size) -> DWORD {
        return (*static_cast<const Fill*>(f))(buffer, size);
      },
      &fill);
}

// The program an App Paths key registers under the name, for the user or the machine.
std::optional<std::string> registered_app_path(const std::string& name) {
  const std::string key =
      joined({"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"sv, name});
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const auto path = filled([&](char* buffer, DWORD size) -> DWORD {
      DWORD bytes = size;
      const LONG result =
          RegGetValueA(root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                       buffer, &bytes);
      if (result == ERROR_MORE_DATA)
        return bytes;
      return result == ERROR_SUCCESS && bytes > 0 ? bytes - 1 : 0;
    });
    if (path) {
      const std::string program = clean_typed_path(path->c_str());
      if (is_file(program))
        return program;
    }
  }
  return std::nullopt;
}

std::string folder_of(UINT(WINAPI* get)(LPSTR, UINT)) {
  char folder[MAX_PATH];
  const UINT length = get(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

// A bare name is looked up where the shell looks when it runs the open command: App Paths, the
// system folders, then PATH. Never the current folder first: a file someone put there must not
// supply the icon of a command that will run another.
std::optional<std::string> locate_bare_name(const std::string& name) {
  // The name as typed only when it has an extension; then with ".exe".
  if (name.find('.') != std::string::npos) {
    if (auto program = registered_app_path(name))
      return program;
  }
  if (auto program = registered_app_path(joined({name, ".exe"sv})))
    return program;
  std::string search =
      joined({folder_of(GetSystemDirectoryA), ";"sv, folder_of(GetWindowsDirectoryA)});
  if (const char* path = std::getenv("PATH"))
    search.append(";").append(path);
  return filled([&](char* buffer, DWORD size) {
    return SearchPathA(search.c_str(), name.c_str(), ".exe", size, buffer, nullptr);
  });
}

}  // namespace

std::optional<std::string> Win32PathLookup::locate(const std::string& typed) {
  if (typed.empty())
    return std::nullopt;
  std::optional<std::string> path =
      is_bare_name(typed) ? locate_bare_name(typed) : filled([&](char* buffer, DWORD size) {
        return GetFullPathNameA(typed.c_str(), size, buffer, nullptr);
      });
  if (!path || !is_file(*path))
    return std::nullopt;
  return path;
}

bool Win32PathLookup::same_file(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
         CSTR_EQUAL;
}

}  // namespace hemu
