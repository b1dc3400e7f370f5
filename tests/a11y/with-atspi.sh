#!/usr/bin/env bash
# Runs a command on a private desktop accessibility bus, as a screen reader finds it: a session bus
# of its own, the accessibility bus launched on it with its registry, and the bus marked as in use
# by a screen reader, which is what makes a program switch its accessibility bridge on. A window
# manager (Openbox) runs as on a reader's desktop: it gives the keyboard to each window that opens
# and back to the one below when it closes.
#   with-atspi.sh COMMAND [ARGS...]
# Run it inside an X server (tests/run-isolated --display): the registry and the programs need one.
set -euo pipefail

if [ -z "${KVQ_ATSPI_INNER:-}" ]; then
  export KVQ_ATSPI_INNER=1
  exec dbus-run-session -- "$0" "$@"
fi

launcher=/usr/libexec/at-spi-bus-launcher
registry=/usr/libexec/at-spi2-registryd
for program in "$launcher" "$registry" "$(command -v openbox || echo openbox)"; do
  if [ ! -x "$program" ]; then
    echo "with-atspi: $program is missing (Debian's at-spi2-core, openbox)" >&2
    exit 1
  fi
done

registry_pid=
wm_pid=
cleanup() {
  for pid in $registry_pid $wm_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# The session bus starts the launcher ($launcher) at the first question to it, as a desktop's bus
# does; it answers once the accessibility bus is up.
address=
for _ in $(seq 1 100); do
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
              org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') || true
  [ -n "$address" ] && break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "with-atspi: the accessibility bus did not come up" >&2
  exit 1
fi

# The registry keeps the list of accessible programs that a screen reader starts from.
AT_SPI_BUS_ADDRESS="$address" "$registry" &
registry_pid=$!

# What a screen reader does when it starts: the desktop's programs then expose themselves.
dbus-send --session --type=method_call --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true
dbus-send --session --type=method_call --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true

# The window manager, as on a reader's desktop.
openbox --sm-disable > /dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$@"
