#include "icons/browse.h"

namespace hemu {

// The cached icon path is replaced before the extraction, so it names the newest cache file
// whether or not anything was written there.
void capture_icon(BrowseServices& s, const std::string& source) {
  s.toolkit.set_status("正在提取文件图标...");
  s.cached_icon_path.replace(s.capture.new_cache_path());
  s.capture.extract(source, s.cached_icon_path.text());
  s.toolkit.set_status("正在读取图标...");
  s.toolkit.set_picture(s.capture.read_bytes(s.cached_icon_path.text()));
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
  use_program_file(s, s.toolkit.dialog_file_name());
}

void run_icon_browse(BrowseServices& s) {
  s.toolkit.set_dialog_title("请选择图标路径:");
  s.toolkit.set_dialog_filter("所有文件|*.*|图标文件ico|*.ico|可执行程序exe|*.exe");
  if (!s.toolkit.open_dialog())
    return;
  use_icon_file(s, s.toolkit.dialog_file_name());
}

}  // namespace hemu
