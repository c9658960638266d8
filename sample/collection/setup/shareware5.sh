#!/bin/sh
# The sample collection's installer for "Žodžių medžioklė": it only shows
# readme-shareware5.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-shareware5.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Žodžių medžioklė: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
