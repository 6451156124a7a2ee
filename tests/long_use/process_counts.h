#pragma once
// What a running process holds, read from outside: kernel handles, GDI and USER objects, and
// memory. Under Wine the documented calls (GetProcessHandleCount, GetGuiResources, the private
// bytes of GetProcessMemoryInfo) answer 0, so each count falls back to a source that Wine does
// fill; the source used is named with the count, so a report says what was measured.

#include <windows.h>

#include <string>

namespace hemu::testkit {

struct Count {
  long value = -1;  // -1 when no source answered
  const char* source = "none";
};

struct ProcessCounts {
  Count handles;
  // Of those, open registry keys whose path ends as asked (see take_counts); -1 when the
  // handles could not be named.
  long named_keys = -1;
  Count gdi_objects;
  Count user_objects;
  SIZE_T working_set = 0;
  SIZE_T private_bytes = 0;  // committed private memory
};

// The process handle needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
Count handle_count(HANDLE process, DWORD process_id);
// The process's handles that are registry keys ending in key_suffix (compared without regard
// to case). The process handle needs PROCESS_DUP_HANDLE.
long open_key_count(HANDLE process, DWORD process_id, const std::string& key_suffix);
Count gdi_object_count(HANDLE process);
Count user_object_count(HANDLE process, DWORD process_id);
SIZE_T working_set(HANDLE process);
SIZE_T private_bytes(HANDLE process);

// With process rights to query, read and duplicate handles; named_keys counts keys ending in
// key_suffix.
ProcessCounts take_counts(HANDLE process, DWORD process_id, const std::string& key_suffix);

// One line for a report, such as "handles 41 (system handle list), GDI objects 199 (...), ...".
std::string describe(const ProcessCounts& counts);

}  // namespace hemu::testkit
