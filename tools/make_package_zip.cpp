// Writes the release package: a .zip archive of the given files, stored without compression.
//   make_package_zip output.zip name=file [name=file...]
// Names are given in UTF-8. Each is written into the entry's header in GBK with no UTF-8 flag,
// which is how Windows in Chinese and the archivers common there read names; a name that is not
// plain ASCII also gets the Info-ZIP Unicode Path field holding its UTF-8 form, which 7-Zip,
// unzip and libarchive prefer wherever they run. A name GBK cannot hold is refused.
// Runs on the build machine (POSIX iconv).

#include <iconv.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit)
        value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
      entries[i] = value;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t crc32(const std::string& text) {
  return crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void put_text(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::optional<std::string> to_gbk(const std::string& utf8) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    return std::nullopt;
  std::string in = utf8;
  std::string out(utf8.size() * 2 + 1, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  const bool converted =
      iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) &&
      in_left == 0;
  iconv_close(converter);
  if (!converted)
    return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

bool plain_ascii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80)
      return false;
  return true;
}

struct Entry {
  std::string header_name;  // GBK
  Bytes unicode_field;      // empty for an ASCII name
  Bytes data;
  std::uint32_t crc;
  std::uint16_t dos_time, dos_date;
  std::uint32_t offset;
};

// The file's modification time, as the local time that DOS date and time fields hold.
void dos_time_of(const std::string& path, Entry& entry) {
  struct stat status {};
  std::time_t when = stat(path.c_str(), &status) == 0 ? status.st_mtime : std::time(nullptr);
  std::tm local{};
  localtime_r(&when, &local);
  // DOS dates run from 1980 to 2107.
  if (local.tm_year < 80 || local.tm_year > 207) {
    local = std::tm{};
    local.tm_year = 80;
    local.tm_mday = 1;
  }
  entry.dos_time =
      static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  entry.dos_date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                              local.tm_mday);
}

bool fail(const std::string& message) {
  std::fprintf(stderr, "make_package_zip: %s\n", message.c_str());
  return false;
}

bool load_entry(const std::string& argument, Entry& entry) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0)
    return fail("expected name=file, got " + argument);
  const std::string name = argument.substr(0, equals), path = argument.substr(equals + 1);
  const std::optional<std::string> gbk = to_gbk(name);
  if (!gbk)
    return fail("the name " + name + " cannot be written in GBK");
  entry.header_name = *gbk;
  if (!plain_ascii(name)) {
    // Info-ZIP Unicode Path: version 1, the CRC of the header's name, the name in UTF-8.
    put16(entry.unicode_field, 0x7075);
    put16(entry.unicode_field, static_cast<unsigned>(1 + 4 + name.size()));
    entry.unicode_field.push_back(1);
    put32(entry.unicode_field, crc32(entry.header_name));
    put_text(entry.unicode_field, name);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return fail("cannot read " + path);
  entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad())
    return fail("cannot read " + path);
  dos_time_of(path, entry);
  entry.crc = crc32(entry.data.data(), entry.data.size());
  return true;
}

void put_local_header(Bytes& out, const Entry& entry) {
  put32(out, 0x04034B50);
  put16(out, 10);  // version needed: stored entries
  put16(out, 0);   // flags: no UTF-8 flag, the header name is GBK
  put16(out, 0);   // stored
  put16(out, entry.dos_time);
  put16(out, entry.dos_date);
  put32(out, entry.crc);
  put32(out, static_cast<std::uint32_t>(entry.data.size()));
  put32(out, static_cast<std::uint32_t>(entry.data.size()));
  put16(out, static_cast<unsigned>(entry.header_name.size()));
  put16(out, static_cast<unsigned>(entry.unicode_field.size()));
  put_text(out, entry.header_name);
  out.insert(out.end(), entry.unicode_field.begin(), entry.unicode_field.end());
}

void put_central_header(Bytes& out, const Entry& entry) {
  put32(out, 0x02014B50);
  put16(out, 20);  // made by: MS-DOS file attributes, so readers take the name in the OEM code page
  put16(out, 10);
  put16(out, 0);
  put16(out, 0);
  put16(out, entry.dos_time);
  put16(out, entry.dos_date);
  put32(out, entry.crc);
  put32(out, static_cast<std::uint32_t>(entry.data.size()));
  put32(out, static_cast<std::uint32_t>(entry.data.size()));
  put16(out, static_cast<unsigned>(entry.header_name.size()));
  put16(out, static_cast<unsigned>(entry.unicode_field.size()));
  put16(out, 0);     // comment
  put16(out, 0);     // disk
  put16(out, 0);     // internal attributes
  put32(out, 0x20);  // archive attribute
  put32(out, entry.offset);
  put_text(out, entry.header_name);
  out.insert(out.end(), entry.unicode_field.begin(), entry.unicode_field.end());
}

bool write_archive(const std::string& output, std::vector<Entry>& entries) {
  Bytes archive;
  for (Entry& entry : entries) {
    // The classic format's fields end at 4 GiB and 65,535 entries; the package is far below.
    if (archive.size() + entry.data.size() > std::numeric_limits<std::uint32_t>::max() / 2)
      return fail("the archive would be too large");
    entry.offset = static_cast<std::uint32_t>(archive.size());
    put_local_header(archive, entry);
    archive.insert(archive.end(), entry.data.begin(), entry.data.end());
  }
  const auto directory_offset = static_cast<std::uint32_t>(archive.size());
  for (const Entry& entry : entries)
    put_central_header(archive, entry);
  const auto directory_size = static_cast<std::uint32_t>(archive.size() - directory_offset);
  put32(archive, 0x06054B50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<unsigned>(entries.size()));
  put16(archive, static_cast<unsigned>(entries.size()));
  put32(archive, directory_size);
  put32(archive, directory_offset);
  put16(archive, 0);

  const std::string partial = output + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(archive.data()),
            static_cast<std::streamsize>(archive.size()));
  out.close();
  if (!out || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::remove(partial.c_str());
    return fail("cannot write " + output);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc - 2 > 1000) {
    std::fprintf(stderr, "usage: make_package_zip output.zip name=file [name=file...]\n");
    return 2;
  }
  std::vector<Entry> entries(static_cast<std::size_t>(argc - 2));
  for (int i = 2; i < argc; ++i)
    if (!load_entry(argv[i], entries[static_cast<std::size_t>(i - 2)]))
      return 1;
  return write_archive(argv[1], entries) ? 0 : 1;
}
