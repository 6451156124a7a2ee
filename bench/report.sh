#!/usr/bin/env bash
# Prints one markdown table of the benchmark results against their goals.
#   report.sh results.txt [system-folder]
# results.txt holds the "bench.<name> <values>" lines of the benchmark programs: one value, or
# the min, median and max over the rounds. A goal is met when the median meets it. The imports
# count as system libraries when each one is a file of system-folder (the Wine prefix's
# windows/system32), compared without regard to case; without that folder they are checked
# against a list of the system's own.
set -euo pipefail
results=${1:?usage: report.sh results.txt [system-folder]}
system_folder=${2:-}

value() {
  local found
  # The programs' lines come through Wine's console with carriage returns.
  found=$(tr -d '\r' <"$results" | grep -m1 "^bench\.$1 " | cut -d' ' -f2-) || true
  if [ -z "$found" ]; then
    echo "report.sh: no bench.$1 in $results" >&2
    exit 1
  fi
  echo "$found"
}

# The fields of a spread line: min median max.
min() { value "$1" | cut -d' ' -f1; }
median() { value "$1" | cut -d' ' -f2; }
max() { value "$1" | cut -d' ' -f3; }

# awk arithmetic and formatting: calc "expression" name=value ...
calc() {
  local expression=$1
  shift
  local assignments=()
  for pair in "$@"; do assignments+=(-v "$pair"); done
  awk "${assignments[@]}" "BEGIN { print ($expression) }"
}

yes_no() { if [ "$(calc "$@")" = 1 ]; then echo yes; else echo no; fi; }

# "0.91 / 0.95 / 1.02" for a spread of ratios, with the given printf format.
spread() {
  local format=${2:-%.2f}
  calc "sprintf(\"$format / $format / $format\", a, b, c)" a="$(min "$1")" b="$(median "$1")" \
    c="$(max "$1")"
}

ms() { calc 'sprintf(x < 10 ? "%.2f ms" : "%.1f ms", x)' x="$1"; }
thousands() { calc 'x >= 1000 ? sprintf("%d,%03d", x / 1000, x % 1000) : x' x="$1"; }

row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }

echo "| measurement | program | yardstick | ratio min / median / max | goal | met |"
echo "|---|---|---|---|---|---|"

# Like value, but "" when the line is missing (the trace is read only where it was taken).
maybe_value() { tr -d '\r' <"$results" | grep -m1 "^bench\.$1 " | cut -d' ' -f2- || true; }

# "4.00" requests per extension of one arm, or "?" when it was not traced.
requests() {
  local found
  found=$(maybe_value "requests_$1")
  if [ -z "$found" ]; then echo "?"; else calc 'sprintf("%.2f", x)' x="$found"; fi
}

# The goals at 1,000 extensions: the press against the limit of a press that saves its restore
# file first, the minimal sequence and regedit; the requests per extension from the trace; then
# the press's parts apart.
for kind in remove associate; do
  if [ "$kind" = remove ]; then
    what="removal" limit_goal=1.1 minimal_goal=1.5
  else
    what="association" limit_goal=1.05 minimal_goal=""
  fi
  press=$(median ${kind}_1000_press_ms)
  limit=$(median ${kind}_1000_limit_ms)
  minimal=$(median ${kind}_1000_minimal_ms)
  regedit=$(median ${kind}_1000_regedit_ms)
  unsaved=$(median ${kind}_1000_unsaved_ms)
  row "$what of 1,000 extensions vs the limit of a press that saves its file first ($(value assoc_rounds_1000 | cut -d. -f1) rounds)" \
    "$(ms "$press")" "limit $(ms "$limit")" "$(spread ${kind}_1000_vs_limit)" "≤ $limit_goal" \
    "$(yes_no "r <= $limit_goal" r="$(median ${kind}_1000_vs_limit)")"
  met=""
  [ -z "$minimal_goal" ] || met=$(yes_no "r <= $minimal_goal" r="$(median ${kind}_1000_vs_minimal)")
  row "$what vs the minimal sequence" "$(ms "$press")" "minimal sequence $(ms "$minimal")" \
    "$(spread ${kind}_1000_vs_minimal)" "${minimal_goal:+≤ }$minimal_goal" "$met"
  row "$what vs \`regedit /S\` of the same entries" "$(ms "$press")" "regedit $(ms "$regedit")" \
    "$(spread ${kind}_1000_vs_regedit)" "≤ 1.0" \
    "$(yes_no "r <= 1" r="$(median ${kind}_1000_vs_regedit)")"
  press_requests=$(requests ${kind}_press)
  met=no
  [ "$press_requests" = "?" ] || met=$(yes_no "r <= 4.005" r="$press_requests")
  row "$what: wineserver requests per extension (trace at 100 and 1,000 extensions)" \
    "$press_requests" \
    "limit $(requests ${kind}_limit), minimal sequence $(requests ${kind}_minimal), regedit $(requests ${kind}_regedit)" \
    "" "≤ 4" "$met"
  row "(the limit vs the minimal sequence)" "$(ms "$limit")" "minimal sequence $(ms "$minimal")" \
    "$(spread ${kind}_1000_limit_vs_minimal)" "" ""
  row "(the limit vs \`regedit /S\`)" "$(ms "$limit")" "regedit $(ms "$regedit")" \
    "$(spread ${kind}_1000_limit_vs_regedit)" "" ""
  row "($what without its restore file, vs the limit; $(requests ${kind}_unsaved) requests per extension)" \
    "$(ms "$unsaved")" "limit $(ms "$limit")" "$(spread ${kind}_1000_unsaved_vs_limit)" "" ""
  row "($what without its restore file, vs the minimal sequence)" "$(ms "$unsaved")" \
    "minimal sequence $(ms "$minimal")" "$(spread ${kind}_1000_unsaved_vs_minimal)" "" ""
  row "($what without its restore file, vs \`regedit /S\`)" "$(ms "$unsaved")" \
    "regedit $(ms "$regedit")" "$(spread ${kind}_1000_unsaved_vs_regedit)" "" ""
  row "(the whole $what command, its questions answered yes, vs the press; $(requests ${kind}_command) requests per extension)" \
    "$(ms "$(median ${kind}_1000_command_ms)")" "press $(ms "$press")" \
    "$(spread ${kind}_1000_command_vs_press)" "" ""
done
row "(regedit starting and importing an empty file)" "" "$(ms "$(median regedit_empty_ms)")" "" "" ""

rounds=$(value start_rounds | cut -d. -f1)
program=$(median start_program_ms)
row "start-up to the window painted and idle ($rounds rounds)" "$(ms "$program")" \
  "same window in plain C $(ms "$(median start_plain_ms)")" "$(spread start_vs_plain)" "≤ 1.05" \
  "$(yes_no "r <= 1.05" r="$(median start_vs_plain)")"
row "start-up, against a bare window" "$(ms "$program")" \
  "bare window $(ms "$(median start_bare_ms)")" "$(spread start_vs_bare)" "" ""
memory=$(median memory_program_kb)
row "working set at that moment" "$(calc 'sprintf("%d KB", x)' x="$memory")" \
  "same window in plain C $(calc 'sprintf("%d KB", x)' x="$(median memory_plain_kb)")" \
  "$(spread memory_vs_plain '%+d KB')" "≤ +256 KB" \
  "$(yes_no "d <= 256" d="$(median memory_vs_plain)")"
row "working set, against a bare window" "$(calc 'sprintf("%d KB", x)' x="$memory")" \
  "bare window $(calc 'sprintf("%d KB", x)' x="$(median memory_bare_kb)")" \
  "$(spread memory_vs_bare '%+d KB')" "" ""

mb=$(calc 'sprintf("%.1f", x)' x="$(value extract_mb)")
copy=$(median extract_copy_ms)
for source in icon_file module; do
  if [ "$source" = icon_file ]; then from="an .ico file"; else from="a module"; fi
  row "extraction of $mb MB from $from ($(value extract_rounds | cut -d. -f1) rounds)" \
    "$(ms "$(median extract_${source}_ms)")" "CopyFileA of the same bytes $(ms "$copy")" \
    "$(spread extract_${source}_vs_copy)" "≤ 1.2" \
    "$(yes_no "r <= 1.2" r="$(median extract_${source}_vs_copy)")"
done

bytes=$(value program_bytes | cut -d. -f1)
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
if [ ${#outside[@]} -eq 0 ] && [ "$bytes" -le $((144 * 1024)) ]; then
  met=yes
else
  met="no${outside[*]:+: }${outside[*]}"
fi
row "program file as shipped (release build)" \
  "$(calc 'sprintf("%.1f KB (%d bytes)", x / 1024, x)' x="$bytes"); imports $imports" "" "" \
  "≤ 144 KB, system DLLs only" "$met"

# Scaling: each row's time less the row before's, per extension added, stays flat when the cost
# grows linearly. Those times drift with the machine's load between sizes; the ratio to the
# minimal sequence (three registry calls an extension) is taken within rounds and does not, so
# the 10,000 row's goal is that ratio staying within 1.25 times the 1,000 row's.
for kind in associate remove; do
  if [ "$kind" = remove ]; then what="removal"; else what="association"; fi
  previous_n="" previous_t=""
  for n in 10 100 1000 10000; do
    press=$(median ${kind}_${n}_press_ms)
    goal="" met=""
    if [ -z "$previous_n" ]; then
      growth="the fixed part and 10 extensions"
    else
      growth=$(calc 'sprintf("%+.1f µs per extension added", (t - u) / (n - m) * 1000)' \
        t="$press" u="$previous_t" n="$n" m="$previous_n")
    fi
    if [ "$n" = 10000 ]; then
      goal="linear: ratio ≤ 1.25 × the 1,000 row's"
      met=$(yes_no "x <= 1.25 * y" x="$(median ${kind}_10000_vs_minimal)" \
        y="$(median ${kind}_1000_vs_minimal)")
    fi
    row "$what, $(thousands "$n") extensions ($(value assoc_rounds_$n | cut -d. -f1) rounds)" \
      "$(ms "$press"): $growth" "minimal sequence $(ms "$(median ${kind}_${n}_minimal_ms)")" \
      "$(spread ${kind}_${n}_vs_minimal)" "$goal" "$met"
    previous_n=$n previous_t=$press
  done
done
