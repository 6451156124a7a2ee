#pragma once
// The one crossing between the window's texts (the ANSI code page, GBK) and the registry's
// (UTF-16). A text from the window is widened once; what the registry or the disk gives stays
// wide, and is narrowed only to be shown.

#include <string>
#include <string_view>

namespace hemu {

class TextCodec {
 public:
  virtual ~TextCodec() = default;
  // The text the ANSI bytes stand for: exactly what the system's ANSI functions would store.
  virtual std::u16string widen(std::string_view ansi) const = 0;
  // The text in the ANSI code page for a box or the status bar; a character the code page lacks
  // shows as "?". Never used to name what is read, written or deleted.
  virtual std::string narrow_for_display(std::u16string_view wide) const = 0;
};

}  // namespace hemu
