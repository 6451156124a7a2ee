#pragma once
// Programs of the host that runs Wine, started by a test under Wine. Wine starts a host program
// but gives no handle to wait on, so each leaves its result in a file that is polled for.

#include <optional>
#include <string>

#include "wait_until.h"

namespace hemu::testkit {

// The host's name of a Windows path (UTF-8, without a trailing slash); empty where Wine gives
// none. The narrow form takes a path of the code page.
std::string host_path(const std::wstring& windows_path);
std::string host_path(const std::string& windows_path);

// Starts a host program by its command line and waits for the one line it writes into
// result_file (a Windows path) when it ends: that line without its line end, or nothing when
// the program could not be started or wrote no line in time. The file is gone afterwards.
std::optional<std::string> run_host_program(const std::string& command_line,
                                            const std::string& result_file,
                                            Milliseconds timeout = seconds(60));

// Runs a command of the host's shell to its end: its exit status, or -1 when it could not be
// run or did not end in time. The command is handed over inside double quotes, so it holds
// single quotes only.
int run_host_shell(const std::string& command, Milliseconds timeout = seconds(60));

}  // namespace hemu::testkit
