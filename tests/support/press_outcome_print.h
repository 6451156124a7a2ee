#pragma once
// How GoogleTest prints a change's result and a press's stop. They sit in the namespace of the
// types they print, where GoogleTest looks for them.

#include <ostream>

#include "registry/registry_press.h"

namespace hemu {

inline void PrintTo(ChangeResult result, std::ostream* out) {
  switch (result) {
    case ChangeResult::done:
      *out << "done";
      return;
    case ChangeResult::not_there:
      *out << "not_there";
      return;
    case ChangeResult::kept_by_subkeys:
      *out << "kept_by_subkeys";
      return;
    case ChangeResult::failed:
      *out << "failed";
      return;
  }
  *out << "ChangeResult(" << static_cast<int>(result) << ")";
}

inline void PrintTo(PressOutcome::Stop stop, std::ostream* out) {
  switch (stop) {
    case PressOutcome::Stop::none:
      *out << "none";
      return;
    case PressOutcome::Stop::unrecordable:
      *out << "unrecordable";
      return;
    case PressOutcome::Stop::not_saved:
      *out << "not_saved";
      return;
  }
  *out << "Stop(" << static_cast<int>(stop) << ")";
}

}  // namespace hemu
