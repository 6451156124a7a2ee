#pragma once
// The two folders beneath the Windows folder that hold icons: the cache folder, where every
// extracting browse writes a new file, and the icon store, where the association command keeps
// the copy its default icon names. A stored copy keeps its cache file's name.

namespace hemu {

inline constexpr char kCacheFolder[] = "Temp";
inline constexpr char kIconStoreFolder[] = "QVFileRel";

}  // namespace hemu
