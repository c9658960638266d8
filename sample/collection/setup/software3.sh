#!/bin/sh
# The sample collection's installer for "libjpeg-turbo": it only shows
# readme-software3.txt beside it and changes nothing.
readme="$(dirname "$0")/readme-software3.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "libjpeg-turbo: tai tik pavyzdys, niekas neįdiegta."
fi
cat "$readme"
