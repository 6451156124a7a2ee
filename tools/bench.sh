#!/usr/bin/env bash
# Builds the program for Windows and runs every benchmark once, one after another in the same
# headless Wine session (a private Xvfb display and the build tree's prefix), then prints one
# markdown table of the results against their goals. Installs nothing: run tools/test.sh (or
# tools/install-deps.sh) once first on a fresh machine.
#   tools/bench.sh     the raw lines are kept in <build dir>/bench/results.txt
# The build tree is build/win32, or $HEMU_BUILD_DIR when set; the prefix is the tree's own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

export HEMU_BUILD_DIR=${HEMU_BUILD_DIR:-$root/build/win32}
cmake --preset win32 -B "$HEMU_BUILD_DIR" >/dev/null
# Only what is measured: a test in progress elsewhere in the tree cannot stop the benchmarks.
cmake --build "$HEMU_BUILD_DIR" --target HemuFileAssoc bare_window startup_bench assoc_bench \
  extraction_bench report_regedit >/dev/null

# shellcheck source=tools/headless.sh
. "$root/tools/headless.sh"
headless_start
trap headless_stop EXIT

bench=$HEMU_BUILD_DIR/bench
results=$bench/results.txt
: >"$results"
for program in startup_bench assoc_bench extraction_bench; do
  echo "running $program..." >&2
  wine "$bench/$program.exe" --machine >>"$results"
done
echo "running report_regedit..." >&2
wine "$bench/report_regedit.exe" >>"$results"

"$root/bench/report.sh" "$results" "$WINEPREFIX/drive_c/windows/system32"
