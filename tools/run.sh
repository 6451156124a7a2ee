#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it under Wine: on your display when
# there is one; otherwise inside a private Xvfb display, saving a screenshot and saying where.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target HemuFileAssoc

exe=$root/build/win32/app/HemuFileAssoc.exe
export HEMU_BUILD_DIR=$root/build/win32
# shellcheck source=tools/headless.sh
. "$root/tools/headless.sh"

if [ -n "${DISPLAY:-}" ]; then
  hemu_wine_env
  exec wine "$exe"
fi

headless_start
trap headless_stop EXIT
wine "$exe" &
program=$!
shot=$root/build/win32/screenshot.png
# Wait for the window to show, then photograph the screen.
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '禾木文件关联修改器'; then break; fi
  sleep 0.1
done
sleep 1
import -window root "$shot"
echo "The program runs headless; its window is in $shot"
kill "$program" 2>/dev/null || true
