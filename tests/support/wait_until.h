#pragma once
// Polling for a state with a generous time limit: the tests' one way of waiting for another
// process or thread, never a fixed sleep.

#include <chrono>
#include <functional>
#include <thread>

namespace hemu::testkit {

constexpr std::chrono::milliseconds kPollInterval{20};

// Asks ready() every `poll` until it holds or the time is up; true when it held.
inline bool wait_until(const std::function<bool()>& ready,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15),
                       std::chrono::milliseconds poll = kPollInterval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

}  // namespace hemu::testkit
