// New cache paths against a stand-in for the file system: a drawn name that names an existing
// file in the cache folder or the icon store is drawn again, so no path handed out names a file
// that exists, even where the drawing rule itself repeats.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "icons/cache_name.h"

namespace hemu {
namespace {

constexpr char kWindows[] = "C:\\WINDOWS\\";
constexpr char kCache[] = "C:\\WINDOWS\\Temp\\";
constexpr char kStore[] = "C:\\WINDOWS\\QVFileRel\\";

// A tick count that stands still until moved on.
class SteppingTicks final : public TickSource {
 public:
  explicit SteppingTicks(std::uint32_t tick) : tick_(tick) {}
  std::uint32_t milliseconds() override {
    ++reads_;
    return tick_;
  }
  void advance(std::uint32_t milliseconds) { tick_ += milliseconds; }
  std::size_t reads() const { return reads_; }

 private:
  std::uint32_t tick_;
  std::size_t reads_ = 0;
};

// The folders' contents as full paths.
struct Files {
  std::set<std::string> paths;
  PathExists exists() const {
    return [this](const std::string& path) { return paths.count(path) > 0; };
  }
};

std::string name_of(const std::string& path) {
  return path.substr(path.find_last_of('\\') + 1);
}

// The names a generator draws next, at ticks a while apart. The counter shows only in them:
// generators whose counters differ mostly draw other names.
std::vector<std::string> names_after(CacheNameGenerator& names, SteppingTicks& ticks) {
  std::vector<std::string> drawn;
  for (std::uint32_t step : {977u, 12345u, 400009u}) {
    ticks.advance(step);
    drawn.push_back(names.make_name());
  }
  return drawn;
}

std::string first_raw_name(std::uint32_t tick) {
  SteppingTicks ticks(tick);
  CacheNameGenerator names(ticks);
  return names.make_name();
}

TEST(FreeCacheName, TheWorkedExampleHoldsForAFirstDraw) {
  SteppingTicks ticks(5000);
  CacheNameGenerator names(ticks);
  Files files;
  EXPECT_EQ(new_icon_cache_path(kWindows, names, files.exists()),
            std::string(kCache) + "Cache91003888888.ico");
  // The counter went on as far as one name takes it.
  SteppingTicks plain_ticks(5000);
  CacheNameGenerator plain(plain_ticks);
  plain.make_name();
  EXPECT_EQ(names_after(names, ticks), names_after(plain, plain_ticks));
}

TEST(FreeCacheName, ATakenNameIsDrawnAgainAdvancingTheCounter) {
  for (const char* folder : {kCache, kStore}) {
    Files files;
    files.paths.insert(std::string(folder) + "Cache91003888888.ico");
    SteppingTicks ticks(5000);
    CacheNameGenerator names(ticks);
    const std::string path = new_icon_cache_path(kWindows, names, files.exists());

    // The same as the second name of a run that found nothing in the way.
    SteppingTicks plain_ticks(5000);
    CacheNameGenerator plain(plain_ticks);
    plain.make_name();
    EXPECT_EQ(path, std::string(kCache) + plain.make_name()) << folder;
    EXPECT_EQ(ticks.reads(), 20u) << folder;
    EXPECT_EQ(names_after(names, ticks), names_after(plain, plain_ticks)) << folder;
  }
}

TEST(FreeCacheName, TicksSixtyFourApartNoLongerShareAFile) {
  // Two runs of the program, each with its counter at 0, browsing once at ticks 64 apart: the
  // rule itself mostly gives both the same name. The second run's file must be another.
  int same_raw_name = 0;
  for (std::uint32_t tick = 1000; tick < 1000 + 101 * 977; tick += 977) {
    Files files;
    SteppingTicks first_ticks(tick);
    CacheNameGenerator first_run(first_ticks);
    const std::string first = new_icon_cache_path(kWindows, first_run, files.exists());
    files.paths.insert(first);
    // The association stored a copy under the same name; the cache file itself may be gone.
    files.paths.insert(kStore + name_of(first));
    for (bool cache_file_kept : {true, false}) {
      if (!cache_file_kept)
        files.paths.erase(first);
      SteppingTicks second_ticks(tick + 64);
      CacheNameGenerator second_run(second_ticks);
      const std::string second = new_icon_cache_path(kWindows, second_run, files.exists());
      EXPECT_NE(name_of(second), name_of(first)) << tick;
      EXPECT_FALSE(files.paths.count(second)) << tick;
    }
    same_raw_name += first_raw_name(tick) == first_raw_name(tick + 64);
  }
  // The case the rule above guards against is the common one, not a rare accident.
  EXPECT_GT(same_raw_name, 50);
}

TEST(FreeCacheName, ALongRunNeverHandsOutAnExistingName) {
  // Three runs of the program, each browsing 400 times a tenth to half a second apart (the
  // names drawn again within one capture all see one tick), every capture leaving its file; a
  // third of them were also stored under their names. The runs start a multiple of 64 ms apart,
  // where first names meet. (A clock read at a perfectly even pace would make the rule cycle:
  // within one tick the counter's low byte settles at 156, after which every seed adds 256 and
  // every number of a name repeats the one before.)
  std::mt19937 pace(20240601);
  Files files;
  for (std::uint32_t run = 0; run < 3; ++run) {
    SteppingTicks ticks(700000 + run * 64 * 9377);
    CacheNameGenerator names(ticks);
    for (int browse = 0; browse < 400; ++browse) {
      const std::string path = new_icon_cache_path(kWindows, names, files.exists());
      ASSERT_FALSE(path.empty()) << "run " << run << ", browse " << browse;
      ASSERT_EQ(files.paths.count(path), 0u) << path;
      ASSERT_EQ(files.paths.count(kStore + name_of(path)), 0u) << path;
      files.paths.insert(path);
      if (browse % 3 == 0)
        files.paths.insert(kStore + name_of(path));
      ticks.advance(100 + pace() % 400);
    }
  }
}

TEST(FreeCacheName, CapturesWithinOneTickStillGetNamesOfTheirOwn) {
  // Names drawn again within one tick run through a narrow set: the rule never hands out a
  // taken one, and gives up rather than loop when the set is used up.
  Files files;
  SteppingTicks ticks(700000);
  CacheNameGenerator names(ticks);
  int handed_out = 0;
  for (int capture = 0; capture < 300; ++capture) {
    const std::string path = new_icon_cache_path(kWindows, names, files.exists());
    if (path.empty())
      continue;
    ASSERT_EQ(files.paths.count(path), 0u) << path;
    files.paths.insert(path);
    ++handed_out;
  }
  EXPECT_EQ(static_cast<std::size_t>(handed_out), files.paths.size());
  EXPECT_GT(handed_out, 100);
}

TEST(FreeCacheName, GivesUpAfterTheBoundOfDraws) {
  SteppingTicks ticks(5000);
  CacheNameGenerator names(ticks);
  int asked = 0;
  const std::string path = new_icon_cache_path(kWindows, names, [&](const std::string& p) {
    asked += p.rfind(kCache, 0) == 0;
    return true;
  });
  EXPECT_EQ(path, "");
  EXPECT_EQ(asked, kCacheNameDraws);
  EXPECT_EQ(ticks.reads(), 10u * kCacheNameDraws);
}

}  // namespace
}  // namespace hemu
