#!/usr/bin/env bash
# Runs a program on the current X display under a window manager started for it:
#   with-wm.sh NAME PROGRAM [ARGS...]
# NAME is openbox or xfwm4. The program starts once the window manager has taken the display (it
# names its own check window on the root, as window managers do); the manager ends with the program.
set -euo pipefail

wm=$1
shift

# xfwm4 reads its settings (xfconf) over a session bus and ends without one: it and the program
# get a bus of their own, never that of a desktop the tests were started from.
if [ "$wm" = xfwm4 ] && [ -z "${KVQ_WM_OWN_BUS:-}" ]; then
  if ! command -v dbus-run-session >/dev/null; then
    echo "with-wm: dbus-run-session is not installed (scripts/install installs it)" >&2
    exit 1
  fi
  exec env KVQ_WM_OWN_BUS=1 dbus-run-session -- bash "$0" "$wm" "$@"
fi

case "$wm" in
  openbox) command=(openbox --sm-disable) ;;
  xfwm4) command=(xfwm4 --replace --compositor=off --sm-client-disable) ;;
  *) echo "with-wm: unknown window manager $wm" >&2; exit 2 ;;
esac
if ! command -v "${command[0]}" >/dev/null; then
  echo "with-wm: ${command[0]} is not installed (scripts/install installs it)" >&2
  exit 1
fi

log=$(mktemp "${TMPDIR:-/tmp}/kvq-wm.XXXXXX")
"${command[@]}" >"$log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; rm -f "$log"' EXIT

# The window the root's _NET_SUPPORTING_WM_CHECK names, when that window names itself the same way.
managed() {
  local check self
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  self=$(xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  [ "$check" = "$self" ]
}
for _ in $(seq 200); do
  managed && break
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "with-wm: $wm ended before it took the display:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
if ! managed; then
  echo "with-wm: $wm did not take the display within 10 s" >&2
  cat "$log" >&2
  exit 1
fi

status=0
"$@" || status=$?
exit "$status"
