#pragma once
// Rights denied on a key below the classes root for the life of a guard, for tests of what the
// program does with a key it may not change.

#include <windows.h>

#include <string>
#include <vector>

#include "base/win32_handles.h"

namespace hemu::testkit {

// Denies everyone some rights on a key below the classes root for the life of the guard. The
// handle that set the denial keeps the right to change the key's security, so the guard can
// always put the old list back.
class AccessDenied {
 public:
  AccessDenied(const std::string& key_path, REGSAM denied);
  AccessDenied(const AccessDenied&) = delete;
  AccessDenied& operator=(const AccessDenied&) = delete;
  ~AccessDenied();
  bool set() const { return set_; }

 private:
  UniqueKey key_;
  std::vector<BYTE> saved_;
  bool set_ = false;
};

// True when this process is refused the rights on the key, as the program will be.
bool refused(const std::string& key_path, REGSAM rights);

// Wine 8 keeps a key's access list only partly: a denied KEY_SET_VALUE or KEY_CREATE_SUB_KEY
// refuses opening that key with the right, but a denied DELETE is ignored (the key still opens
// for DELETE and RegDeleteKeyA removes it), and a subkey is created below a key denied
// KEY_CREATE_SUB_KEY when its path is given from an ancestor, as RegCreateKeyA does.
inline constexpr char kIgnoredDenial[] =
    "this Wine ignores the denial in the key's access list (RegSetKeySecurity took it, yet the "
    "key still opens with the denied right), so the fault cannot be shown here";

}  // namespace hemu::testkit
