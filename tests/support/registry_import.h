#pragma once
// .reg files imported by the system's own registry tools, as a user puts a restore file back.

#include <ostream>
#include <string>

namespace hemu::testkit {

enum class Importer {
  regedit,  // regedit.exe /S FILE: what a double-click on the file does, without its question
  reg,      // reg.exe import FILE
};

const char* importer_name(Importer importer);
inline std::ostream& operator<<(std::ostream& out, Importer importer) {
  return out << importer_name(importer);
}

// Runs the tool on the file and waits for it; its exit code, or -1 when it could not be started
// or did not end within two minutes (then it is ended).
int import_reg_file(const std::wstring& file, Importer importer);

}  // namespace hemu::testkit
