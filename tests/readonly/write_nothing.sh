#!/bin/sh
# The program writes nothing. A copy of the sample collection, the program
# beside its catalogue, and a home folder with every XDG folder and TMPDIR
# inside it are made read-only; then a replay scenario goes through every
# control, and the real program runs in a window on a virtual display for a
# few seconds, clicked with xdotool. Tests run as root here, for whom
# read-only means nothing, so it is shown by looking: the folders are listed
# (names, kinds, sizes, times, modes) before and after and must not differ,
# and with strace on the machine every call of the program and of what it
# starts that could create or change a file, anywhere, is recorded and there
# must be none.
# usage: write_nothing.sh SKARVEL_TOOL SKARVEL SOURCE_ROOT
set -u
if [ "${1:-}" = --window ]; then mode=window; shift; else mode=main; fi
tool="$1"; program="$2"; src="$3"
here="$(cd "$(dirname "$0")" && pwd)"

fail() { echo "FAIL: $*"; exit 1; }

# Runs the program with its home (every XDG folder and TMPDIR in it) in the
# read-only tree, under strace when TRACE_CALLS is set, the record going to LOG.
trace() {  # log, program...
  log="$1"; shift
  home="$work/ro/home"
  # No session bus, as on a desktop started without one: nothing may start
  # one (dbus-launch would leave a daemon behind, writing in /tmp).
  set -- env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" \
    TMPDIR="$home/tmp" "$@"
  if [ -n "${TRACE_CALLS:-}" ]; then strace -f -qq -z -e trace="$TRACE_CALLS" -o "$log" "$@"; else "$@"; fi
}

# ---- inside the virtual display: the real program, clicked ---------------
if [ "$mode" = window ]; then
  work="$4"; ro="$work/ro"; meta="$work/meta"
  . "$here/../e2e/lib.sh"
  # The program writes its process id down itself, so that it can be ended
  # whatever happens here (under strace it is not our child).
  (cd "$ro/collection" && PATH="$meta/stubs:$PATH" trace "$meta/trace.window" \
     sh -c 'echo $$ > "$0"; exec ./skarvel' "$meta/skarvel.pid" > "$meta/window.log" 2>&1) &
  runner=$!
  stop() { [ -s "$meta/skarvel.pid" ] && kill -KILL "$(cat "$meta/skarvel.pid")" 2>/dev/null; }
  trap stop EXIT
  wait_for 30 xdotool search --name "^Skarvel rinkinys" ||
    fail "the browser window did not appear: $(tail -n 5 "$meta/window.log")"
  win=$(xdotool search --name "^Skarvel rinkinys" | head -n 1)
  pid=$(cat "$meta/skarvel.pid")
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X; wy=$Y
  # Every category, a few entries, a link, the screenshot and its window.
  for at in 280,115 390,115 510,115 620,115 740,115; do
    click_at "${at%,*}" "${at#*,}"
    click_at 118 171
    click_at 118 231
  done
  click_at 560 228      # the developer link (a stub opener records nothing)
  click_at 300 250      # the screenshot: the picture window
  xdotool mousemove "$((wx + 400))" "$((wy + 60))"
  sleep 1
  # SDL turns SIGTERM into a quit: the program closes as from its window.
  kill -TERM "$pid"
  wait "$runner" || fail "the program ended with status $?: $(tail -n 20 "$meta/window.log")"
  trap - EXIT
  exit 0
fi

# ---- the main part --------------------------------------------------------
work="$(mktemp -d)"
cleanup() {
  chmod -R u+w "$work" 2>/dev/null
  if [ -n "${KEEP:-}" ]; then echo "work: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
ro="$work/ro"      # what the program may read and must not change
meta="$work/meta"  # the test's own files
mkdir -p "$meta/stubs" "$ro"
cp -R "$src/sample/collection" "$ro/collection"
cp "$program" "$ro/collection/skarvel"
home="$ro/home"
mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/.local/state" "$home/runtime" "$home/tmp"
printf '#!/bin/sh\nexit 0\n' > "$meta/stubs/xdg-open"
chmod 755 "$meta/stubs/xdg-open"
chmod -R a-w "$ro"
chmod 500 "$home/runtime"


# strace records only the calls that succeed among those that create,
# change or remove a file, its name or its attributes. (LeakSanitizer cannot
# run under a tracer.)
calls=open,openat,openat2,creat,mkdir,mkdirat,mknod,mknodat,unlink,unlinkat,rmdir,rename,renameat,renameat2
calls=$calls,link,linkat,symlink,symlinkat,truncate,ftruncate,chmod,fchmod,fchmodat,chown,fchown,lchown,fchownat
calls=$calls,utime,utimes,futimesat,utimensat,setxattr,lsetxattr,fsetxattr,removexattr,lremovexattr,fremovexattr
# And every program started: only the program itself and the opener.
calls=$calls,execve,execveat
TRACE_CALLS=""
if command -v strace >/dev/null 2>&1; then
  TRACE_CALLS="$calls"
  ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
  export ASAN_OPTIONS
else
  echo "strace is not installed: only the folders are compared"
fi
export TRACE_CALLS

snapshot() { (cd "$ro" && find . -xdev -printf '%p|%y|%s|%T@|%C@|%m|%l\n' | LC_ALL=C sort) > "$1"; }
snapshot "$meta/before"

# Every handler, through the replay tool.
{
  for category in demo shareware patch software drivers; do
    echo "click $category"
    for slot in 1 2 3 4 5 6 7 8; do
      printf 'click game%s\nclick screenshot\nclick kurejas\nclick leidejas\nclick Button1\nclose pic\n' "$slot"
    done
    printf 'move demo\nmove shareware\nmove patch\nmove software\nmove drivers\nmove Fonas\nkey Tab\nkey Return\n'
  done
  echo "close main"
} > "$meta/all.script"
(cd "$ro/collection" && trace "$meta/trace.replay" "$tool" replay --home . "$meta/all.script") \
  > "$meta/replay.out" 2>&1 || fail "replay: $(tail -n 20 "$meta/replay.out")"
grep -q '^load: big_pic_show ' "$meta/replay.out" || fail "the scenario showed no big picture"

# The real program, when there is a display to be had.
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  sh "$here/../with-display.sh" sh "$here/write_nothing.sh" --window "$tool" "$program" "$src" "$work" \
    || fail "the real program"
else
  echo "Xvfb or xdotool is missing: the real program is not run"
fi

snapshot "$meta/after"
if ! diff -u "$meta/before" "$meta/after" > "$meta/changes"; then
  head -n 40 "$meta/changes"
  fail "files were created or changed"
fi
if [ -n "$TRACE_CALLS" ]; then
  # Opening for writing anything but /dev/null (and the process id file the
  # test has written just before the program starts), or any other call of
  # the list that succeeded.
  # The programs started: the shell that starts the program, the program,
  # the tool, and the stub opener the links go to; nothing else (no
  # dbus-launch, no bus daemon).
  grep -hE '^[0-9]+ +execve(at)?\(' "$meta"/trace.* > "$meta/execs" || true
  grep -vE -e '^[0-9]+ +execve\("(/usr/bin/env|/bin/sh|/usr/bin/sh|\./skarvel|[^"]*/skarvel-tool|[^"]*/stubs/xdg-open)",' \
    "$meta/execs" > "$meta/stray" || true
  if [ -s "$meta/stray" ]; then
    head -n 20 "$meta/stray"
    fail "the program started another program"
  fi
  grep -q 'execve("\./skarvel"' "$meta/execs" || fail "the trace of programs started does not hold the program"
  cat "$meta"/trace.* | grep -vE -e 'open[at2]*\(.*"/dev/null", O_RDONLY' -e '^[0-9]+ +execve(at)?\(' > "$meta/calls" || true
  grep -E '^[0-9]+ +(open|openat|openat2|creat)\(' "$meta/calls" |
    grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|^[0-9]+ +creat\(' |
    grep -v -e '"/dev/null"' -e "\"$meta/skarvel.pid\"" > "$meta/writes" || true
  grep -vE '^[0-9]+ +(open|openat|openat2)\(' "$meta/calls" | grep -E '^[0-9]+ +[a-z0-9_]+\(' >> "$meta/writes" || true
  if [ -s "$meta/writes" ]; then
    head -n 40 "$meta/writes"
    fail "the program (or what it started) wrote"
  fi
  echo "traced: $(grep -c . "$meta/calls") successful opens, nothing written, $(grep -c . "$meta/execs") programs started (the program and the opener)"
fi
echo "PASS"
