# Helpers of the real-window tests: waiting, reading screen pixels and
# clicking in the browser window's client coordinates (wx, wy set by the caller).

fail() { echo "FAIL: $*"; exit 1; }

wait_for() {  # seconds, command...
  n=$(($1 * 10)); shift
  while [ $n -gt 0 ]; do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; n=$((n - 1)); done
  return 1
}

pixel() {  # client x, y: prints r,g,b of the screen there
  import -window root -crop "1x1+$((wx + $1))+$((wy + $2))" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

is_reddish() { r=${1%%,*}; rest=${1#*,}; g=${rest%%,*}; [ "$r" -gt 150 ] && [ "$g" -lt 90 ]; }

# A category button lights up (its lit picture is red) under the pointer and
# goes back when the pointer moves on to the background.
lit_at() { is_reddish "$(pixel "$1" "$2")"; }
unlit_at() { ! lit_at "$1" "$2"; }
lights_under_pointer() {  # name, pointer x, y, pixel x, y (client coordinates)
  xdotool mousemove "$((wx + $2))" "$((wy + $3))"
  wait_for 5 lit_at "$4" "$5" || fail "$1 is not lit under the pointer: $(pixel "$4" "$5")"
  xdotool mousemove "$((wx + 400))" "$((wy + 60))"
  wait_for 5 unlit_at "$4" "$5" || fail "$1 stays lit over the background: $(pixel "$4" "$5")"
}

click_at() { xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.2; xdotool click 1; sleep 0.4; }

# A stub xdg-open first on PATH that records each request, one argument a line.
make_stub_opener() {  # dir, log
  mkdir -p "$1"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$2" > "$1/xdg-open"
  chmod +x "$1/xdg-open"
}
