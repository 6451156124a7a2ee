#pragma once
// The slot for the routine that runs when the program ends normally.

#include <functional>
#include <utility>

namespace hemu {

// The routine stays where the program's parts hold it, which outlive the slot.
class ExitRoutineSlot {
 public:
  void set(const std::function<void()>& routine) { routine_ = &routine; }
  // Empties the slot before running, so the routine runs at most once whatever it does.
  void run_once() {
    const std::function<void()>* routine = std::exchange(routine_, nullptr);
    if (routine && *routine)
      (*routine)();
  }
  // A fatal error ends the program without the routine.
  void drop() { routine_ = nullptr; }

 private:
  const std::function<void()>* routine_ = nullptr;
};

}  // namespace hemu
