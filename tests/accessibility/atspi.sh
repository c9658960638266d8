#!/bin/sh
# The browser through the desktop's accessibility service, on a session bus
# and a service of the test's own (dbus-daemon, at-spi2-core's bus launcher),
# asked by a client of the service (tests/accessibility/atspi_client.py).
# Then the service goes and comes back, and the program without any service:
# it must keep running, be found again, and print nothing.
#   atspi.sh SKARVEL COLLECTION   (on a display: tests/with-display.sh)
set -u
skarvel="$1"; collection="$2"
here="$(cd "$(dirname "$0")" && pwd)"
client="/usr/bin/python3 $here/atspi_client.py"
launcher=/usr/libexec/at-spi-bus-launcher
tmp="$(mktemp -d)"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE DBUS_SESSION_BUS_ADDRESS
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }

has_owner() {  # NAME: does someone own it on the session bus?
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
wait_for() {  # SECONDS COMMAND...
  t="$1"; shift
  i=0
  while [ "$i" -lt $((t * 10)) ]; do "$@" && return 0; sleep 0.1; i=$((i + 1)); done
  return 1
}
start_service() {
  "$launcher" --launch-immediately >>"$tmp/launcher.log" 2>&1 &
  service=$!
  pids="$pids $service"
  wait_for 10 has_owner org.a11y.Bus || fail "the accessibility bus did not start: $(cat "$tmp/launcher.log")"
}
# The service's bus is the launcher's child; the registry is found by its
# name on that bus: only ours are ever stopped, never a desktop's own.
service_bus() { pgrep -P "$service"; }
registry() {
  address="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')"
  [ -n "$address" ] || return 0
  dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}'
}
stop_service() {
  doomed="$(registry) $(service_bus) $service"
  kill $doomed 2>/dev/null
  wait "$service" 2>/dev/null
  wait_for 10 sh -c "! kill -0 $(echo $doomed | tr ' ' ' ') 2>/dev/null" || fail "the service did not stop"
}
alive() { kill -0 "$program" 2>/dev/null || fail "the program ended: $(cat "$tmp/program.log")"; }

# A session bus of our own, on which nothing is started unless asked for.
bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" || fail "no session bus"
DBUS_SESSION_BUS_ADDRESS="$(echo "$bus" | sed -n 1p)"
export DBUS_SESSION_BUS_ADDRESS
pids="$pids $(echo "$bus" | sed -n 2p)"

# Without the service: the program starts none, and prints nothing.
(cd "$collection" && exec "$skarvel" .) >"$tmp/program.log" 2>&1 &
program=$!
sleep 2
alive
has_owner org.a11y.Bus && fail "the program started the accessibility service"
kill "$program"; wait "$program"
[ -s "$tmp/program.log" ] && fail "the program printed, without the service: $(cat "$tmp/program.log")"
# Nor without any session bus.
(unset DBUS_SESSION_BUS_ADDRESS; cd "$collection" && exec "$skarvel" .) >"$tmp/program.log" 2>&1 &
program=$!
sleep 1
alive
kill "$program"; wait "$program"
[ -s "$tmp/program.log" ] && fail "the program printed, without a session bus: $(cat "$tmp/program.log")"
echo "ok   no service, no session bus: nothing started, nothing printed"

# The program started before the service: found once the service comes.
(cd "$collection" && exec "$skarvel" .) >"$tmp/program.log" 2>&1 &
program=$!
pids="$pids $program"
sleep 1
start_service
status=0
$client tree || status=1
$client details || status=1
$client error-box || status=1
$client flood || status=1
alive

# The registry dies and is started again by the next client.
doomed="$(registry)"
[ -n "$doomed" ] || fail "no registry running under the service"
kill $doomed
sleep 1
alive
$client found-again || status=1

# The whole service stops, and starts again.
stop_service
sleep 1
alive
start_service
$client found-again || status=1
alive
kill "$program"; wait "$program"
echo "program exit: $?"
[ -s "$tmp/program.log" ] && { echo "the program printed:"; cat "$tmp/program.log"; status=1; }
exit "$status"
