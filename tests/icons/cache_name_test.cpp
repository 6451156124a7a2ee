#include "icons/cache_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace hemu {
namespace {

// Replays the given readings, one per call, repeating the last one.
class ScriptedTicks final : public TickSource {
 public:
  explicit ScriptedTicks(std::vector<std::uint32_t> readings) : readings_(std::move(readings)) {}
  std::uint32_t milliseconds() override {
    const std::uint32_t value = readings_[std::min(reads_, readings_.size() - 1)];
    ++reads_;
    return value;
  }
  std::size_t reads() const { return reads_; }

 private:
  std::vector<std::uint32_t> readings_;
  std::size_t reads_ = 0;
};

TEST(CacheName, WorkedExampleAtAStillTick) {
  ScriptedTicks ticks({5000});
  CacheNameGenerator names(ticks);
  EXPECT_EQ(names.make_name(), "Cache91003888888.ico");
  EXPECT_EQ(names.seed_counter(), 2324u);
  EXPECT_EQ(ticks.reads(), 10u);
}

TEST(CacheName, FollowsTheSeedsOfTheTickAndCounter) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> readings;
    int names_before;  // names made first, to carry the counter along
    const char* expected;
    std::uint32_t counter_after;
  };
  // Expected values worked out separately from the generator's definition.
  const Case cases[] = {
      {"second name keeps the counter", {5000}, 1, "Cache8888888888.ico", 4884},
      {"tick read at every draw",
       {1000, 1007, 1014, 1021, 1028, 1035, 1042, 1049, 1056, 1063},
       0,
       "Cache40391028888.ico",
       2407},
      {"seeds past 2^32 wrap to small numbers", {0xFFFFFFF0u}, 0, "Cache7763988888.ico", 2476},
  };
  for (const Case& c : cases) {
    ScriptedTicks ticks(c.readings);
    CacheNameGenerator names(ticks);
    for (int i = 0; i < c.names_before; ++i)
      names.make_name();
    EXPECT_EQ(names.make_name(), c.expected) << c.name;
    EXPECT_EQ(names.seed_counter(), c.counter_after) << c.name;
  }
}

TEST(CacheName, NamesAreCacheTenNumbersIco) {
  for (std::uint32_t start = 0; start < 20000; start += 7) {
    ScriptedTicks ticks({start, start * 3, start * 5, 0xFFFFFFFFu - start});
    CacheNameGenerator names(ticks);
    const std::string name = names.make_name();
    ASSERT_GE(name.size(), 19u) << name;
    ASSERT_LE(name.size(), 29u) << name;
    ASSERT_EQ(name.substr(0, 5), "Cache") << name;
    ASSERT_EQ(name.substr(name.size() - 4), ".ico") << name;
    ASSERT_EQ(name.find_first_not_of("0123456789", 5), name.size() - 4) << name;
  }
}

TEST(NewIconCachePath, JoinsFolderTempAndName) {
  const struct {
    const char* folder;
    const char* expected;
  } cases[] = {
      {"C:\\WINDOWS\\", "C:\\WINDOWS\\Temp\\Cache91003888888.ico"},
      {"", "Temp\\Cache91003888888.ico"},
  };
  for (const auto& c : cases) {
    ScriptedTicks ticks({5000});
    CacheNameGenerator names(ticks);
    EXPECT_EQ(new_icon_cache_path(c.folder, names, [](const std::string&) { return false; }),
              c.expected)
        << c.folder;
  }
}

}  // namespace
}  // namespace hemu
