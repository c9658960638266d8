#!/bin/sh
# The sample collection's installer for "Ąžuolo sargai": it only shows
# readme-zaidimai5.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-zaidimai5.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Ąžuolo sargai: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
