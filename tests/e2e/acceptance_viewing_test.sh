#!/usr/bin/env bash
# Acceptance, off-line: the homes found by a search, in colour and in monochrome. View menu with
# its typo line; the short list over two screens (next, all shown, relist, a wrong key, quit);
# the long view on both pages (next, back, first-home message, toggle, relist, go-to with all
# its keys and messages, both wordings), saving to SAVEHOME.TXT and printing, compared line by
# line; back through the view menu to the main screen with its marks, and out of the program.
source "$(dirname "$0")/lib.sh"

make_acceptance_databases "$WORK/db"
start_shell "$WORK/db"
PRINTED="$WORK/printed.txt"

ARROW_LONG="↓ next Home t<O>ggle Screens <R>elist <G>oto # <S>ave ↑ back up <P>rint ESC"
LETTER_LONG="<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit"
ARROW_GOTO="Press ↓ or ↑ <ENTER> to view  <ESC>"
LETTER_GOTO="Press <U>p <D>own <ENTER>view <A>bort"
VIEW_BOX=(
  "┌$(printf '─%.0s' $(seq 31))┬─────────────┬$(printf '─%.0s' $(seq 32))┐"
  "│$(printf '%31s' '')│  View Menu  │$(printf '%32s' '')│"
  "│$(printf '%31s' '')└─────────────┘$(printf '%32s' '')│"
  "│ <S> View Short: 1 Line Of Information. Price,Address,Beds,Baths,Squar Feet   │"
  "│$(printf '%78s' '')│"
  "│ <L> View Long : 2 Screens of information on each home. Toggle between the 2. │"
  "│$(printf '%78s' '')│"
  "│ <Q>uit back to the main menu.                         $(printf '%23s' '')│"
  "└$(printf '─%.0s' $(seq 78))┘"
)

# The 20 lines of page 2 (the same for every home of ACCEPT); lines 15 to 20 are empty.
page2_lines() {
  printf '%s\n' "Page 2 of 2" " "
  printf 'Living Room Description  - %-7s      Master Bed Description   - %-7s\n' Large Suite
  printf 'Dining Room Description  - %-7s      Family Room Description  - %-7s\n' Formal Den
  printf 'Kitchen Description      - %-7s      Roof Description         - %-7s\n' Eatin Comp
  printf 'Basement Description (A) - %-7s      Basement Description (B) - %-7s\n' Full Daylite
  printf 'Exterior Description (A) - %-7s      Exterior Description (B) - %-7s\n' Wood Brick
  printf '%65s\n' ''
  printf 'Kitchen Features         - %-7s      Exterior Features        - %-7s\n' DW Deck
  printf '                         - %-7s                               - %-7s\n' Disp Fence
  printf 'Interior Features        - %-7s      Grade School             - %-15s\n' Fplc "Maple Grade Sch"
  printf '                         - %-7s      Junior High              - %-15s\n' Hdwd "Oak Junior High"
  printf '                         - %-7s      High School              - %-15s\n' Vault "Pine High Schoo"
  printf 'Property Taxes           - $%8s\n' 2150.00
  printf '\n\n\n\n\n\n'
}

# What the screen shows of a page: the first 80 columns of each line.
expect_page() {
  local r=1 line
  while IFS= read -r line; do
    if [ "$r" = 1 ]; then line="$(printf '%-68s' "$line")##:##:##xm"; fi
    expect_row "$r" "${line:0:80}"
    r=$((r + 1))
  done
}

expect_home_number() {
  expect_row 22 "$(printf '%30s' '')Home Number - $(printf '%5d' "$1")"
  expect_colour 22 31 14 NormalText
  expect_colour 22 45 5 SelectBar "home number"
}

expect_long_command_line() {
  if [ "$1" = arrow ]; then
    expect_row 23 "$ARROW_LONG"
    local overlay
    for overlay in 1:1 15:1 31:1 40:1 49:1 55:1 66:1 73:3; do
      expect_colour 23 "${overlay%:*}" "${overlay#*:}" TitleText "command letter"
    done
    expect_colour 23 2 13 SubduedText
  else
    expect_row 23 "$LETTER_LONG"
    for overlay in 2:1 15:1 31:1 40:1 49:1 56:1 66:1 74:1; do
      expect_colour 23 "${overlay%:*}" "${overlay#*:}" TitleText "command letter"
    done
    expect_colour 23 3 12 SubduedText
  fi
}

# The message of the long view, short list or go-to line on row 23 in SelectBar; then a key.
expect_message() {
  snap_when "${1:0:20}"
  expect_row 23 "$1"
  expect_colour 23 1 "${#1}" SelectBar "message"
  keys x
}

expect_view_menu() {
  local r
  for r in 1 2 3 4 5 6 7 8 9; do
    expect_row "$r" "${VIEW_BOX[$((r - 1))]}"
    expect_colour "$r" 1 80 SelectBar "view box"
  done
  expect_row 10 "                         Press <S>hort <L>ong or <Q>uit"
  expect_colour 10 26 7 SubduedText
  expect_colour 10 33 1 TitleText "S"
  expect_colour 10 34 7 SubduedText
  expect_colour 10 41 1 TitleText "L"
  expect_colour 10 42 9 SubduedText
  expect_colour 10 51 1 TitleText "Q"
  expect_colour 10 52 4 SubduedText
  expect_row 11 ""
}

run_viewing() {
  local mode=$1 flag=$2
  MONITOR=$mode
  echo "== viewing, $mode"
  rm -f "$WORK/db/SAVEHOME.TXT" "$PRINTED"
  run_kestrova "$flag --printer 'tee $PRINTED'"
  snap_when "Press Any Key To Continue"
  snap_when "Description Of Database" x
  snap_when "Search Database For Matches" Enter
  snap_when "Move Bedroom selector" 3
  keys R R R Enter

  # A search stopped at once (the Q is typed ahead): one home examined and found.
  snap_when "The Search has been aborted" Enter q
  expect_row 16 "This must equal 1 or more to <V>iew homes --->    Homes Matching All   -  1"
  expect_row 17 ""
  expect_row 18 "$(printf '%50s' '')Total Homes On-line  -  1"
  expect_row 21 "           The Search has been aborted, press any key for main menu."
  expect_colour 21 12 57 SelectBar "abort notice"
  expect_colour 18 16 18 NormalText "Search In Progress removed"
  keys x
  snap
  expect_blank_rows 16 22
  expect_row 4 "│ (1) Price Range    - \$      0  to  \$      0 │->│Search Database For Matches  │"
  # One home to view: the short list and the long view have nowhere to go.
  keys Down
  snap_when "View Menu" Enter
  snap_when "Total Homes" s
  expect_row 3 "$(short_line 1)"
  expect_blank_rows 4 22
  expect_row 23 "Total Homes =  1             <N>ext Screen, <R>elist From #1 <Q>uit"
  keys N
  expect_message "All homes have been displayed for this Search.       Press Any Key To Continue"
  snap_when "View Menu" Q
  snap_when "Page 1 of 2" l
  keys N
  expect_message "All homes have been displayed for this Search.       Press Any Key To Continue"
  keys B
  expect_message "You are already displaying the first home.           Press Any Key To Continue"
  keys r
  snap
  expect_page < <(page1_lines 1)
  expect_home_number 1
  snap_when "View Menu" q
  snap_when "Search Database For Matches" q
  keys Up

  snap_when "Search Complete" Enter
  expect_row 16 "This must equal 1 or more to <V>iew homes --->    Homes Matching All   -  21"
  keys x
  keys Down

  # The view menu with the agent note; a wrong key.
  snap_when "View Menu" Enter
  expect_view_menu
  expect_rows 12 <<'ROWS'
   Please call one of the agents in the opening screen for more information
   about real estate in Oregon, the Kestrova program, or other services. We
   would love to hear from you.
ROWS
  expect_colour 12 4 72 PromptBar "agent note"
  expect_colour 14 4 72 PromptBar "agent note"
  snap_when "Was that a typo" x
  expect_row 23 "     Was that a typo? You must press S,L, or Q. Press any key to continue."
  expect_colour 23 6 69 AccentText
  keys x
  snap
  expect_row 23 ""

  # The short list: 19 homes, then homes 20 and 21 with the rest blanked.
  snap_when "Total Homes" S
  expect_row 1 "   #   Price Street Street Name          City                 Style   Bed SQFT"
  expect_colour 1 1 78 SubduedText "header"
  expect_row 2 ""
  local n
  for n in $(seq 1 19); do expect_row $((n + 2)) "$(short_line "$n")"; done
  expect_colour 3 1 78 NormalText "list line"
  expect_row 22 ""
  expect_row 23 "Total Homes =  21            <N>ext Screen, <R>elist From #1 <Q>uit"
  expect_colour 23 1 18 NormalText
  expect_colour 23 30 1 SubduedText "<"
  expect_colour 23 31 1 TitleText "N"
  expect_colour 23 32 14 SubduedText
  expect_colour 23 46 1 TitleText "R"
  expect_colour 23 47 16 SubduedText
  expect_colour 23 63 1 TitleText "Q"
  expect_colour 23 64 4 SubduedText
  keys N
  snap
  expect_row 3 "$(short_line 20)"
  expect_row 4 "$(short_line 21)"
  expect_blank_rows 5 21
  keys n
  expect_message "All homes have been displayed for this Search.       Press Any Key To Continue"
  snap
  expect_row 23 "Total Homes =  21            <N>ext Screen, <R>elist From #1 <Q>uit"
  keys T
  expect_message "          Sorry you must press N, R, or Q. Press Any Key to Continue          "
  keys R
  snap
  for n in 1 2 19; do expect_row $((n + 2)) "$(short_line "$n")"; done
  keys Down
  snap
  expect_row 3 "$(short_line 20)"
  expect_row 5 ""
  snap_when "View Menu" q
  expect_view_menu
  expect_blank_rows 12 23

  # The long view, page 1 of home 1, with the clock.
  snap_when "Page 1 of 2" L
  expect_clock 1 69
  expect_page < <(page1_lines 1)
  expect_row 21 ""
  expect_home_number 1
  expect_long_command_line arrow
  expect_colour 1 1 11 SelectBar "page line 1"
  expect_colour 2 1 1 TitleText
  expect_colour 3 1 75 TitleText "notice"
  expect_colour 4 1 53 TitleText "notice"
  expect_colour 6 1 79 NormalText
  expect_colour 7 1 76 NormalText

  # Down: home 2; O: its page 2 on a cleared screen; Up: home 1, still page 2.
  keys Down
  snap
  expect_page < <(page1_lines 2)
  expect_home_number 2
  snap_when "Page 2 of 2" O
  expect_clock 1 69
  expect_page < <(page2_lines)
  expect_blank_rows 15 21
  expect_home_number 2
  expect_colour 1 1 11 SelectBar "page line 1"
  expect_colour 3 1 74 NormalText
  keys Up
  snap
  expect_home_number 1
  expect_row 1 "Page 2 of 2                                                         ##:##:##xm"
  keys b
  expect_message "You are already displaying the first home.           Press Any Key To Continue"
  snap
  expect_long_command_line arrow

  # The letter wording; go-to in it: up, down, the first-home message, a wrong key.
  keys T
  snap
  expect_long_command_line letter
  keys G
  snap
  expect_row 23 "$LETTER_GOTO"
  local overlay
  for overlay in 8:1 13:1 20:5 32:1; do expect_colour 23 "${overlay%:*}" "${overlay#*:}" TitleText "go-to key"; done
  expect_colour 23 1 7 SubduedText
  keys u
  snap
  expect_home_number 2
  expect_row 1 "Page 2 of 2                                                         ##:##:##xm"
  keys d d
  expect_message "First home found in search                        press any key to continue"
  snap
  expect_home_number 1
  expect_row 23 "$LETTER_GOTO"
  keys Left
  expect_message "Sorry you must press U, D, ENTER, A or ESC  Press Any Key to Continue"
  keys t
  snap
  expect_row 23 "$ARROW_GOTO"
  for overlay in 7:1 12:1 15:5 32:3; do expect_colour 23 "${overlay%:*}" "${overlay#*:}" TitleText "go-to key"; done
  # Down, Down, ENTER: home 3 on page 2, drawn over the same page.
  keys Down Down
  snap
  expect_home_number 3
  keys Enter
  snap
  expect_home_number 3
  expect_page < <(page2_lines)
  expect_long_command_line arrow
  # Go-to and ESC: the number before it comes back.
  keys G Down Down
  snap
  expect_home_number 5
  keys Escape
  snap
  expect_home_number 3
  expect_long_command_line arrow

  # R: home 1 on the page in view; O: page 1; a wrong key.
  keys R
  snap
  expect_home_number 1
  snap_when "Page 1 of 2" o
  expect_page < <(page1_lines 1)
  keys x
  expect_message "Sorry you must press N, T, R, G, S, B, P, or Q.      Press Any Key to Continue"
  snap
  expect_long_command_line arrow

  # Save twice, then print.
  keys S
  keys s
  snap
  expect_row 22 "$(printf '%30s' '')Home Number -     1"
  expect_long_command_line arrow
  {
    page1_lines 1
    printf '%80s\n' ''
    page2_lines
    printf -- '-%.0s' $(seq 80)
    printf '\n%80s\n' ''
  } >"$WORK/home1.txt"
  if [ "$(wc -l <"$WORK/home1.txt")" -eq 43 ]; then pass "43 lines a home"; else fail "expected home has $(wc -l <"$WORK/home1.txt") lines"; fi
  sed 's/$/\r/' "$WORK/home1.txt" >"$WORK/saved.txt"
  sed 's/$/\r/' "$WORK/home1.txt" >>"$WORK/saved.txt"
  if cmp -s "$WORK/saved.txt" "$WORK/db/SAVEHOME.TXT"; then
    pass "SAVEHOME.TXT holds home 1 twice, 86 lines with CR LF"
  else
    fail "SAVEHOME.TXT differs: $(diff <(tr -d '\r' <"$WORK/saved.txt") <(tr -d '\r' <"$WORK/db/SAVEHOME.TXT") | head -5)"
  fi
  keys P
  snap
  expect_row 22 "$(printf '%30s' '')Home Number -     1"
  { sed 's/$/\r/' "$WORK/home1.txt"; printf '\f\r\n'; } >"$WORK/print-wanted.txt"
  if cmp -s "$WORK/print-wanted.txt" "$PRINTED"; then
    pass "printer got home 1 and a form feed"
  else
    fail "printer output differs: $(cmp "$WORK/print-wanted.txt" "$PRINTED" 2>&1 | head -2)"
  fi

  # Go-to the last home: one more up is the end message; ENTER shows home 21; next: all shown.
  keys g
  for _ in $(seq 1 20); do keys U; done
  snap
  expect_home_number 21
  keys U
  expect_message "End of homes found in search                      press any key to continue"
  keys Enter
  snap
  expect_page < <(page1_lines 21)
  expect_home_number 21
  keys n
  expect_message "All homes have been displayed for this Search.       Press Any Key To Continue"

  # Quit the long view and the view menu: the main screen with its marks, marker on item 2.
  snap_when "View Menu" Escape
  expect_view_menu
  expect_blank_rows 12 23
  snap_when "Search Database For Matches" Q
  expect_row 5 "│ (2) Area Of City   - ---                    │->│View Homes Found By Search   │"
  expect_row 6 "│*(3) # Of Bedrooms  - 3 or more.             │  │Helpful Hints                │"
  expect_row 4 "│ (1) Price Range    - \$      0  to  \$      0 │  │Search Database For Matches  │"
  expect_colour 5 51 29 SelectBar "current item"
  expect_colour 6 2 1 SelectBar "active mark"
  expect_colour 6 24 1 NormalText "value"
  expect_row 23 "      Press ↑ ↓ to select command, ENTER to use, or ESC for database menu"
  snap_when "Description Of Database" Escape
  keys Escape
  expect_exit_zero
}

run_viewing Color --color
run_viewing Mono --mono
finish
