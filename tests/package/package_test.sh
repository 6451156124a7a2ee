#!/usr/bin/env bash
# The release package as a user gets it: unpacks the zip, checks that it holds exactly the
# program file and the user guide under their names (GBK in the headers, UTF-8 in the Unicode
# path fields), that the guide is GBK text with CR LF line ends, that the program file is the
# one built and carries the package's version in its version block and its manifest, and then
# starts the unpacked program under Wine in a private display until its window shows.
#   package_test.sh HemuFileAssoc-<version>-win32.zip <version> <built program file>
set -euo pipefail
zip=$1
version=$2
built=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

[ -f "$zip" ] || { echo "FAILED: no package at $zip (run tools/package.sh)" >&2; exit 1; }
check "the package is named for version $version" \
  test "$(basename "$zip")" = "HemuFileAssoc-$version-win32.zip"
check "the archive is whole" unzip -tqq "$zip"

listing=$(unzip -Z1 "$zip")
check "the archive holds the program and the guide, nothing else" \
  test "$listing" = "$(printf 'HemuFileAssoc.exe\n使用说明.txt')"
# Windows' own zip folder reads a name without the UTF-8 flag in the OEM code page, 936 on
# Chinese systems: the header itself must hold the GBK bytes, here followed by the tag of the
# Unicode path field ("up"), which sets them apart from the name inside the guide's own text.
gbk_name=$(printf '使用说明.txtup' | iconv -f UTF-8 -t GBK)
check "the guide's name is GBK in the local and the central header" \
  test "$(LC_ALL=C grep -aoF "$gbk_name" "$zip" | wc -l)" -eq 2

work=$(mktemp -d "${HEMU_BUILD_DIR:-/tmp}/package-test.XXXXXX")
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if declare -F headless_stop >/dev/null; then headless_stop; fi
  rm -rf "$work"
}
trap cleanup EXIT
unzip -qq "$zip" -d "$work"

guide=$work/使用说明.txt
check "the guide is GBK text" iconv -f GBK -t UTF-8 "$guide" -o "$work/guide.utf8"
lines=$(wc -l <"$guide")
check "the guide is a text of some length ($lines lines)" test "$lines" -gt 100
check "every line of the guide ends with CR LF" \
  test "$(LC_ALL=C grep -c $'\r$' "$guide")" -eq "$lines"
check "the guide begins with its title" \
  test "$(head -1 "$work/guide.utf8")" = $'# 禾木文件关联修改器 使用说明\r'
check "the guide names the restore folder" grep -qF 'QVFileRel\RegBackup' "$work/guide.utf8"
check "no Markdown picture is left in the guide" bash -c '! grep -q "!\[" "$1"' _ "$work/guide.utf8"

program=$work/HemuFileAssoc.exe
check "the packaged program is the one built" cmp -s "$program" "$built"
check "the version block carries $version" \
  test "$(strings -el "$program" | grep -A1 -x FileVersion | sed -n 2p)" = "$version"
check "the version block's product version is $version" \
  test "$(strings -el "$program" | grep -A1 -x ProductVersion | sed -n 2p)" = "$version"
check "the manifest carries $version" \
  bash -c 'wrestool -x --raw -t24 "$1" | grep -q "name=\"Hemu.FileAssociation\" version=\"$2\""' \
  _ "$program" "$version"

# shellcheck source=tools/headless.sh
. "$root/tools/headless.sh"
headless_start
wine "$(echo "Z:$program" | tr / '\\')" >/dev/null 2>&1 &
program_pid=$!
shown=false
for _ in $(seq 600); do
  if xwininfo -root -tree 2>/dev/null | grep -qF '"禾木文件关联修改器 v1.0"'; then
    shown=true
    break
  fi
  if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
check "the unpacked program shows its window under Wine" $shown
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=
headless_stop

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the release package passes"
