#!/usr/bin/env bash
# Builds the benchmark programs and the program file as shipped (the release preset), runs every
# benchmark once in one headless Wine session of its own, and prints what was pinned and
# disabled, then one markdown table of the results against their goals. Installs nothing: run
# tools/test.sh (or tools/install-deps.sh) once first on a fresh machine.
#   tools/bench.sh     the raw lines are kept in <build dir>/bench/results.txt, the wineserver
#                      trace of the request counts in <build dir>/bench/trace.txt
# The build tree is build/win32, or $HEMU_BUILD_DIR when set; the benchmarks use a Wine prefix
# of their own in it (bench-prefix), so that no test's wineserver serves them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

export HEMU_BUILD_DIR=${HEMU_BUILD_DIR:-$root/build/win32}
cmake --preset win32 -B "$HEMU_BUILD_DIR" >/dev/null
# Only what is measured (startup_bench brings the release program and both yardstick windows): a
# test in progress elsewhere in the tree cannot stop the benchmarks.
cmake --build "$HEMU_BUILD_DIR" --target startup_bench assoc_bench extraction_bench >/dev/null

# Every shell notification of an association change makes Wine start winemenubuilder.exe, which
# reads all of HKEY_CLASSES_ROOT while the next measurement runs; Windows has no such thing.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HEMU_WINEPREFIX=$HEMU_BUILD_DIR/bench-prefix
# Each registry call is a round trip to wineserver; with the two on different cores the same
# work runs several times slower, at random. Everything runs on one CPU: the server, the X
# server, and every benchmark with what it starts; and ahead of other work on the machine, which
# would otherwise land in one arm's time: under the real-time FIFO policy where that is allowed
# (the kernel still leaves other work 5% of the CPU), else at a raised priority.
cpu=0
if chrt -f 10 true 2>/dev/null; then
  scheduling=(chrt -f 10)
  scheduling_text="the real-time FIFO policy at priority 10 (chrt)"
else
  scheduling=(nice -n -10)
  scheduling_text="nice -10"
fi
pinned() { "${scheduling[@]}" taskset -c "$cpu" "$@"; }

# Reads a wineserver trace: "bench.requests_<kind>_<arm> <per extension>" for every press traced
# at 100 and 1,000 extensions, and "requests.<kind>_<arm>" with each request's count per
# extension, for a closer look.
count_requests() {
  awk '
    index($0, "name=L\"HemuBenchTrace ") {
      label = $0
      sub(/.*name=L"HemuBenchTrace /, "", label)
      sub(/".*/, "", label)
      split(label, part, " ")
      counting = part[1] == "begin"
      if (counting) {
        press = part[2] "_" part[3]
        size = part[4]
        if (!(press in seen)) { seen[press] = 1; presses[++count] = press }
      }
      next
    }
    counting && /^[0-9a-f]+: [a-z_0-9]+\( / {
      request = $2
      sub(/\(.*/, "", request)
      total[press, size]++
      each[press, size, request]++
      if (!(request in named)) { named[request] = 1; requests[++kinds] = request }
    }
    END {
      for (i = 1; i <= count; i++) {
        press = presses[i]
        printf "bench.requests_%s %.4f\n", press, (total[press, 1000] - total[press, 100]) / 900
        line = "requests." press
        for (j = 1; j <= kinds; j++) {
          r = requests[j]
          per = (each[press, 1000, r] - each[press, 100, r]) / 900
          if (per >= 0.005 || per <= -0.005)
            line = line sprintf(" %s:%.2f", r, per)
        }
        print line
      }
    }' "$1"
}

# shellcheck source=tools/headless.sh
. "$root/tools/headless.sh"
headless_start
trap headless_stop EXIT
taskset -pc "$cpu" "$HEADLESS_XVFB_PID" >/dev/null
if [ "${scheduling[0]}" = chrt ]; then
  chrt -f -p 10 "$HEADLESS_XVFB_PID"
else
  renice -n -10 -p "$HEADLESS_XVFB_PID" >/dev/null 2>&1 || true
fi
# headless_start's registry setting started an unpinned server: replace it with a pinned one
# that stays until the end.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
pinned wineserver -p

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
bench=$HEMU_BUILD_DIR/bench
results=$bench/results.txt
: >"$results"
for program in startup_bench assoc_bench extraction_bench; do
  echo "running $program..." >&2
  if ! pinned wine "$bench/$program.exe" >>"$results"; then
    echo "$program failed:" >&2
    tail -n 3 "$results" >&2
    exit 1
  fi
done
# Requests per extension: each arm once at 100 and at 1,000 extensions, under a wineserver of
# its own started by the traced program, which writes every request it serves to that program's
# error output. The requests between the arm's two marker keys are counted, from every process
# (regedit's too), and the difference between the sizes divided by the 900 extensions added.
trace=$bench/trace.txt
wineserver -k >/dev/null 2>&1 || true
wineserver -w
echo "tracing assoc_bench..." >&2
if ! WINEDEBUG=+server pinned wine "$bench/assoc_bench.exe" trace 2>"$trace" >>"$results"; then
  echo "the traced assoc_bench failed; its trace is $trace" >&2
  exit 1
fi
wineserver -w
count_requests "$trace" >>"$results"
pinned wineserver -p

# The CPUs and scheduling of the prefix's processes still running (the server and Wine's own
# services), each kind once: the proof of the pinning. ps names the FIFO policy FF.
prefix_state=$(for pid in $(pgrep -f 'wine|\.exe'); do
  if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
    echo "CPU $(taskset -pc "$pid" 2>/dev/null | sed 's/.*: //'), $(ps -o cls=,rtprio=,ni= -p "$pid" |
      awk '{ print ($1 == "FF" ? "FIFO priority " $2 : "nice " $3) }')"
  fi
done | sort -u | paste -sd',')

cat <<REPORT
Measured under $(wine --version) in a private Xvfb display with a Wine prefix of the benchmarks'
own, on $(nproc) CPUs (load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)).
- Pinned: wineserver, Xvfb and every benchmark process, with all it starts, run on CPU $cpu
  (taskset) under $scheduling_text; the prefix's processes left at the end: $prefix_state.
- Disabled: winemenubuilder.exe (\`WINEDLLOVERRIDES=$WINEDLLOVERRIDES\`), which Wine starts at
  every association change notification to read all of HKEY_CLASSES_ROOT.
- Every arm of a row runs once a round, in an order rotated each round; ratios are taken per
  round and shown as min / median / max; "met" judges the median.

REPORT
"$root/bench/report.sh" "$results" "$WINEPREFIX/drive_c/windows/system32"
