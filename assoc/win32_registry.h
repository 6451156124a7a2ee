#pragma once
// Registry item access on the Windows registry (ANSI functions, code page 936 texts).

#include <windows.h>

#include "assoc/registry_items.h"

namespace hemu {

class Win32Registry final : public RegistryItems {
 public:
  // The key that root number 1 stands for: the classes root, or a scratch key in tests.
  explicit Win32Registry(HKEY classes_root = HKEY_CLASSES_ROOT) : classes_root_(classes_root) {}

  bool write_text(int root, const std::string& path, const std::string& text) override;
  bool write_integer(int root, const std::string& path, std::uint32_t value) override;
  std::string read_text(int root, const std::string& path) override;
  Deletion delete_item(int root, const std::string& path) override;

  // The key a root number selects; null for a number the program does not use.
  HKEY root_key(int root) const { return root == kClassesRoot ? classes_root_ : nullptr; }

 private:
  bool set_value(int root, const std::string& path, DWORD type, const void* data, DWORD size);

  HKEY classes_root_;
};

}  // namespace hemu
