#pragma once
// The one piece of state that outlives a command: the path of the icon cache file made by the
// most recent extracting browse, whether or not anything could be written there. The browse
// commands replace it, the association command reads it, the exit routine releases it. Before
// the first browse it has no value and reads as the empty text. The file the icon was captured
// from is kept with it, so that a press can tell whether the fields still name that file.

#include <optional>
#include <string>
#include <utility>

namespace hemu {

class CachedIconPath {
 public:
  bool has_value() const { return value_.has_value(); }
  const std::string& text() const { return value_ ? *value_ : empty_; }
  // The file the icon was captured from; empty before the first capture.
  const std::string& source() const { return value_ ? source_ : empty_; }
  void replace(std::string path, std::string source = std::string()) {
    value_ = std::move(path);
    source_ = std::move(source);
  }
  void release() {
    value_.reset();
    source_.clear();
  }

 private:
  std::optional<std::string> value_;
  std::string source_;
  std::string empty_;
};

}  // namespace hemu
