#pragma once
// Where restore files go and what they are called: one file per press, named by the local time of
// the press and a sequence number, so that names sort by time and two presses in one second
// each get a name of their own.

#include <string>
#include <string_view>

namespace hemu {

struct LocalTime {
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// The folder inside the icon store: "<windows folder>QVFileRel\RegBackup" for a Windows folder
// given with its trailing backslash (one is put in when it lacks it); the relative
// "QVFileRel\RegBackup" when there is no Windows folder, as the icon store then falls back to a
// relative folder too.
std::u16string restore_folder(std::u16string_view windows_folder);

// "20261212-173005-01.reg" for sequence 1; sequences past 99 take more digits. Each field has at
// least its usual number of digits.
std::u16string restore_file_name(const LocalTime& time, unsigned sequence);

}  // namespace hemu
