#pragma once
// Registry item access on the Windows registry (ANSI functions, code page 936 texts).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "assoc/item_path.h"
#include "assoc/registry_items.h"
#include "base/win32_handles.h"

namespace hemu {

class Win32Registry final : public RegistryItems {
 public:
  // classes_root: the key that root number 1 stands for, the classes root or a scratch key in
  // tests. keep_keys_open: whether a batch keeps keys open between its operations; tests turn it
  // off to run the very same operations one by one.
  explicit Win32Registry(HKEY classes_root = HKEY_CLASSES_ROOT, bool keep_keys_open = true)
      : classes_root_(classes_root), keep_keys_open_(keep_keys_open) {}

  bool write_text(int root, const std::string& path, const std::string& text) override;
  bool write_integer(int root, const std::string& path, std::uint32_t value) override;
  std::string read_text(int root, const std::string& path) override;
  Deletion delete_item(int root, const std::string& path) override;
  void begin_batch() override { batch_ = keep_keys_open_; }
  void end_batch() override;

  // The key a root number selects; null for a number the program does not use.
  HKEY root_key(int root) const { return root == kClassesRoot ? classes_root_ : nullptr; }

 private:
  // A key opened during a batch, by its path below the root; a null handle records that the key
  // is not there.
  struct OpenKey {
    std::string path;
    UniqueKey key;
  };
  // What a batch knows of a key: open, not there, or nothing it can use (the operation then goes
  // the one-by-one way, which sorts out refusals).
  using Known = std::optional<HKEY>;

  bool set_value(int root, const std::string& path, DWORD type, const void* data, DWORD size);
  Deletion delete_item_one_by_one(HKEY root, const std::string& path);
  Deletion delete_item_in_batch(HKEY root, const std::string& path, const ItemPath& item,
                                const std::string& whole);

  Known open_in_batch(HKEY root, const std::string& path);
  Known create_in_batch(HKEY root, const std::string& path);
  bool known_missing(const std::string& path) const;
  HKEY remember(const std::string& path, UniqueKey key);
  void forget_keys() { open_keys_.clear(); }
  void forget_missing();

  HKEY classes_root_;
  bool keep_keys_open_;
  bool batch_ = false;
  std::vector<OpenKey> open_keys_;  // oldest first
};

}  // namespace hemu
