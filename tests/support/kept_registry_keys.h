#pragma once
// Keys a test must let the program change although they are not the test's own (".exe", the
// user's FileExts folder): each key's whole tree copied when the guard is made and put back
// exactly when it goes, or removed when it was not there.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "registry_snapshot.h"

namespace hemu::testkit {

// The key's last name as the registry stores it (the case it was made with), the rest of the
// path as given; the path as given when the key is not there.
std::wstring stored_spelling(HKEY root, const std::wstring& key_path);

class KeptKey {
 public:
  KeptKey(HKEY root, const std::wstring& key_path);
  KeptKey(const KeptKey&) = delete;
  KeptKey& operator=(const KeptKey&) = delete;
  ~KeptKey();

  // The key as it was, or nothing when it was not there.
  struct Tree {
    std::vector<std::pair<std::wstring, RegistryValue>> values;
    std::vector<std::pair<std::wstring, Tree>> subkeys;
  };
  const std::optional<Tree>& saved() const { return saved_; }

 private:
  HKEY root_;
  std::wstring path_;
  std::optional<Tree> saved_;
};

// A key at the top of the classes root, kept in both trees the classes root merges.
class KeptClassesKey {
 public:
  explicit KeptClassesKey(const std::string& name);

 private:
  KeptKey machine_, user_;
};

}  // namespace hemu::testkit
