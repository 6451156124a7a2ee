#pragma once
// Registry item access: every registry read and write of the association engine goes through
// these four operations. Each names its target by a root number and an item path
// ("key\path\value", a final backslash naming the key's default value), opens what it needs,
// does one thing and closes it again. None of them ever writes or deletes a value of the root
// key itself.

#include <cstdint>
#include <string>

namespace hemu {

constexpr int kClassesRoot = 1;  // the only root the engine uses: HKEY_CLASSES_ROOT

// What became of a deletion. A path that names nothing, and a key that still has subkeys of its
// own (another verb under Shell), are answers the removal expects and keeps going with; only
// `failed` means that something the path names is still there against the caller's wish.
enum class Deletion { deleted, not_there, has_subkeys, failed };

class RegistryItems {
 public:
  virtual ~RegistryItems() = default;
  // True when the value was written.
  virtual bool write_text(int root, const std::string& path, const std::string& text) = 0;
  virtual bool write_integer(int root, const std::string& path, std::uint32_t value) = 0;
  // The empty text when the key or value is missing or the value is not text.
  virtual std::string read_text(int root, const std::string& path) = 0;
  // Deletes the named value; when there is none, asks for the key the whole path names.
  virtual Deletion delete_item(int root, const std::string& path) = 0;

  // Between these an implementation may keep keys open from one operation to the next, so that
  // a press asks the registry for each key once. Every result and the end state stay those of
  // the operations made one by one.
  virtual void begin_batch() {}
  virtual void end_batch() {}
};

// The operations of one press as one batch, ended on every way out.
class RegistryBatch {
 public:
  explicit RegistryBatch(RegistryItems& registry) : registry_(registry) { registry_.begin_batch(); }
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
  ~RegistryBatch() { registry_.end_batch(); }

 private:
  RegistryItems& registry_;
};

}  // namespace hemu
