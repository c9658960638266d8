#!/bin/sh
# The sample collection's installer for "Gintarinė pilis: English": it only shows
# readme-patch3.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-patch3.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Gintarinė pilis: English: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
