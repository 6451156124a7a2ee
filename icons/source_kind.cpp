#include "icons/source_kind.h"

#include <string>

namespace hemu {

SourceKind source_kind(std::string_view path) {
  std::string tail(path.size() < 3 ? path : path.substr(path.size() - 3));
  // Only ASCII letters fold: the bytes of a GBK character must stay as they are.
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  if (tail == "ico")
    return SourceKind::icon_file;
  if (tail == "exe" || tail == "dll" || tail == "icl")
    return SourceKind::module;
  return SourceKind::none;
}

}  // namespace hemu
