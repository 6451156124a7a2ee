// Any registry item path: the key path and value name put back together give the path again.

#include <cstdlib>
#include <string>

#include "assoc/item_path.h"
#include "assoc/text_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const hemu::ItemPath item = hemu::divide_item_path(path);
  const bool divided = item.key_path + "\\" + item.value_name == path;
  if (!divided && !(item.key_path.empty() && item.value_name == path))
    std::abort();
  // The division is at the last backslash of its own: none follows it. The added letter makes a
  // final backslash show as a division too.
  const std::string& rest = divided ? item.value_name : path;
  if (hemu::split_text(rest + "x", '\\').size() > 1)
    std::abort();
  return 0;
}
