#!/bin/sh
# The sample collection's installer for "Ūkio vasara": it only shows
# readme-zaidimai7.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-zaidimai7.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Ūkio vasara: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
