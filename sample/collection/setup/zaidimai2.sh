#!/bin/sh
# The sample collection's installer for "Kelias & Ratai": it only shows
# readme-zaidimai2.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-zaidimai2.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Kelias & Ratai: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
