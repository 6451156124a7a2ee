#pragma once
// An icon capture that records its steps into a shared sequence, for tests of the browse
// commands' order of calls; Wine's file system proves the real steps' effect elsewhere.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "icons/icon_capture.h"

namespace hemu::testkit {

class RecordingCapture : public IconCapture {
 public:
  // Steps go into events as "exists <path>", "new_cache_path", "extract <source> -> <target>",
  // "read <path>".
  explicit RecordingCapture(std::vector<std::string>& events) : events_(events) {}

  std::vector<std::string> cache_paths;                    // handed out in turn
  std::vector<Extraction> extractions;                     // handed out in turn; then written
  std::map<std::string, std::vector<std::uint8_t>> files;  // what read_bytes finds
  std::set<std::string> missing;                           // paths file_exists does not find

  bool file_exists(const std::string& path) override {
    events_.push_back("exists " + path);
    return missing.count(path) == 0;
  }
  std::string new_cache_path() override {
    events_.push_back("new_cache_path");
    const std::string path = next_ < cache_paths.size() ? cache_paths[next_] : std::string();
    ++next_;
    return path;
  }
  Extraction extract(const std::string& source, const std::string& target) override {
    events_.push_back("extract " + source + " -> " + target);
    const Extraction outcome =
        next_extraction_ < extractions.size() ? extractions[next_extraction_] : Extraction::written;
    ++next_extraction_;
    return outcome;
  }
  std::vector<std::uint8_t> read_bytes(const std::string& path) override {
    events_.push_back("read " + path);
    const auto found = files.find(path);
    return found == files.end() ? std::vector<std::uint8_t>() : found->second;
  }

 private:
  std::vector<std::string>& events_;
  std::size_t next_ = 0;
  std::size_t next_extraction_ = 0;
};

}  // namespace hemu::testkit
