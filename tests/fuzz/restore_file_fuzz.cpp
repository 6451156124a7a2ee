// Any key states: the restore file written for them parses back to the same states, and states
// made only of texts the file can carry are always written. Any text: the parser ends without
// fault, and what it reads is written and read back the same.

#include <cstdlib>
#include <string>
#include <vector>

#include "assoc/restore_file.h"

namespace {

using hemu::KeyState;
using hemu::ValueState;

// Pieces of names and texts: the characters the file escapes or must not split, two-byte
// characters whose second byte is 0x5C or 0x7C, and bytes that stand alone in GBK.
const char* const kPieces[] = {"a",        "Z",        " ",    "\\",   "\"", "]",
                               "[",        "@",        "=",    "-",    ";",  "\x95\x5c",
                               "\x81\x7c", "\xb0\xa1", "\x80", "\xff", "\r", "\n"};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | byte();
    return w;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A text of pieces; a piece number past the table is one raw byte, after which the text may be
// one the file cannot carry.
std::string text(Reader& in, bool line_breaks, bool backslashes, bool& clean) {
  std::string out;
  for (std::size_t count = in.byte() % 7; count > 0; --count) {
    const std::size_t piece = in.byte() % (kPieceCount + 1);
    if (piece == kPieceCount) {
      out += static_cast<char>(in.byte());
      clean = false;
      continue;
    }
    const std::string p = kPieces[piece];
    if ((!line_breaks && (p == "\r" || p == "\n")) || (!backslashes && p == "\\"))
      continue;
    out += p;
  }
  return out;
}

std::string key_path(Reader& in, bool& clean) {
  std::string path;
  for (std::size_t parts = 1 + in.byte() % 3; parts > 0; --parts) {
    std::string part = text(in, false, false, clean);
    if (part.empty())
      part = "k";
    path += (path.empty() ? "" : "\\") + part;
  }
  return path;
}

std::vector<KeyState> key_states(Reader& in, bool& clean) {
  static const std::uint32_t kTypes[] = {0, 1, 1, 1, 2, 3, 4, 4, 7, 11};
  std::vector<KeyState> keys;
  for (std::size_t count = in.byte() % 6; count > 0; --count) {
    KeyState key;
    const std::uint8_t shape = in.byte();
    key.existed = shape & 1;
    if (!(key.existed && (shape & 6) == 0))  // now and then the root itself
      key.path = key_path(in, clean);
    if (key.existed) {
      for (std::size_t values = in.byte() % 5; values > 0; --values) {
        ValueState value;
        value.name = text(in, true, true, clean);
        const std::uint8_t kind = in.byte();
        value.type = kind < 250 ? kTypes[kind % 10] : in.word();
        if (kind & 0x10) {
          bool any_data = true;  // data of any bytes can be written, as hex when not as text
          const std::string data = text(in, true, true, any_data);
          value.data.assign(data.begin(), data.end());
          value.data.push_back(0);
        } else {
          for (std::size_t n = in.byte() % 80; n > 0; --n)
            value.data.push_back(in.byte());
        }
        key.values.push_back(value);
      }
      for (std::size_t created = in.byte() % 3; created > 0; --created) {
        std::string name = text(in, true, true, clean);
        bool held = false;
        for (const ValueState& value : key.values)
          held = held || value.name == name;
        if (!held)
          key.created_values.push_back(name);
      }
    }
    keys.push_back(key);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  bool clean = true;
  const std::vector<KeyState> keys = key_states(in, clean);
  const auto file = hemu::write_restore_file(keys);
  if (clean && !file)
    std::abort();
  if (file &&
      (file->size() > hemu::kMaxRestoreFileBytes || hemu::parse_restore_file(*file) != keys))
    std::abort();

  const auto parsed =
      hemu::parse_restore_file(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parsed) {
    if (const auto again = hemu::write_restore_file(*parsed)) {
      if (hemu::parse_restore_file(*again) != parsed)
        std::abort();
    }
  }
  return 0;
}
