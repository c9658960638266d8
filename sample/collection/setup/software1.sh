#!/bin/sh
# The sample collection's installer for "SDL 2 biblioteka": it only shows
# readme-software1.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-software1.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "SDL 2 biblioteka: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
