#pragma once
// The path of the icon cache file made by the most recent extracting browse. It has no value
// until the first such browse, and then reads as the empty text.

#include <optional>
#include <string>
#include <utility>

namespace hemu {

class CachedIconPath {
 public:
  bool has_value() const { return value_.has_value(); }
  const std::string& text() const { return value_ ? *value_ : empty_; }
  void replace(std::string path) { value_ = std::move(path); }
  void release() { value_.reset(); }

 private:
  std::optional<std::string> value_;
  std::string empty_;
};

}  // namespace hemu
