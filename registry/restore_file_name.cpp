/*
 * Builds the folder and the file name that a restore file is saved under. padded writes each time
 * field in decimal, zero-filled to a minimum width, and never cuts a longer number, so the fields
 * of a name line up and names sort by time.
 */
#include "registry/restore_file_name.h"

namespace hemu {

namespace {

// The number in decimal with at least `width` digits, zeros in front.
std::u16string padded(unsigned number, std::size_t width) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
    number /= 10;
  } while (number != 0);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), u'0');
  return digits;
}

}  // namespace

std::u16string restore_folder(std::u16string_view windows_folder) {
  std::u16string folder(windows_folder);
  if (!folder.empty() && folder.back() != u'\\')
    folder += u'\\';
  return folder + u"QVFileRel\\RegBackup";
}

std::u16string restore_file_name(const LocalTime& time, unsigned sequence) {
  return padded(time.year, 4) + padded(time.month, 2) + padded(time.day, 2) + u"-" +
         padded(time.hour, 2) + padded(time.minute, 2) + padded(time.second, 2) + u"-" +
         padded(sequence, 2) + u".reg";
}

}  // namespace hemu
