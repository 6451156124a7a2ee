# Sourced: a private Xvfb display and the build tree's Wine prefix for one run, and their end.
# shellcheck source=tools/wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

headless_start() {
  hemu_wine_env
  local n=$((90 + RANDOM % 400))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  HEADLESS_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  # With no window manager on the display, Wine waits for one whenever a managed window
  # (a dialog, a message box) closes; unmanaged windows close at once.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
}

# Ends every Wine process of the prefix, then the display.
headless_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "${HEADLESS_XVFB_PID:-}" ]; then
    kill "$HEADLESS_XVFB_PID" 2>/dev/null || true
    wait "$HEADLESS_XVFB_PID" 2>/dev/null || true
  fi
}
