#!/bin/sh
# The sample collection's installer for "Šachmatų kampelis": it only shows
# readme-zaidimai6.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-zaidimai6.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Šachmatų kampelis: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
