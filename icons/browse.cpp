#include "icons/browse.h"

namespace hemu {

namespace {

constexpr char kUnrepresentablePathBox[] =
    "所选文件的路径含有系统代码页无法表示的字符，请将文件移到只含中英文字符的路径后再选择";

// The open-file dialog of the ANSI interface writes "?" for every character of the chosen path
// that the system code page cannot hold, and "?" is in no file name: such a path is found no
// more. The user is told, and nothing is taken from it.
bool chosen_file_found(BrowseServices& s, const std::string& chosen) {
  if (s.capture.file_exists(chosen))
    return true;
  s.toolkit.show_message_box(kUnrepresentablePathBox, kStyleError, kCaption);
  return false;
}

}  // namespace

// The cached icon path is replaced before each extraction, so it names the newest cache file
// whether or not anything was written there. When no name of its own could be had, it is left
// empty: a name that something else holds must never reach the association's copy.
void capture_icon(BrowseServices& s, const std::string& source) {
  s.toolkit.set_status("正在提取文件图标...");
  bool named = false;
  for (int attempt = 0; attempt < kCacheFileAttempts && !named; ++attempt) {
    const std::string path = s.capture.new_cache_path();
    if (path.empty())
      break;
    s.cached_icon_path.replace(path);
    named = s.capture.extract(source, path) != Extraction::name_taken;
  }
  if (!named)
    s.cached_icon_path.replace(std::string());
  s.toolkit.set_status("正在读取图标...");
  s.toolkit.set_picture(named ? s.capture.read_bytes(s.cached_icon_path.text())
                              : std::vector<std::uint8_t>());
  s.toolkit.set_status("等待用户输入");
}

void use_program_file(BrowseServices& s, const std::string& path) {
  s.toolkit.set_field(Control::编辑框_程序路径, path);
  if (!s.toolkit.read_field(Control::编辑框_图标路径).empty())
    return;
  capture_icon(s, path);
}

void use_icon_file(BrowseServices& s, const std::string& path) {
  s.toolkit.set_field(Control::编辑框_图标路径, path);
  capture_icon(s, path);
}

void run_program_browse(BrowseServices& s) {
  s.toolkit.set_dialog_title("请选择关联主程序:");
  s.toolkit.set_dialog_filter("可执行程序exe|*.exe|所有文件|*.*");
  if (!s.toolkit.open_dialog())
    return;
  const std::string chosen = s.toolkit.dialog_file_name();
  if (chosen_file_found(s, chosen))
    use_program_file(s, chosen);
}

void run_icon_browse(BrowseServices& s) {
  s.toolkit.set_dialog_title("请选择图标路径:");
  s.toolkit.set_dialog_filter("所有文件|*.*|图标文件ico|*.ico|可执行程序exe|*.exe");
  if (!s.toolkit.open_dialog())
    return;
  const std::string chosen = s.toolkit.dialog_file_name();
  if (chosen_file_found(s, chosen))
    use_icon_file(s, chosen);
}

}  // namespace hemu
