#!/usr/bin/env bash
# Writes the game's manual page from its own --help, so the page never drifts
# from the options the program takes.
#   make-manpage.sh GAME_BINARY VERSION OUT.6
set -euo pipefail
game=$1 version=$2 out=$3

help=$("$game" --help)
{
  echo ".TH DOODLEWICK 6 \"\" \"doodlewick $version\" \"Games\""
  echo ".SH NAME"
  echo "doodlewick \\- sixteen bite-sized food puzzles, one level after another"
  echo ".SH SYNOPSIS"
  echo ".B doodlewick"
  echo "[\\fIoptions\\fR]"
  echo ".SH DESCRIPTION"
  echo "A casual collection of food-themed mini-games met one after another as numbered levels."
  echo "The window can be resized: the portrait game keeps its shape, with bars around it."
  echo "F11 or Alt+Enter switches full screen on and off."
  echo "While the window is minimised or in the background the game pauses and goes silent."
  echo ".SH OPTIONS"
  # "  --name ARG   text" lines: the option and its argument in bold and italics.
  printf '%s\n' "$help" | awk '
    function roff(s) { gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s); return s }
    /^  -/ {
      # The option, then its argument when the next word is in capitals, then the text.
      n = split(substr($0, 3), words, / +/)
      printf ".TP\n\\fB%s\\fR", roff(words[1])
      first = 2
      if (n >= 2 && words[2] ~ /^[A-Z][A-Z_]*$/) { printf " \\fI%s\\fR", roff(words[2]); first = 3 }
      text = ""
      for (i = first; i <= n; i++) text = text (i > first ? " " : "") words[i]
      printf "\n%s\n", roff(text)
      prev = 1
      next
    }
    /^    / && prev { sub(/^ +/, ""); print roff($0); next }
    { prev = 0 }'
  echo ".SH FILES"
  echo ".TP"
  echo ".I \$XDG_DATA_HOME/doodlewick/"
  echo "The player's progress, settings and caches (\\fI~/.local/share/doodlewick/\\fR when"
  echo "\\fBXDG_DATA_HOME\\fR is not set); \\fIwindow.json\\fR there keeps the window's size and place."
  echo ".TP"
  echo ".I /usr/share/doodlewick/"
  echo "The packaged content."
  echo ".SH ENVIRONMENT"
  echo ".TP"
  echo ".B DOODLEWICK_ASSETS"
  echo "Another folder of packaged content, as with \\fB\\-\\-assets\\fR."
} > "$out"
