// The measuring sticks of the long-use test must move when a process takes or gives back what
// they count; otherwise a flat line at the end would prove nothing. Each is checked here on this
// test process itself, with objects it makes and releases.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "process_counts.h"
#include "registry_scratch.h"

namespace hemu::testkit {
namespace {

// The pseudo-handle from GetCurrentProcess carries full access to this process, so it can query,
// read and duplicate as every count here needs.
HANDLE self() {
  return GetCurrentProcess();
}

// 25 manual-reset events add exactly 25 handles, and closing them must bring the count back to its
// starting value.
TEST(ProcessCounts, HandleCountFollowsOpenedHandles) {
  const long before = handle_count(self(), GetCurrentProcessId()).value;
  ASSERT_GT(before, 0);
  std::vector<HANDLE> events;
  for (int i = 0; i < 25; ++i)
    events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  EXPECT_EQ(handle_count(self(), GetCurrentProcessId()).value, before + 25);
  for (HANDLE event : events)
    CloseHandle(event);
  EXPECT_EQ(handle_count(self(), GetCurrentProcessId()).value, before);
}

// Opens Inner four times and its parent once. The suffix matches only the four Inner handles,
// because the parent's path ends differently.
TEST(ProcessCounts, OpenKeysAreCountedByTheEndOfTheirPath) {
  const ScratchRoot root;  // goes whole at the end
  ASSERT_TRUE(root.get());
  const std::string path = root.path();
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, (path + "\\Inner").c_str(), &created), ERROR_SUCCESS);
  RegCloseKey(created);
  // Keeps the path from its first backslash on, so only the end of the kernel's full name for the
  // key has to match.
  const std::string suffix = path.substr(path.find('\\')) + "\\inner";  // case differs
  const long before = open_key_count(self(), GetCurrentProcessId(), suffix);
  // A reading of 0 here shows that RegCloseKey on the created key left no Inner handle open.
  EXPECT_EQ(before, 0);
  std::vector<HKEY> keys(4);
  for (HKEY& key : keys)
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (path + "\\Inner").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
  HKEY outer = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &outer), ERROR_SUCCESS);
  EXPECT_EQ(open_key_count(self(), GetCurrentProcessId(), suffix), 4);
  for (HKEY key : keys)
    RegCloseKey(key);
  RegCloseKey(outer);
  EXPECT_EQ(open_key_count(self(), GetCurrentProcessId(), suffix), 0);
}

// Both brushes and bitmaps count as GDI objects: 30 + 10 = 40 new ones, all deleted again before
// the last check.
TEST(ProcessCounts, GdiCountFollowsCreatedObjects) {
  const long before = gdi_object_count(self()).value;
  ASSERT_GT(before, 0);
  std::vector<HGDIOBJ> objects;
  for (int i = 0; i < 30; ++i)
    objects.push_back(CreateSolidBrush(RGB(i, 2 * i, 3 * i)));
  for (int i = 0; i < 10; ++i)
    objects.push_back(CreateBitmap(8 + i, 8, 1, 32, nullptr));
  EXPECT_EQ(gdi_object_count(self()).value, before + 40);
  for (HGDIOBJ object : objects)
    DeleteObject(object);
  EXPECT_EQ(gdi_object_count(self()).value, before);
}

HWND plain_window(HWND parent, DWORD style) {
  // The function-local static registers the class once, on the first call, and later windows reuse
  // the atom.
  static const ATOM window_class = [] {
    WNDCLASSA description{};
    description.lpfnWndProc = DefWindowProcA;
    description.hInstance = GetModuleHandleA(nullptr);
    description.lpszClassName = "HemuCountedWindow";
    return RegisterClassA(&description);
  }();
  return CreateWindowExA(0, MAKEINTATOM(window_class), "", style, 0, 0, 10, 10, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// The top window, 5 children and 1 message-only window make 7. Destroying the top window also
// destroys its children, so two DestroyWindow calls bring the count back.
TEST(ProcessCounts, UserCountFollowsCreatedWindows) {
  // A thread's first window brings the thread's hidden IME window along: made before counting.
  HWND first = plain_window(nullptr, WS_OVERLAPPED);
  ASSERT_NE(first, nullptr);
  const long before = user_object_count(self(), GetCurrentProcessId()).value;
  ASSERT_GE(before, 0);
  HWND top = plain_window(nullptr, WS_OVERLAPPED);
  ASSERT_NE(top, nullptr);
  for (int i = 0; i < 5; ++i)
    ASSERT_NE(plain_window(top, WS_CHILD), nullptr);
  HWND message_only = plain_window(HWND_MESSAGE, 0);
  ASSERT_NE(message_only, nullptr);
  EXPECT_EQ(user_object_count(self(), GetCurrentProcessId()).value, before + 7);
  DestroyWindow(top);
  DestroyWindow(message_only);
  EXPECT_EQ(user_object_count(self(), GetCurrentProcessId()).value, before);
  DestroyWindow(first);
}

// The 8 MB block must add at least 8,388,608 bytes. Other allocations may change meanwhile, so
// both checks are bounds rather than equalities.
TEST(ProcessCounts, PrivateBytesFollowCommittedMemory) {
  constexpr SIZE_T kSize = 8 << 20;
  const SIZE_T before = private_bytes(self());
  ASSERT_GT(before, 0u);
  void* block = VirtualAlloc(nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(private_bytes(self()), before + kSize);
  VirtualFree(block, 0, MEM_RELEASE);
  EXPECT_LT(private_bytes(self()), before + kSize);
}

TEST(ProcessCounts, WorkingSetFollowsTouchedPages) {
  constexpr SIZE_T kSize = 16 << 20;
  const SIZE_T before = working_set(self());
  ASSERT_GT(before, 0u);
  auto* block =
      static_cast<char*>(VirtualAlloc(nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  // Writing one byte every 4096 bytes touches each of the 4096 pages of the 16 MB block, which
  // brings them into the working set.
  for (SIZE_T i = 0; i < kSize; i += 4096)
    block[i] = 1;
  // Other pages may come and go meanwhile; most of the touched ones are still resident.
  EXPECT_GT(working_set(self()), before + kSize / 2);
  VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace hemu::testkit
