#!/usr/bin/env bash
# Off-line, the terminal's environment decides colour or monochrome: the program run with TERM
# and NO_COLOR set (or unset) as a user's shell would have them, and the options that override
# them. The opening screen's version line and the database menu's highlight show which it chose.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/demo"
"$SAMPLES" samples "$WORK/demo" >/dev/null
start_shell "$WORK/demo"

# ENVIRONMENT (env's arguments, after TERM and NO_COLOR are removed), OPTIONS, and the monitor
# the screens must use.
while IFS='|' read -r environment options monitor; do
  MONITOR=$monitor
  what="[${environment:-nothing set}] ${options:-no option}"
  rm -f "$WORK/status"
  type_line "clear; env -u TERM -u NO_COLOR $environment $KESTROVA $options; echo \$? > $WORK/status"
  snap_when "Press Any Key To Continue"
  expect_row 1 "                             Kestrova Version 2.11"
  expect_colour 1 30 21 TitleText "version line: $what"
  snap_when "Description Of Database" x
  expect_colour 4 2 28 SelectBar "database highlight: $what"
  keys Escape
  expect_exit_zero
done <<'CASES'
TERM=xterm-256color||Color
TERM=linux||Color
TERM=screen-256color||Color
TERM=xterm-256color NO_COLOR=1||Mono
TERM=xterm-256color NO_COLOR=||Color
||Mono
TERM=||Mono
TERM=dumb||Mono
TERM=vt100||Mono
TERM=xterm-mono||Mono
TERM=xterm-256color NO_COLOR=1|--color|Color
TERM=xterm-256color|--mono|Mono
CASES
expect_terminal_restored
finish
