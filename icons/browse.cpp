#include "icons/browse.h"

namespace hemu {

namespace {

constexpr char kUnrepresentablePathBox[] =
    "所选文件的路径含有系统代码页无法表示的字符，请将文件移到只含中英文字符的路径后再选择";

// Asks for a file with the shared dialog and hands it to use. The open-file dialog of the ANSI
// interface writes "?" for every character of the chosen path that the system code page cannot
// hold, and "?" is in no file name: such a path is found no more. The user is told, and nothing
// is taken from it.
void browse(BrowseServices& s, const char* title, const char* filter,
            void (*use)(BrowseServices&, const std::string&)) {
  s.toolkit.set_dialog_title(title);
  s.toolkit.set_dialog_filter(filter);
  if (!s.toolkit.open_dialog())
    return;
  const std::string chosen = s.toolkit.dialog_file_name();
  if (s.capture.file_exists(chosen))
    use(s, chosen);
  else
    s.toolkit.show_message_box(kUnrepresentablePathBox, kStyleError, kCaption);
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
    s.cached_icon_path.replace(path, source);
    named = s.capture.extract(source, path) != Extraction::name_taken;
  }
  if (!named)
    s.cached_icon_path.replace(std::string(), source);
  s.toolkit.set_status("正在读取图标...");
  s.toolkit.set_picture(named ? s.capture.read_bytes(s.cached_icon_path.text())
                              : std::vector<std::uint8_t>());
  s.toolkit.set_status("等待用户输入");
}

void use_program_file(BrowseServices& s, const std::string& path) {
  s.toolkit.set_field(Field::编辑框_程序路径, path);
  if (!s.toolkit.read_field(Field::编辑框_图标路径).empty())
    return;
  capture_icon(s, path);
}

void use_icon_file(BrowseServices& s, const std::string& path) {
  s.toolkit.set_field(Field::编辑框_图标路径, path);
  capture_icon(s, path);
}

void run_program_browse(BrowseServices& s) {
  browse(s, "请选择关联主程序:", "可执行程序exe|*.exe|所有文件|*.*", use_program_file);
}

void run_icon_browse(BrowseServices& s) {
  browse(s, "请选择图标路径:", "所有文件|*.*|图标文件ico|*.ico|可执行程序exe|*.exe", use_icon_file);
}

}  // namespace hemu
