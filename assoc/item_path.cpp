#include "assoc/item_path.h"

namespace hemu {

ItemPath divide_item_path(std::string_view path) {
  size_t split = std::string_view::npos;
  for (size_t pos = 0; pos < path.size();) {
    if (path[pos] == '\\') {
      split = pos;
      ++pos;
    } else if (static_cast<unsigned char>(path[pos]) >= 0x80) {
      if (pos + 1 == path.size())
        break;  // a lead byte with nothing after it ends the scan
      pos += 2;
    } else {
      ++pos;
    }
  }
  if (split == std::string_view::npos)
    return {std::string(), std::string(path)};
  return {std::string(path.substr(0, split)), std::string(path.substr(split + 1))};
}

}  // namespace hemu
