#pragma once
// A registry key named by its path below a root: its key names from the top down, in UTF-16 as
// the registry keeps them.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hemu {

// The longest key name the registry holds, in UTF-16 units.
constexpr std::size_t kLongestKeyName = 255;

class KeyPath {
 public:
  // The root itself.
  KeyPath() = default;
  KeyPath(const KeyPath& other) : names_(other.names_) {
    if (names_)
      names_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  KeyPath(KeyPath&& other) noexcept : names_(other.names_) { other.names_ = nullptr; }
  KeyPath& operator=(KeyPath other) noexcept {
    std::swap(names_, other.names_);
    return *this;
  }
  ~KeyPath() {
    if (names_ && names_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete names_;
  }

  // A path as the registry reads it: a backslash at either end or beside another names no key
  // and is passed over ("\txtfile\Shell" and "txtfile\Shell\" both name txtfile, Shell).
  static KeyPath from_registry_path(std::u16string_view path);
  // A path of key names alone: nothing when it is empty or when a backslash stands at its start,
  // at its end or beside another, since the registry would read such an empty name as the root
  // or pass over it, and the path would reach keys other than the ones the names spell.
  static std::optional<KeyPath> from_key_names(std::u16string_view path);

  bool is_root() const { return !names_; }
  const std::vector<std::u16string>& names() const { return names_ ? names_->names : no_names(); }
  // The names joined by single backslashes; empty for the root.
  std::u16string text() const;
  // The key one level up; the root for a key at the top and for the root itself.
  KeyPath parent() const;
  // The key below this one that path (read as the registry reads it) names.
  KeyPath child(std::u16string_view path) const;
  // The last name; empty for the root.
  std::u16string last_name() const;
  // Whether every name is at most kLongestKeyName units long: a longer one cannot be there.
  bool fits() const;
  // Whether this key is `other` or lies below it, name by name exactly.
  bool is_within(const KeyPath& other) const;

  friend bool operator==(const KeyPath& a, const KeyPath& b) {
    return a.names_ == b.names_ || a.names() == b.names();
  }
  friend bool operator!=(const KeyPath& a, const KeyPath& b) { return !(a == b); }
  friend bool operator<(const KeyPath& a, const KeyPath& b) { return a.names() < b.names(); }

 private:
  // Never changed once made, so that copies share them: a press copies the paths of its
  // changes into its plan and the states it reads, thousands of times.
  struct Names {
    std::atomic<std::size_t> holders{1};
    const std::vector<std::u16string> names;
  };

  explicit KeyPath(std::vector<std::u16string> names);
  static const std::vector<std::u16string>& no_names();
  Names* names_ = nullptr;  // null: the root
};

}  // namespace hemu
