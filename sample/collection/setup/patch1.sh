#!/bin/sh
# The sample collection's installer for "Žuvėdros skrydis 1.1": it only shows
# readme-patch1.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-patch1.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "Žuvėdros skrydis 1.1: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
