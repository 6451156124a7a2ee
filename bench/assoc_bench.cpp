// One press associating 1,000 extensions, and one removing them, each against a plain loop of
// the same registry calls, measured in the same run. Prints the ratios; with --machine also
// "bench.<name> <value>" lines for a report to read.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "assoc/association.h"
#include "assoc/item_path.h"
#include "assoc/win32_platform.h"
#include "assoc/win32_registry.h"

namespace {

using namespace hemu;

constexpr int kExtensions = 1000;
constexpr int kRounds = 9;

// The window stays out of the measurement: texts come from data, nothing is shown.
class QuietToolkit final : public Toolkit {
 public:
  std::string extension_text, program_path = "C:\\windows\\notepad.exe", class_name;
  std::string read_field(Control field) override {
    switch (field) {
      case Control::编辑框_后缀名:
        return extension_text;
      case Control::编辑框_程序路径:
        return program_path;
      case Control::编辑框_关联名:
        return class_name;
      default:
        return "Bench Document";
    }
  }
  void set_field(Control, const std::string&) override {}
  void set_caption(const std::string&) override {}
  void set_status(const std::string&) override {}
  void set_dialog_title(const std::string&) override {}
  void set_dialog_filter(const std::string&) override {}
  bool open_dialog() override { return false; }
  std::string dialog_file_name() override { return {}; }
  void set_picture(const std::vector<std::uint8_t>&) override {}
  void show_message_box(const std::string& text, unsigned, const std::string&) override {
    std::fprintf(stderr, "unexpected box: %s\n", text.c_str());
  }
  [[noreturn]] void fatal_error(const std::string& message, int) override {
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    ExitProcess(1);
  }
};

double now_ms() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * counter.QuadPart / frequency.QuadPart;
}

// The plain way to make the same writes: one open-or-create, set and close per entry.
void plain_write(const std::string& key_path, const char* name, DWORD type, const void* data,
                 DWORD size) {
  UniqueKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_WRITE, key.put()) != ERROR_SUCCESS)
    RegCreateKeyA(HKEY_CLASSES_ROOT, key_path.c_str(), key.put());
  RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

void plain_associate(const std::vector<std::string>& extensions, const std::string& cls,
                     const std::string& icon) {
  const std::string description = "Bench Document";
  const std::string command = "\"C:\\windows\\notepad.exe\" \"%1\"";
  const DWORD flags = 2;
  plain_write(cls, "", REG_SZ, description.c_str(), description.size() + 1);
  plain_write(cls, "EditFlags", REG_DWORD, &flags, 4);
  plain_write(cls + "\\Shell\\Open\\Command", "", REG_SZ, command.c_str(), command.size() + 1);
  plain_write(cls + "\\DefaultIcon", "", REG_SZ, icon.c_str(), icon.size() + 1);
  for (const std::string& ext : extensions)
    plain_write("." + ext, "", REG_SZ, cls.c_str(), cls.size() + 1);
}

// The same calls the removal makes, written out: read the class, then per key a value
// deletion attempt followed by a key deletion (named without its leading backslash, which the
// registry refuses there), then the empty default.
void plain_remove(const std::vector<std::string>& extensions) {
  for (const std::string& ext : extensions) {
    std::string cls;
    {
      UniqueKey key;
      if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ("." + ext).c_str(), 0, KEY_READ, key.put()) ==
          ERROR_SUCCESS) {
        DWORD type = 0, size = 0;
        RegQueryValueExA(key.get(), "", nullptr, &type, nullptr, &size);
        std::vector<char> data(size + 1);
        RegQueryValueExA(key.get(), "", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size);
        cls = data.data();
      }
    }
    for (const char* path :
         {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell\\Open", "\\Shell", ""}) {
      const std::string whole = "\\" + cls + path;
      const hemu::ItemPath item = hemu::divide_item_path(whole);
      if (!item.key_path.empty()) {
        UniqueKey key;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, item.key_path.c_str(), 0, KEY_WRITE, key.put()) ==
                ERROR_SUCCESS &&
            RegDeleteValueA(key.get(), item.value_name.c_str()) == ERROR_SUCCESS)
          continue;
      }
      RegDeleteKeyA(HKEY_CLASSES_ROOT, whole.c_str() + 1);  // without the leading backslash
    }
    plain_write("." + ext, "", REG_SZ, "", 1);
  }
}

void delete_bench_keys(const std::vector<std::string>& extensions, const std::string& cls) {
  for (const std::string& ext : extensions)
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ("." + ext).c_str());
  for (const char* key :
       {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell\\Open", "\\Shell", ""})
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (cls + key).c_str());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool machine = argc > 1 && std::strcmp(argv[1], "--machine") == 0;
  const std::string stem = "HemuBench" + std::to_string(GetCurrentProcessId());
  std::vector<std::string> extensions;
  std::string text;
  for (int i = 0; i < kExtensions; ++i) {
    extensions.push_back(stem + "_" + std::to_string(i));
    text += (i ? "|" : "") + extensions.back();
  }
  const std::string cls = stem + "Class";
  const std::string cache = windows_folder() + "Temp\\" + stem + ".ico";
  const std::string icon = windows_folder() + "QVFileRel\\" + stem + ".ico,0";
  {
    UniqueFile file(
        CreateFileA(cache.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), "\0\0\1\0\0\0", 6, &written, nullptr);
  }

  QuietToolkit toolkit;
  toolkit.extension_text = text;
  toolkit.class_name = cls;
  Win32Registry registry;
  Win32FileSystem files;
  Shell32Notifier shell;
  CachedIconPath cached;
  cached.replace(cache);
  AssociationServices services{toolkit, registry, files, shell, cached};

  std::vector<double> press_associate, plain_associate_ms, press_remove, plain_remove_ms;
  auto run_press = [&] {
    double t = now_ms();
    toolkit.program_path = "C:\\windows\\notepad.exe";
    run_association_command(services);
    press_associate.push_back(now_ms() - t);
    t = now_ms();
    toolkit.program_path.clear();
    run_association_command(services);
    press_remove.push_back(now_ms() - t);
    delete_bench_keys(extensions, cls);
  };
  auto run_plain = [&] {
    double t = now_ms();
    plain_associate(extensions, cls, icon);
    plain_associate_ms.push_back(now_ms() - t);
    t = now_ms();
    plain_remove(extensions);
    plain_remove_ms.push_back(now_ms() - t);
    delete_bench_keys(extensions, cls);
  };
  // Alternate which goes first so that neither always meets a freshly emptied registry.
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2) {
      run_plain();
      run_press();
    } else {
      run_press();
      run_plain();
    }
  }
  DeleteFileA(cache.c_str());
  DeleteFileA((windows_folder() + "QVFileRel\\" + stem + ".ico").c_str());

  const double a = median(press_associate), pa = median(plain_associate_ms);
  const double r = median(press_remove), pr = median(plain_remove_ms);
  std::printf(
      "| measurement (1,000 extensions, median of %d) | press ms | plain loop ms | ratio | goal "
      "|\n",
      kRounds);
  std::printf("|---|---|---|---|---|\n");
  std::printf("| associate | %.1f | %.1f | %.2f | <= 1.2 |\n", a, pa, a / pa);
  std::printf("| remove | %.1f | %.1f | %.2f | <= 1.2 |\n", r, pr, r / pr);
  if (machine) {
    std::printf("bench.assoc_rounds %d\nbench.assoc_extensions %d\n", kRounds, kExtensions);
    std::printf("bench.assoc_press_ms %.3f\nbench.assoc_plain_ms %.3f\n", a, pa);
    std::printf("bench.remove_press_ms %.3f\nbench.remove_plain_ms %.3f\n", r, pr);
  }
  return 0;
}
