/*
 * Starts host programs from a test under Wine and gets their results back through files. start
 * launches a process with CreateProcessA and closes its handles at once, so a result is known only
 * once a file arrives. wait_for_line polls that file until it holds a full line, deletes it and
 * returns the first line. host_path turns a Windows path into the host's through Wine's
 * wine_get_unix_file_name. run_host_shell combines these: it gives sh the host path of a fresh
 * status file to write the exit status into.
 */
#include "host_programs.h"

#include <windows.h>

#include <cstdlib>

#include "scratch_files.h"
#include "wait_until.h"

namespace hemu::testkit {

namespace {

// Both handles are closed straight away; nothing ever waits on the process itself.
bool start(const char* application, std::string command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(application, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  if (process.hProcess)
    CloseHandle(process.hProcess);
  if (process.hThread)
    CloseHandle(process.hThread);
  return true;
}

// Text counts as written only once it ends in '\n', so a half-written line is not taken; the file
// is deleted whether or not it came in time. Example: "a\r\nb\n" gives "a".
std::optional<std::string> wait_for_line(const std::string& result_file, Milliseconds timeout) {
  std::string text;
  const bool written = wait_until(
      [&] {
        text = read_file(result_file);
        return !text.empty() && text.back() == '\n';
      },
      timeout);
  DeleteFileA(result_file.c_str());
  if (!written)
    return std::nullopt;
  return text.substr(0, text.find_first_of("\r\n"));
}

// A result file of this test program's own in the Windows temporary folder.
std::string new_result_file() {
  // The process id and this counter keep file names apart across calls and across test processes
  // running at once.
  static int count = 0;
  char folder[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "hemu_host_" + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(++count) + ".txt";
}

}  // namespace

std::string host_path(const std::wstring& windows_path) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  // Looked up once; null when kernel32 has no such export, and then every host_path call returns
  // empty.
  static const auto to_unix = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char* name = to_unix ? to_unix(windows_path.c_str()) : nullptr;
  if (!name)
    return std::string();
  std::string path = name;
  HeapFree(GetProcessHeap(), 0, name);
  // Trailing slashes go, but a lone "/" stays: "/tmp/" becomes "/tmp".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string host_path(const std::string& windows_path) {
  return host_path(wide(windows_path));
}

std::optional<std::string> run_host_program(const std::string& command_line,
                                            const std::string& result_file, Milliseconds timeout) {
  // Without this, a file left by an earlier run could be read as this run's line.
  DeleteFileA(result_file.c_str());
  if (!start(nullptr, command_line))
    return std::nullopt;
  return wait_for_line(result_file, timeout);
}

int run_host_shell(const std::string& command, Milliseconds timeout) {
  const std::string status_file = new_result_file();
  const std::string status_path = host_path(status_file);
  if (status_path.empty())
    return -1;
  DeleteFileA(status_file.c_str());
  // The ";" makes the echo run whatever the command's status; a command failing with status 2
  // writes "2\n", which atoi turns into 2.
  if (!start("Z:\\bin\\sh", "/bin/sh -c \"" + command + " ; echo $? > '" + status_path + "'\""))
    return -1;
  const std::optional<std::string> status = wait_for_line(status_file, timeout);
  return status ? std::atoi(status->c_str()) : -1;
}

}  // namespace hemu::testkit
