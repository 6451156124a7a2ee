// Any text and separator: splitting loses nothing but a final separator.

#include <cstdlib>
#include <string>

#include "assoc/text_split.h"
#include "base/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const char separator = static_cast<char>(data[0]);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> members = hemu::split_text(text, separator);
  std::string joined;
  for (std::size_t i = 0; i < members.size(); ++i)
    joined += (i ? std::string(1, separator) : std::string()) + members[i];
  if (joined != text && joined + separator != text)
    std::abort();
  if (text.empty() != members.empty())
    std::abort();
  // Whether the text ends in a backslash of its own agrees with how it splits at backslashes.
  if (separator == '\\' && hemu::ends_with_backslash(text) != (joined + separator == text))
    std::abort();
  return 0;
}
