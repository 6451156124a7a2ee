/*
 * Runs a restore file through regedit in silent mode or through reg import as a separate
 * windowless process, waits for it, and returns its exit code. It returns -1 when the process
 * cannot start, does not end in time, or its code cannot be read.
 */
#include "registry_import.h"

#include <windows.h>

#include "base/win32_handles.h"

namespace hemu::testkit {

namespace {

using UniqueProcess = UniqueHandle<HANDLE, NullIsInvalid<HANDLE, CloseHandle>>;

// A loaded machine may take long to start a Wine program; one that needs more has hung.
constexpr DWORD kImportLimitMs = 120000;
constexpr DWORD kEndLimitMs = 10000;

}  // namespace

const char* importer_name(Importer importer) {
  return importer == Importer::regedit ? "regedit" : "reg";
}

int import_reg_file(const std::wstring& file, Importer importer) {
  std::wstring command = importer == Importer::regedit ? L"regedit.exe /S \"" + file + L"\""
                                                       : L"reg.exe import \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // The command line goes in as a writable buffer because CreateProcessW may change it.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started))
    return -1;
  const UniqueProcess process(started.hProcess), thread(started.hThread);
  // A process still running at the limit is ended and given up to ten seconds to go, so it does
  // not outlive the test.
  if (WaitForSingleObject(process.get(), kImportLimitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), kEndLimitMs);
    return -1;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code))
    return -1;
  return static_cast<int>(code);
}

}  // namespace hemu::testkit
