#pragma once
// The registry reader and the one executor of change lists, on the Windows registry (wide
// functions throughout, so that any name and value is read and written as stored).

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_press.h"
#include "registry/restore_plan.h"
#include "registry/win32_open_keys.h"

namespace hemu {

// The keys the two roots stand for: the real ones, or scratch keys in tests.
struct Win32Roots {
  HKEY classes = HKEY_CLASSES_ROOT;
  HKEY current_user = HKEY_CURRENT_USER;
};

// Where restore files go, looked up at each press: "<Windows folder>QVFileRel\RegBackup", or the
// relative "QVFileRel\RegBackup" when the Windows folder cannot be had, as for the icon store.
std::wstring default_restore_folder();

// The steps apply() takes, on keys the caller holds open, so that a press can be put together
// from them less its restore file (the benchmarks measure it so). A text, as read_text() gives it.
std::u16string read_text(OpenKeys& keys, RegistryRoot root, const KeyPath& key,
                         std::u16string_view name);
// The keys a restore file keeps of the changes, those that can be there.
std::vector<KeyToCapture> keys_to_keep(const ChangeList& changes);
// One change made, whatever became of the ones before.
ChangeResult apply_change(OpenKeys& keys, const RegistryChange& change);

class Win32RegistryPress final : public RegistryReader, public RegistryPress {
 public:
  explicit Win32RegistryPress(
      Win32Roots roots = {}, std::function<std::wstring()> restore_folder = default_restore_folder);
  ~Win32RegistryPress() override;

  std::u16string read_text(RegistryRoot root, const KeyPath& key,
                           std::u16string_view name) override;
  std::optional<std::vector<std::u16string>> subkey_names(RegistryRoot root,
                                                          const KeyPath& key) override;
  void forget_reads() override;
  PressOutcome apply(const ChangeList& changes) override;

 private:
  struct Session;  // keys opened for one press, kept from the first read to the last change
  std::function<std::wstring()> restore_folder_;
  std::unique_ptr<Session> session_;
};

}  // namespace hemu
