#pragma once
// Registry item access on the Windows registry (ANSI functions, code page 936 texts).

#include <windows.h>

#include "assoc/registry_items.h"

namespace hemu {

// The predefined key a root number selects; null for a number the program does not use.
HKEY root_key(int root);

class Win32Registry final : public RegistryItems {
 public:
  bool write_text(int root, const std::string& path, const std::string& text) override;
  bool write_integer(int root, const std::string& path, std::uint32_t value) override;
  std::string read_text(int root, const std::string& path) override;
  bool delete_item(int root, const std::string& path) override;
};

}  // namespace hemu
