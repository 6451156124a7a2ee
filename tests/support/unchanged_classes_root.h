#pragma once
// The classes root copied when the guard is made and compared when it goes: for a suite whose
// tests may touch no registry entry, held from its set-up to its tear-down, since one copy of
// the whole classes root takes as long as a browse.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "registry_snapshot.h"

namespace hemu::testkit {

class UnchangedClassesRoot {
 public:
  UnchangedClassesRoot() : before_(take_classes_snapshot()) {}
  UnchangedClassesRoot(const UnchangedClassesRoot&) = delete;
  UnchangedClassesRoot& operator=(const UnchangedClassesRoot&) = delete;
  // Every difference fails the suite.
  ~UnchangedClassesRoot() {
    EXPECT_EQ(classes_differences(before_, take_classes_snapshot()), std::set<std::string>{});
  }

 private:
  RegistrySnapshot before_;
};

}  // namespace hemu::testkit
