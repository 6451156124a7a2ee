#pragma once
// The slot for the routine that runs when the program ends normally.

#include <functional>
#include <utility>

namespace hemu {

class ExitRoutineSlot {
 public:
  void set(std::function<void()> routine) { routine_ = std::move(routine); }
  // Empties the slot before running, so the routine runs at most once whatever it does.
  void run_once() {
    std::function<void()> routine = std::exchange(routine_, nullptr);
    if (routine)
      routine();
  }
  // A fatal error ends the program without the routine.
  void drop() { routine_ = nullptr; }

 private:
  std::function<void()> routine_;
};

}  // namespace hemu
