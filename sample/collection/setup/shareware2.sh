#!/bin/sh
# The sample collection's installer for "Minų laukas Plius": it only shows
# readme-shareware2.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-shareware2.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Minų laukas Plius: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
