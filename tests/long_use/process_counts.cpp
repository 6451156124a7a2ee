/*
 * Counts what another process holds from outside it: kernel handles, open registry keys matched by
 * the end of their path, GDI and USER objects, working set and committed private memory. The three
 * Count functions try a documented call first. When that call answers 0 or fails, they read a
 * source directly: the system-wide handle list from ntdll, the GDI handle table reached through
 * the PEB, or an enumeration of the process's windows. A fallback that cannot answer gives -1, and
 * the text returned with each Count names the source used. take_counts runs each measurement once,
 * and describe turns the result into one report line.
 */
#include "process_counts.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cwctype>
#include <optional>
#include <vector>

namespace hemu::testkit {

namespace {

// The layouts below are those of the 32-bit system calls, which are all this program is built
// for; they are not in the MinGW headers.
constexpr ULONG kSystemHandleInformation = 16;
// The status on which system_list_handles doubles its buffer and asks again; any other negative
// status ends the query.
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

struct SystemHandleEntry {
  USHORT process_id;
  USHORT creator_back_trace_index;
  UCHAR object_type;
  UCHAR attributes;
  USHORT handle;
  PVOID object;
  ACCESS_MASK granted_access;
};
// The assertion holds only with 4-byte pointers (2+2+1+1+2+4+4 = 16), so a build with 8-byte
// pointers stops here instead of misreading entries.
static_assert(sizeof(SystemHandleEntry) == 16, "32-bit layout");

struct SystemHandleList {
  ULONG count;
  // Declared with one element, but the list runs on for count entries inside the buffer; readers
  // bound the index by both count and room.
  SystemHandleEntry entries[1];
};

// PEB.GdiSharedHandleTable in a 32-bit process.
constexpr std::size_t kGdiTableOffsetInPeb = 0x94;
// Wine lays its table out like 64-bit Windows: 0x10000 entries of 24 bytes, the object type
// in byte 14 and 0 there for a free entry.
constexpr std::size_t kGdiEntryCount = 0x10000;
constexpr std::size_t kGdiEntrySize = 24;
constexpr std::size_t kGdiTypeOffset = 14;

template <typename Function>
Function ntdll_function(const char* name) {
  // Looks up an export of the already loaded ntdll by name and gives null when it is not found;
  // the cast through void* turns the FARPROC into the requested pointer type.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// The handle values a process holds, from the system's handle list; nothing on failure.
std::optional<std::vector<USHORT>> system_list_handles(DWORD process_id) {
  using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = ntdll_function<Query>("NtQuerySystemInformation");
  if (!query)
    return std::nullopt;
  // Starts at 64 KB and doubles while the call reports a length mismatch (64 KB, 128 KB, 256 KB,
  // ...) until the whole list fits; needed is not used for sizing.
  std::vector<char> buffer(1 << 16);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         &needed)) == kInfoLengthMismatch)
    buffer.resize(buffer.size() * 2);
  // Failure returns nothing, which differs from an empty vector: an empty vector means the process
  // holds no handles.
  if (status < 0)
    return std::nullopt;
  const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
  // Caps the scan at the entries that fit, so a count larger than the buffer never reads past it;
  // for 65536 bytes, (65536 - 4) / 16 = 4095 entries.
  const std::size_t room =
      (buffer.size() - offsetof(SystemHandleList, entries)) / sizeof(SystemHandleEntry);
  std::vector<USHORT> handles;
  for (ULONG i = 0; i < list->count && i < room; ++i)
    if (list->entries[i].process_id == process_id)
      handles.push_back(list->entries[i].handle);
  return handles;
}

// An object's type or name (the two NtQueryObject classes that answer with one string).
enum ObjectText : ULONG { kObjectName = 1, kObjectType = 2 };

// Gives the object's type or name, or an empty string on any failure. Failure includes a missing
// NtQueryObject export and an answer larger than 4096 bytes. Both classes answer with a
// UNICODE_STRING at the start of the buffer, which is read from there.
std::wstring object_text(HANDLE object, ObjectText which) {
  using Query = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
  const auto query = ntdll_function<Query>("NtQueryObject");
  alignas(UNICODE_STRING) char buffer[4096];
  ULONG size = 0;
  if (!query || query(object, which, buffer, sizeof(buffer), &size) < 0)
    return {};
  const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
  // Length counts bytes, not characters: a Length of 6 gives 3 wide characters. An unnamed object
  // has a null Buffer and yields an empty string.
  return text->Buffer ? std::wstring(text->Buffer, text->Length / sizeof(wchar_t)) : L"";
}

// Lowercases each character with towlower so that key names and the suffix compare without regard
// to case.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text)
    c = static_cast<wchar_t>(towlower(c));
  return text;
}

// Reads the table pointer at offset 0x94 of the target's PEB, then copies the whole table (0x10000
// x 24 = 1,572,864 bytes) in one read. It counts the entries whose type byte is nonzero and
// returns -1 when any step fails.
long gdi_table_count(HANDLE process) {
  using Query = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = ntdll_function<Query>("NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION basic{};
  ULONG size = 0;
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof(basic), &size) < 0 ||
      !basic.PebBaseAddress)
    return -1;
  // A DWORD because a 32-bit process keeps a 4-byte pointer in its PEB.
  DWORD table = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process,
                         reinterpret_cast<const char*>(basic.PebBaseAddress) + kGdiTableOffsetInPeb,
                         &table, sizeof(table), &read) ||
      table == 0)
    return -1;
  std::vector<unsigned char> entries(kGdiEntryCount * kGdiEntrySize);
  // A partial read also counts as failure, so a count is never taken from a truncated table.
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<UINT_PTR>(table)),
                         entries.data(), entries.size(), &read) ||
      read != entries.size())
    return -1;
  long count = 0;
  for (std::size_t i = 0; i < kGdiEntryCount; ++i)
    count += entries[i * kGdiEntrySize + kGdiTypeOffset] != 0;
  // A live process always holds the stock objects: an empty table is not this layout.
  return count > 0 ? count : -1;
}

// Passed to every callback through the LPARAM: process_id picks the windows, and count accumulates
// over top-level, message-only and descendant windows.
struct WindowTally {
  DWORD process_id;
  long count;
};

// EnumChildWindows also visits children of children, so this adds one for every descendant at any
// depth; returning TRUE keeps the enumeration going.
BOOL CALLBACK count_child(HWND, LPARAM tally_address) {
  ++reinterpret_cast<WindowTally*>(tally_address)->count;
  return TRUE;
}

// Counts the window itself, then every descendant through count_child.
void count_window_and_children(HWND window, WindowTally& tally) {
  ++tally.count;
  EnumChildWindows(window, count_child, reinterpret_cast<LPARAM>(&tally));
}

// Top-level windows of other processes are skipped; the callback always returns TRUE, so
// enumeration never stops early.
BOOL CALLBACK count_top_level(HWND window, LPARAM tally_address) {
  auto& tally = *reinterpret_cast<WindowTally*>(tally_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == tally.process_id)
    count_window_and_children(window, tally);
  return TRUE;
}

// Windows are the USER objects that can be counted from outside: top-level ones (hidden too),
// message-only ones and every descendant.
long window_count(DWORD process_id) {
  WindowTally tally{process_id, 0};
  // EnumWindows does not list message-only windows, so they are walked next under HWND_MESSAGE.
  EnumWindows(count_top_level, reinterpret_cast<LPARAM>(&tally));
  // Each call continues after the previous window, and a null return ends the walk.
  for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
       window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process_id)
      count_window_and_children(window, tally);
  }
  return tally.count;
}

}  // namespace

// A count of 0 from GetProcessHandleCount is treated as no answer, as under Wine. The system
// handle list is tried next, and -1 is returned if that also fails.
Count handle_count(HANDLE process, DWORD process_id) {
  DWORD count = 0;
  if (GetProcessHandleCount(process, &count) && count > 0)
    return {static_cast<long>(count), "GetProcessHandleCount"};
  const auto handles = system_list_handles(process_id);
  return {handles ? static_cast<long>(handles->size()) : -1, "system handle list"};
}

// Duplicates each of the target's handles into this process to ask for its type and name, skipping
// handles that cannot be duplicated. Only "Key" objects whose lowercased name ends with the
// lowercased suffix count. Returns -1 only when the handle list is unavailable.
long open_key_count(HANDLE process, DWORD process_id, const std::string& key_suffix) {
  const auto handles = system_list_handles(process_id);
  if (!handles)
    return -1;
  // Widens each byte of key_suffix to one wchar_t, which carries ASCII paths over unchanged.
  const std::wstring suffix = lower(std::wstring(key_suffix.begin(), key_suffix.end()));
  long count = 0;
  for (USHORT value : *handles) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(value)),
                         GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
      continue;
    if (object_text(copy, kObjectType) == L"Key") {
      const std::wstring name = lower(object_text(copy, kObjectName));
      // The length test comes first so the start position cannot go below zero; a 10-character
      // suffix against an 8-character name counts 0 without calling compare.
      count += name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    // Each duplicate is closed, so the scan leaves no handle open in this process.
    CloseHandle(copy);
  }
  return count;
}

// Any nonzero value from GetGuiResources is used; 0 falls through to reading the table.
Count gdi_object_count(HANDLE process) {
  if (const DWORD count = GetGuiResources(process, GR_GDIOBJECTS))
    return {static_cast<long>(count), "GetGuiResources"};
  return {gdi_table_count(process), "GDI handle table"};
}

// Follows the same pattern as the GDI count: a nonzero GetGuiResources value wins, otherwise the
// window count is reported with source "windows".
Count user_object_count(HANDLE process, DWORD process_id) {
  if (const DWORD count = GetGuiResources(process, GR_USEROBJECTS))
    return {static_cast<long>(count), "GetGuiResources"};
  return {window_count(process_id), "windows"};
}

// cb must carry the structure size; the function returns 0 when GetProcessMemoryInfo fails.
SIZE_T working_set(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  return GetProcessMemoryInfo(process, &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

// Summed over the address space, as Wine reports no PrivateUsage.
SIZE_T private_bytes(HANDLE process) {
  // Walks the regions from address 0 upward, adding each committed private one; a committed 8 MB
  // VirtualAlloc block adds 8,388,608 bytes.
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* address = nullptr;
       VirtualQueryEx(process, address, &region, sizeof(region)) == sizeof(region);) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    // Stops when the next address wraps or fails to advance, so the walk ends at the top of the
    // address space instead of starting over.
    if (next <= address)
      break;
    address = next;
  }
  return total;
}

// Each field gets the failure value of its own function (-1 or 0) independently, so one missing
// source does not blank the others.
ProcessCounts take_counts(HANDLE process, DWORD process_id, const std::string& key_suffix) {
  ProcessCounts counts;
  counts.handles = handle_count(process, process_id);
  counts.named_keys = open_key_count(process, process_id, key_suffix);
  counts.gdi_objects = gdi_object_count(process);
  counts.user_objects = user_object_count(process, process_id);
  counts.working_set = working_set(process);
  counts.private_bytes = private_bytes(process);
  return counts;
}

// snprintf cuts an over-long line at 255 characters. Memory is shown in KB by integer division:
// 1,536,000 bytes prints as 1500 KB.
std::string describe(const ProcessCounts& counts) {
  char line[256];
  std::snprintf(line, sizeof(line),
                "handles %ld (%s; %ld of them named keys), GDI objects %ld (%s), USER objects %ld "
                "(%s), working set %lu KB, "
                "private bytes %lu KB",
                counts.handles.value, counts.handles.source, counts.named_keys,
                counts.gdi_objects.value, counts.gdi_objects.source, counts.user_objects.value,
                counts.user_objects.source, static_cast<unsigned long>(counts.working_set / 1024),
                static_cast<unsigned long>(counts.private_bytes / 1024));
  return line;
}

}  // namespace hemu::testkit
