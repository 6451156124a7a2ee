#include "icons/browse.h"

#include <windows.h>

#include "app/handles.h"
#include "icons/icon_extraction.h"
#include "icons/win32_cache_name.h"

namespace hemu {

namespace {

// Captures the icon of the chosen file and shows it. The cached icon path is replaced before
// the extraction, so it names the newest cache file whether or not anything was written there.
void capture_icon(BrowseServices& s, const std::string& source) {
  s.toolkit.set_status("正在提取文件图标...");
  s.cached_icon_path.replace(new_icon_cache_path(s.cache_names));
  extract_icon(source, s.cached_icon_path.text());
  s.toolkit.set_status("正在读取图标...");
  s.toolkit.set_picture(read_file_bytes(s.cached_icon_path.text()));
  s.toolkit.set_status("等待用户输入");
}

}  // namespace

void run_program_browse(BrowseServices& s) {
  s.toolkit.set_dialog_title("请选择关联主程序:");
  s.toolkit.set_dialog_filter("可执行程序exe|*.exe|所有文件|*.*");
  if (!s.toolkit.open_dialog())
    return;
  const std::string chosen = s.toolkit.dialog_file_name();
  s.toolkit.set_field(Field::编辑框_程序路径, chosen);
  if (!s.toolkit.read_field(Field::编辑框_图标路径).empty())
    return;
  capture_icon(s, chosen);
}

void run_icon_browse(BrowseServices& s) {
  s.toolkit.set_dialog_title("请选择图标路径:");
  s.toolkit.set_dialog_filter("所有文件|*.*|图标文件ico|*.ico|可执行程序exe|*.exe");
  if (!s.toolkit.open_dialog())
    return;
  const std::string chosen = s.toolkit.dialog_file_name();
  s.toolkit.set_field(Field::编辑框_图标路径, chosen);
  capture_icon(s, chosen);
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
  if (path.empty())
    return {};
  const UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return {};
  LARGE_INTEGER size{};
  // An icon cache file is small; one too large to hold in memory is not an icon to show.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
    return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD chunk = 0;
    if (!ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &chunk,
                  nullptr) ||
        chunk == 0)
      break;
    got += chunk;
  }
  if (got == 0)
    return {};  // reading failed altogether
  bytes.resize(got);
  return bytes;
}

}  // namespace hemu
