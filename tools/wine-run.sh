#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private 32-bit prefix, with the Chinese
# locale (ANSI code page 936). CTest uses it as the cross-compiling emulator.
#   wine-run.sh program.exe [args...]
# The prefix is $HEMU_WINEPREFIX, or "wine-prefix" under $HEMU_BUILD_DIR, or under the
# current directory's nearest build tree (the folder holding CMakeCache.txt).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine-env.sh
. "$here/wine-env.sh"
hemu_wine_env
exec wine "$@"
