#!/usr/bin/env bash
# Acceptance, on-line (a bulletin-board caller, output as UTF-8 for the test terminal): the
# colour question with its hint, the opening and access screens, the database menu's on-line
# prompts and requester line, a search, the short list and the long view with the street name
# hidden below security level 30 and shown at 30, the refusal of save and print, and the ways
# out to the board. Level 29 answers the colour question "y", level 30 "n" (monochrome); a
# missing door file counts as level 0.
source "$(dirname "$0")/lib.sh"

make_acceptance_databases "$WORK/db"
start_shell "$WORK/db"
DATE_A=$(file_date "$WORK/db/ACCEPT.HMS")

write_dorinfo() {
  printf '%s\r\n' "RBBS-PC" "SYSOP" "NAME" "COM0" "0 BAUD,N,8,1" "0" "ANN" "BUYER" \
    "PORTLAND, OR" "1" " $1 " "42" "-1" >"$WORK/DORINFO1.DEF"
}

LETTER_DB="  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS"
ARROW_DB="   Press ↑ ↓ to select a database, ENTER to use, or ESC to return to the BBS"
FILLER_ON=$(printf '%-77s' "   Acceptance filler on-line")
MENU_A="ACCEPT.HMS      21  $DATE_A->$(printf '%-47s' 'Acceptance homes of Portland')"
HIDDEN="ASK SYSOP FOR ACCESS"
REFUSAL="ACTIVE ONLY in Off-Line version.                     Press Any Key to Continue"

expect_colour_question() {
  snap_when "Do you have a color monitor"
  expect_row 12 "                   Do you have a color monitor Y or N"
  expect_colour 12 20 34 7/0 "the screen's default colour"
}

expect_access_screen() {
  local level=$1 name=$2 minutes=$3
  snap_when "Security Level, Time Limits"
  expect_row 1 "          Security Level, Time Limits, And Property Addresses"
  expect_colour 1 10 53 StatusBar
  expect_row 2 ""
  expect_row 3 " User Name      - $name"
  expect_row 4 " Minutes Left   -  $minutes"
  expect_row 5 " Security Level -  $level"
  expect_colour 3 1 17 TitleText
  expect_colour 5 1 20 TitleText
  expect_blank_rows 6 7
  expect_row 8 " The address of homes are NOT available to users under security level 30."
  expect_colour 8 2 72 PromptBar
  expect_row 9 ""
  if [ "$level" -lt 30 ]; then
    expect_row 10 "      RBBS-PC reports you do not have access to property addresses."
    expect_colour 10 6 63 TitleText
    expect_row 11 ""
    expect_rows 12 <<'ROWS'
 You wouldn't want us giving your address to complete strangers and neither
 would our clients. If you would like the private version of Kestrova which
 displays the property address, leave a message on the BBS or call me voice
 Contact line of the acceptance board
ROWS
    expect_colour 12 1 75 SubduedText
    expect_colour 15 1 37 SubduedText "contact line"
    expect_row 16 ""
    expect_row 17 "  Sign-off of the acceptance board"
    expect_colour 17 3 32 TitleText "sign-off line"
  else
    expect_row 10 " RBBS-PC reports you have access to property addresses, enjoy!"
    expect_colour 10 1 63 TitleText
    expect_blank_rows 11 17
  fi
  expect_blank_rows 18 22
  expect_row 23 "                         Press Any Key To Continue"
  expect_colour 23 26 25 NormalText
}

expect_online_menu() {
  local wording=$1 requester=$2 r
  expect_row 4 "│$MENU_A│"
  for r in $(seq 6 18); do expect_row "$r" "│$FILLER_ON│"; done
  if [ "$wording" = letter ]; then
    expect_row 20 "$LETTER_DB"
    expect_colour 20 10 1 TitleText "U"
    expect_colour 20 62 1 TitleText "B"
  else
    expect_row 20 "$ARROW_DB"
    expect_colour 20 53 3 TitleText "ESC"
  fi
  expect_row 23 "                This database requested by $requester"
  expect_colour 23 17 27 TitleText
  expect_colour 23 44 20 PromptBar "requester"
}

# One call: level, colour answer, the street name the caller sees, the way out.
run_call() {
  local level=$1 answer=$2 street=$3 way_out=$4 r n
  if [ "$answer" = n ]; then MONITOR=Mono; else MONITOR=Color; fi
  echo "== on-line, level $level, $MONITOR"
  rm -f "$WORK/db/SAVEHOME.TXT"
  write_dorinfo "$level"
  run_kestrova "--online --utf8 --door-file $WORK/DORINFO1.DEF"

  # The colour question: another key gives the hint, the next only clears it.
  expect_colour_question
  snap_when "Please press Y or N" x
  expect_row 14 "                   Please press Y or N"
  keys q
  snap
  expect_row 14 ""
  expect_row 12 "                   Do you have a color monitor Y or N"
  snap_when "Kestrova Version 2.11" "$answer"
  expect_row 12 ""
  expect_row 1 "                             Kestrova Version 2.11"
  expect_colour 1 30 21 TitleText
  expect_row 23 "                            Press Any Key To Continue"
  keys x
  expect_access_screen "$level" "ANN BUYER" 42
  keys x

  # The database menu in the letter wording, the requester on row 23.
  snap_when "Description Of Database"
  expect_clock 2 69
  expect_online_menu letter "Test Operator"
  keys D
  snap
  expect_row 23 "                This database requested by Second Operator"
  expect_colour 23 44 20 PromptBar "requester"
  keys U
  snap_when "ESC to return to the BBS" T
  expect_online_menu arrow "Test Operator"
  keys T

  # A search for three bedrooms or more, in the letter wording of the main menu.
  snap_when "Search Database For Matches" Enter
  expect_row 23 "Press <U>p or <D>own to select command, ENTER to use or <B>ack to database menu"
  snap_when "<B>ack" 3
  expect_row 23 "Press <L>eft <R>ight <C> ENTER or <B>ack     <ENTER> Accept & Goto Main Menu"
  keys R R R Enter
  snap_when "Search Complete" Enter
  keys x
  keys d
  snap_when "View Menu" Enter

  # Short list and long view: the street name as the level allows.
  snap_when "Total Homes" S
  for n in 1 2 19; do expect_row $((n + 2)) "$(short_line "$n" "$street")"; done
  snap_when "View Menu" Q
  snap_when "Page 1 of 2" L
  expect_row 7 "$(page1_lines 1 "$street" | sed -n 7p)"
  expect_row 6 "Price      Address                       City                  Page Column Row"
  expect_row 23 "<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit"
  keys n
  snap
  expect_row 7 "$(page1_lines 2 "$street" | sed -n 7p)"

  # Save and print are refused; nothing is written.
  local key
  for key in S p; do
    snap_when "ACTIVE ONLY" "$key"
    expect_row 23 "$REFUSAL"
    expect_colour 23 1 78 SelectBar "refusal"
    expect_row 22 "                              Home Number -     2"
    keys x
    snap
    expect_row 23 "<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit"
  done
  if [ -e "$WORK/db/SAVEHOME.TXT" ]; then fail "SAVEHOME.TXT written on-line"; else pass "no SAVEHOME.TXT on-line"; fi

  # Out: the long view, the view menu, the main menu, then the board.
  snap_when "View Menu" q
  snap_when "Search Database For Matches" q
  snap_when "Description Of Database" B
  expect_online_menu letter "Test Operator"
  keys "$way_out"
  expect_exit_zero
  snap
  expect_row 20 "$LETTER_DB"
}

run_call 29 y "$HIDDEN" B
run_call 30 n "" Escape

# No door file at the given place: no name, no minutes, level 0, addresses hidden.
MONITOR=Color
echo "== on-line, no door file"
run_kestrova "--online --utf8 --door-file $WORK/missing/DORINFO1.DEF"
snap_when "Do you have a color monitor"
snap_when "Kestrova Version 2.11" Y
keys x
expect_access_screen 0 "" 0
keys x
snap_when "Description Of Database"
keys b
expect_exit_zero
finish
