# Openbox for the real-window tests, on the display the test made: a click
# focuses and raises the window clicked, as desktops do. The caller sets
# `work` (a folder of its own) and `others` (processes to end), and has
# sourced tests/e2e/lib.sh.
#   start_openbox [XML]   XML: more settings inside <openbox_config>
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
start_openbox() {
  cat > "$work/rc.xml" <<EOF2
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <mouse><context name="Client">
    <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
  </context></mouse>
  ${1:-}
</openbox_config>
EOF2
  openbox --config-file "$work/rc.xml" > "$work/openbox.log" 2>&1 &
  others="$others $!"
  wait_for 30 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"
}
