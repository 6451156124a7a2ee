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
  // Replays these readings from now on.
  void replay(std::vector<std::uint32_t> readings) {
    readings_ = std::move(readings);
    reads_ = 0;
  }

 private:
  std::vector<std::uint32_t> readings_;
  std::size_t reads_ = 0;
};

// The counter shows only in the names drawn after it. Readings far apart make the next name tell
// counters apart that a still tick would draw alike.
std::string name_after(CacheNameGenerator& names, ScriptedTicks& ticks) {
  ticks.replay({1, 77777, 123456789, 4000000000u, 31337, 65536, 999, 0x80000000u, 42, 7});
  return names.make_name();
}

TEST(CacheName, WorkedExampleAtAStillTick) {
  ScriptedTicks ticks({5000});
  CacheNameGenerator names(ticks);
  EXPECT_EQ(names.make_name(), "Cache91003888888.ico");
  EXPECT_EQ(ticks.reads(), 10u);
  // Drawn with the counter at 2324.
  EXPECT_EQ(name_after(names, ticks), "Cache8795139334.ico");
}

TEST(CacheName, FollowsTheSeedsOfTheTickAndCounter) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> readings;
    int names_before;  // names made first, to carry the counter along
    const char* expected;
    const char* after;  // name_after: drawn with the counter where the expected name left it
  };
  // Expected values worked out separately from the generator's definition; the counters they
  // leave are 4884, 2407 and 2476.
  const Case cases[] = {
      {"second name keeps the counter", {5000}, 1, "Cache8888888888.ico", "Cache7895149334.ico"},
      {"tick read at every draw",
       {1000, 1007, 1014, 1021, 1028, 1035, 1042, 1049, 1056, 1063},
       0,
       "Cache40391028888.ico",
       "Cache4146489334.ico"},
      {"seeds past 2^32 wrap to small numbers",
       {0xFFFFFFF0u},
       0,
       "Cache7763988888.ico",
       "Cache9045139334.ico"},
  };
  for (const Case& c : cases) {
    ScriptedTicks ticks(c.readings);
    CacheNameGenerator names(ticks);
    for (int i = 0; i < c.names_before; ++i)
      names.make_name();
    EXPECT_EQ(names.make_name(), c.expected) << c.name;
    EXPECT_EQ(name_after(names, ticks), c.after) << c.name;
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
