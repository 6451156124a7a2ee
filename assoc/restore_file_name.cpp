/*
 * Names restore files and the folder that holds them: the folder is the given Windows folder with
 * a fixed subpath appended, and each name joins the local time and a sequence number in
 * fixed-width digits.
 */
#include "assoc/restore_file_name.h"

namespace hemu {

namespace {

// The number with at least `width` digits, zeros in front.
std::string padded(unsigned number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string restore_folder(const std::string& windows_folder) {
  // Appended with no separator, so the Windows folder must already end in a backslash.
  return windows_folder + "QVFileRel\\RegBackup";
}

std::string restore_file_name(const LocalTime& time, unsigned sequence) {
  // Sequence 3 gives "-03"; a number wider than its width keeps every digit, so 123 gives "-123".
  return padded(time.year, 4) + padded(time.month, 2) + padded(time.day, 2) + "-" +
         padded(time.hour, 2) + padded(time.minute, 2) + padded(time.second, 2) + "-" +
         padded(sequence, 2) + ".reg";
}

}  // namespace hemu
