#pragma once
// Polling for a state with a generous time limit: the tests' one way of waiting for another
// process or thread, never a fixed sleep.
//
// Times are whole milliseconds on the system's tick count rather than <chrono> durations: in
// C++20 GCC's <chrono> spells the microsecond unit with a character that the GBK execution
// character set has not got, so no unit of this build can include it.

#include <windows.h>

#include <functional>

namespace hemu::testkit {

using Milliseconds = DWORD;

constexpr Milliseconds seconds(DWORD count) {
  return count * 1000;
}

constexpr Milliseconds kPollInterval = 20;

// Asks ready() every `poll` until it holds or the time is up; true when it held.
inline bool wait_until(const std::function<bool()>& ready, Milliseconds timeout = seconds(15),
                       Milliseconds poll = kPollInterval) {
  const ULONGLONG deadline = GetTickCount64() + timeout;
  while (!ready()) {
    if (GetTickCount64() > deadline)
      return false;
    Sleep(poll);
  }
  return true;
}

}  // namespace hemu::testkit
