#!/usr/bin/env bash
# Prints one markdown table of the benchmark results against their goals.
#   report.sh results.txt [system-folder]
# results.txt holds the "bench.<name> <value>" lines that the benchmark programs print with
# --machine (and report_regedit prints always). The imports count as system libraries when
# each one is a file of system-folder (the Wine prefix's windows/system32), compared without
# regard to case; without that folder they are checked against a list of the system's own.
set -euo pipefail
results=${1:?usage: report.sh results.txt [system-folder]}
system_folder=${2:-}

value() {
  local found
  # The programs' lines may come through Wine's console with carriage returns.
  found=$(tr -d '\r' <"$results" | grep -m1 "^bench\.$1 " | cut -d' ' -f2-) || true
  if [ -z "$found" ]; then
    echo "report.sh: no bench.$1 in $results" >&2
    exit 1
  fi
  echo "$found"
}

# awk arithmetic on the values: calc "expression" name=value ...
calc() {
  local expression=$1
  shift
  awk "$@" "BEGIN { print $expression }"
}

yes_no() { if [ "$(calc "$1" "${@:2}")" = 1 ]; then echo yes; else echo no; fi; }

row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }

echo "| measurement | program | yardstick | ratio | goal | met |"
echo "|---|---|---|---|---|---|"

p=$(value start_program_ms) b=$(value start_bare_ms) n=$(value start_rounds)
row "start to visible window (median of $n)" "$(calc 'sprintf("%.1f ms", p)' -v p="$p")" \
  "bare window $(calc 'sprintf("%.1f ms", b)' -v b="$b")" "$(calc 'sprintf("%.2f", p / b)' -v p="$p" -v b="$b")" \
  "≤ 1.1" "$(yes_no 'p / b <= 1.1' -v p="$p" -v b="$b")"

p=$(value peak_program_kb) b=$(value peak_bare_kb)
row "peak working set once shown" "$p KB" "bare window $b KB" \
  "$(calc 'sprintf("%+d KB", p - b)' -v p="$p" -v b="$b")" "≤ +1 MB (+1024 KB)" \
  "$(yes_no 'p - b <= 1024' -v p="$p" -v b="$b")"

n=$(value assoc_rounds) e=$(value assoc_extensions) r=$(value regedit_rounds)
for kind in assoc remove; do
  if [ "$kind" = assoc ]; then
    label="one press associating $(printf "%'d" "$e" 2>/dev/null || echo "$e") extensions"
  else
    label="one press removing them"
  fi
  press=$(value ${kind}_press_ms)
  plain=$(value ${kind}_plain_ms)
  if [ "$kind" = assoc ]; then reg=$(value regedit_add_ms); else reg=$(value regedit_remove_ms); fi
  row "$label (median of $n)" "$(calc 'sprintf("%.1f ms", x)' -v x="$press")" \
    "plain registry loop $(calc 'sprintf("%.1f ms", x)' -v x="$plain")" \
    "$(calc 'sprintf("%.2f", a / b)' -v a="$press" -v b="$plain")" "≤ 1.2" \
    "$(yes_no 'a / b <= 1.2' -v a="$press" -v b="$plain")"
  row "$label, against regedit (median of $r)" "$(calc 'sprintf("%.1f ms", x)' -v x="$press")" \
    "\`regedit /S\` of the same entries $(calc 'sprintf("%.1f ms", x)' -v x="$reg")" \
    "$(calc 'sprintf("%.2f", a / b)' -v a="$press" -v b="$reg")" "≤ 1.2" \
    "$(yes_no 'a / b <= 1.2' -v a="$press" -v b="$reg")"
done
row "(regedit starting and reading an empty file)" "" "$(calc 'sprintf("%.1f ms", x)' -v x="$(value regedit_empty_ms)")" "" "" ""

mb=$(value extract_mb) copy=$(value extract_copy_ms) k=$(value extract_repeats)
for source in icon_file module; do
  t=$(value extract_${source}_ms)
  row "icon extraction of $(calc 'sprintf("%.1f", x)' -v x="$mb") MB from ${source/_/ } (best of $k)" \
    "$(calc 'sprintf("%.2f ms", x)' -v x="$t")" "CopyFileA of as many bytes $(calc 'sprintf("%.2f ms", x)' -v x="$copy")" \
    "$(calc 'sprintf("%.2f", a / b)' -v a="$t" -v b="$copy")" "≤ 1.5" \
    "$(yes_no 'a / b <= 1.5' -v a="$t" -v b="$copy")"
done

bytes=$(value program_bytes)
row "program file size" "$(calc 'sprintf("%.1f KB", x / 1024)' -v x="$bytes") ($bytes bytes)" "" "" "≤ 160 KB" \
  "$(yes_no 'x <= 160 * 1024' -v x="$bytes")"

imports=$(value imports)
known="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll"
outside=()
for name in $imports; do
  lower=$(echo "$name" | tr '[:upper:]' '[:lower:]')
  if [ -n "$system_folder" ]; then
    [ -n "$(find "$system_folder" -maxdepth 1 -iname "$name" -print -quit)" ] || outside+=("$name")
  else
    case " $known " in *" $lower "*) ;; *) outside+=("$name") ;; esac
  fi
done
if [ ${#outside[@]} -eq 0 ]; then met=yes; else met="no: ${outside[*]}"; fi
row "import table" "$imports" "" "" "system DLLs only" "$met"
