/*
 * Opens the key with the rights to read and rewrite its access list, saves that list, then sets a
 * new one in which everyone is first denied the given rights and then granted all key rights. The
 * destructor writes the saved list back only when the new one was set. refused reports whether
 * opening the key with some rights is answered with access denied.
 */
#include "registry_denial.h"

namespace hemu::testkit {

AccessDenied::AccessDenied(const std::string& key_path, REGSAM denied) {
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, READ_CONTROL | WRITE_DAC, key_.put()) !=
      ERROR_SUCCESS)
    return;
  // Asked with no buffer first, the call only reports the size the saved list needs.
  DWORD size = 0;
  RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
  saved_.resize(size);
  if (size == 0 || RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data(), &size) !=
                       ERROR_SUCCESS)
    return;

  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
    return;
  // The denial comes first: the first entry that names a right decides it.
  const DWORD acl_size = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
  std::vector<BYTE> acl_bytes(acl_size);
  auto* acl = reinterpret_cast<ACL*>(acl_bytes.data());
  SECURITY_DESCRIPTOR descriptor;
  const bool built = InitializeAcl(acl, acl_size, ACL_REVISION) &&
                     AddAccessDeniedAce(acl, ACL_REVISION, denied, everyone) &&
                     AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone) &&
                     InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                     SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
  FreeSid(everyone);
  // Any failed step leaves set_ false, so the destructor leaves the key's list alone.
  set_ = built &&
         RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

AccessDenied::~AccessDenied() {
  if (set_)
    RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data());
}

bool refused(const std::string& key_path, REGSAM rights) {
  // Any other failure, such as a missing key, gives false.
  UniqueKey key;
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, rights, key.put()) ==
         ERROR_ACCESS_DENIED;
}

}  // namespace hemu::testkit
