#!/bin/sh
# The sample collection's installer for "Gyvatėlė 2026": it only shows
# readme-shareware4.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-shareware4.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Gyvatėlė 2026: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
