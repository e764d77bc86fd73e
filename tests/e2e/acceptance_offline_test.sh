#!/usr/bin/env bash
# Acceptance, off-line: the whole road of a user at the operator's own terminal, in colour
# (acceptance_offline_mono_test.sh runs it in monochrome). Opening screen, database menu (both
# command sets, wrap-around, typo), main screen with every editor, helpful hints, the refusals
# before a search, a search that finds all 21 homes of the ACCEPT database, clear-all answered
# "no" and "yes", and every way out of the main menu and the program. Each checkpoint compares
# whole rows and the colours of the cells that carry meaning. (The viewers are in
# acceptance_viewing_test.sh, the door in acceptance_online_test.sh.)
source "$(dirname "$0")/lib.sh"

make_acceptance_databases "$WORK/db"
start_shell "$WORK/db"
DATE_A=$(file_date "$WORK/db/ACCEPT.HMS")
DATE_S=$(file_date "$WORK/db/SMALL.HMS")

H77=$(printf '─%.0s' $(seq 77))
H45=$(printf '─%.0s' $(seq 45))
H29=$(printf '─%.0s' $(seq 29))
FILLER_OFF=$(printf '%-77s' "   Acceptance filler off-line")
MENU_A="ACCEPT.HMS      21  $DATE_A  $(printf '%-47s' 'Acceptance homes of Portland')"
MENU_S="SMALL.HMS        1  $DATE_S  $(printf '%-47s' 'One small home')"
ARROW_DB="   Press ↑ ↓ to select a database, ENTER to use, or ESC to return to the DOS"
LETTER_DB="  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the DOS"
ARROW_MAIN="      Press ↑ ↓ to select command, ENTER to use, or ESC for database menu"
LETTER_MAIN="Press <U>p or <D>own to select command, ENTER to use or <B>ack to database menu"
ARROW_SEL="Press <---  ---> <C>lear ENTER or ESC   "
LETTER_SEL="Press <L>eft <R>ight <C> ENTER or <B>ack"
ARROW_EDIT="      Press ↑ or ↓ to select then press ENTER or press ESC for main menu"
LETTER_EDIT="       <U>p or <D>own to select then press ENTER or <B>ack to main menu"

# The database menu with entry $1 highlighted (rows 1 to 19).
expect_database_menu() {
  local a="$MENU_A" s="$MENU_S"
  if [ "$1" = 1 ]; then a="${a:0:28}->${a:30}"; else s="${s:0:28}->${s:30}"; fi
  expect_row 1 "┌${H77}┐"
  expect_row 2 "│$(printf '%-67s' 'Database     Homes  Date      Description Of Database')##:##:##xm│"
  expect_row 3 "│------------ -----  --------  -----------------------------------------------│"
  expect_row 4 "│$a│"
  expect_row 5 "│$s│"
  local r
  for r in $(seq 6 18); do expect_row "$r" "│$FILLER_OFF│"; done
  expect_row 19 "└${H77}┘"
  local on=$((3 + $1)) off=$((6 - $1))
  expect_colour "$on" 2 28 SelectBar "highlighted entry"
  expect_colour "$on" 30 2 TitleText "arrow"
  expect_colour "$on" 32 47 SelectBar "highlighted description"
  expect_colour "$off" 2 77 NormalText "other entry"
  expect_colour 1 1 80 NormalText "box"
  expect_colour 7 2 77 NormalText "filler"
}

expect_database_prompt() {
  if [ "$1" = arrow ]; then
    expect_row 20 "$ARROW_DB"
    expect_colour 20 1 9 SubduedText
    expect_colour 20 10 1 TitleText "up arrow"
    expect_colour 20 11 1 SubduedText
    expect_colour 20 12 1 TitleText "down arrow"
    expect_colour 20 13 23 SubduedText
    expect_colour 20 36 5 TitleText "ENTER"
    expect_colour 20 41 12 SubduedText
    expect_colour 20 53 3 TitleText "ESC"
    expect_colour 20 56 22 SubduedText
  else
    expect_row 20 "$LETTER_DB"
    expect_colour 20 1 9 SubduedText
    expect_colour 20 10 1 TitleText "U"
    expect_colour 20 11 4 SubduedText
    expect_colour 20 15 1 TitleText "D"
    expect_colour 20 41 5 TitleText "ENTER"
    expect_colour 20 46 16 SubduedText
    expect_colour 20 62 1 TitleText "B"
    expect_colour 20 63 15 SubduedText
  fi
  expect_row 21 ""
  expect_row 22 "                   (Press T to toggle between command sets)"
  expect_colour 22 20 7 SubduedText
  expect_colour 22 27 1 TitleText "T"
  expect_colour 22 28 32 SubduedText
  expect_row 23 ""
}

# Rows 1 to 15 of the main screen; $1 is the marker row and column ("4 48" for item 1), the
# further arguments replace whole rows as "ROW=TEXT".
main_rows() {
  local -a rows=(
    ""
    "┌${H45}┐  ┌───────┬─────────────┬───────┐"
    "│* = Active  ##:##:##xm <T>oggle Command Sets │  │       │  Main Menu  │       │"
    "├${H45}┤  │       └─────────────┘       │"
    "│ (1) Price Range    - \$      0  to  \$      0 │  │Search Database For Matches  │"
    "│ (2) Area Of City   - ---                    │  │View Homes Found By Search   │"
    "│ (3) # Of Bedrooms  - - or more.             │  │Helpful Hints                │"
    "│ (4) Baths          - -.- or more.           │  │Quit To Pick Database Menu   │"
    "│ (5) Square Feet    -     0 to     0         │  │    (Items To Search On)     │"
    "│ (6) Garage Size    - - Car or larger        │  │Price Range   Lot Size       │"
    "│ (7) Lot Size       - --------               │  │City          Lot Descript A │"
    "│ (8) Lot Descript A - -------                │  │Bedrooms      Lot Descript B │"
    "│ (9) Lot Descript B - -------                │  │# Of Baths    Heating System │"
    "│ (H) Heat Type      - -------                │  │Square Feet   RESERVED       │"
    "│ (F) RESERVED       - -------                │  │Garage Size   Clear All Items│"
    "└${H45}┘  └${H29}┘"
  )
  local marker_row=$1 marker_col=$2
  shift 2
  local change
  for change in "$@"; do rows[${change%%=*}]=${change#*=}; done
  if [ "$marker_row" -gt 0 ]; then
    local line=${rows[$marker_row]}
    rows[$marker_row]="${line:0:$((marker_col - 1))}->${line:$((marker_col + 1))}"
  fi
  local r
  for r in $(seq 1 15); do printf '%s\n' "${rows[$r]}"; done
}

# The fixed colours of the main screen: command letters of the panel, the highlighted item.
expect_main_colours() {
  local item_row=$1 item_col=$2 width=$3 marker_col=$4
  expect_colour 2 2 1 TitleText "*"
  expect_colour 2 26 1 TitleText "T"
  local r
  for r in $(seq 4 14); do expect_colour "$r" 4 1 TitleText "command letter"; done
  expect_colour "$item_row" "$item_col" "$width" SelectBar "current item"
  expect_colour "$item_row" "$marker_col" 2 TitleText "marker"
  expect_colour 1 1 80 NormalText "borders"
  expect_colour 5 5 19 NormalText "panel text"
}

expect_main_prompt() {
  if [ "$1" = arrow ]; then
    expect_row 23 "$ARROW_MAIN"
    expect_colour 23 1 12 SubduedText
    expect_colour 23 13 1 TitleText "up arrow"
    expect_colour 23 15 1 TitleText "down arrow"
    expect_colour 23 16 20 SubduedText
    expect_colour 23 36 5 TitleText "ENTER"
    expect_colour 23 53 3 TitleText "ESC"
  else
    expect_row 23 "$LETTER_MAIN"
    expect_colour 23 8 1 TitleText "U"
    expect_colour 23 16 1 TitleText "D"
    expect_colour 23 41 5 TitleText "ENTER"
    expect_colour 23 58 1 TitleText "B"
    expect_colour 23 59 21 SubduedText
  fi
}

# A selector editor's prompt line (row 23) and its help block at column 46 (49 for the area).
expect_selector_frame() {
  local what=$1 column=$2 help_row20=$3 help_row21=$4 help_row22=$5 pad
  pad=$(printf '%*s' $((column - 41)) '')
  expect_row 20 "$(printf '%*s' $((column - 1)) '')$help_row20"
  expect_row 21 "$(printf '%*s' $((column - 1)) '')$help_row21"
  expect_row 22 "$(printf '%*s' $((column - 1)) '')$help_row22"
  expect_row 23 "$ARROW_SEL$pad<ENTER> Accept & Goto Main Menu"
  expect_colour 23 1 6 SubduedText
  expect_colour 23 7 4 TitleText "<---"
  expect_colour 23 13 4 TitleText "--->"
  expect_colour 23 19 1 TitleText "C"
  expect_colour 23 26 5 TitleText "ENTER"
  expect_colour 23 35 3 TitleText "ESC"
  expect_colour 23 "$column" 31 NormalText "help of $what"
  expect_colour 20 "$column" 30 NormalText "help of $what"
}

run_road() {
  local mode=$1 flag=$2 way_out=$3
  MONITOR=$mode
  echo "== off-line, $mode"
  rm -f "$WORK/db/SAVEHOME.TXT"
  run_kestrova "$flag"

  # Opening screen.
  snap_when "Press Any Key To Continue"
  expect_rows 1 <<'ROWS'
                             Kestrova Version 2.11

      Acceptance notice one
      Acceptance notice two

Sponsors of the acceptance homes

First Office, 1 First Street
**** (503) 555-0001 ****
Ann One | Bob Two
Cy Three

Second Office
**** (503) 555-0002 ****
Di Four

Third Office
**** (503) 555-0003 ****
Ed Five



                            Press Any Key To Continue
ROWS
  expect_colour 1 30 21 TitleText "version line"
  expect_colour 3 7 21 TitleText "notice"
  expect_colour 6 1 32 SubduedText "sponsor heading"
  expect_colour 8 1 28 SubduedText "office address"
  expect_colour 9 1 24 SubduedText "office telephone"
  expect_colour 10 1 17 TitleText "agents"
  expect_colour 19 1 7 TitleText "agents"
  expect_colour 23 29 25 NormalText "prompt"

  # Database menu, arrow wording off-line.
  snap_when "Description Of Database" x
  expect_clock 2 69
  expect_database_menu 1
  expect_database_prompt arrow

  # Down, Down (wraps to entry 1), Up (wraps to the last entry).
  keys Down
  snap
  expect_clock 2 69
  expect_database_menu 2
  keys Down
  snap
  expect_row 4 "│${MENU_A:0:28}->${MENU_A:30}│"
  keys Up
  snap
  expect_row 5 "│${MENU_S:0:28}->${MENU_S:30}│"
  expect_colour 5 2 28 SelectBar
  keys u

  # T: the letter wording; T again: the arrow wording.
  snap_when "Go <B>ack to the DOS" T
  expect_database_prompt letter
  expect_database_menu 1
  snap_when "ESC to return to the DOS" t
  expect_database_prompt arrow

  # An unrecognised key, and a cursor key the menu does not use: the typo message.
  local typo_key
  for typo_key in x Left; do
    snap_when "was that a typo" "$typo_key"
    expect_row 21 "           Hmmmm, was that a typo? I didn't recognize that command."
    expect_row 22 "                          Press any key to continue"
    expect_colour 21 12 56 TitleText "typo message"
    expect_colour 22 27 25 PromptBar "typo prompt"
    keys x
    snap
    expect_row 21 ""
    expect_database_prompt arrow
    expect_database_menu 1
  done

  # ENTER: the main screen with every item cleared.
  snap_when "Search Database For Matches" Enter
  expect_clock 2 14
  expect_rows 1 < <(main_rows 4 48)
  expect_blank_rows 16 22
  expect_main_prompt arrow
  expect_main_colours 4 51 29 48

  # Up wraps to item 16 (marker inside the box, column 63); Down wraps back to item 1.
  keys Up
  snap
  expect_rows 1 < <(main_rows 14 63)
  expect_colour 14 65 15 SelectBar "Clear All Items"
  expect_colour 4 51 29 NormalText "item 1 no longer highlighted"
  keys Down
  keys d d d d
  snap
  expect_rows 1 < <(main_rows 9 48)
  expect_colour 9 51 13 SelectBar "Price Range"
  keys U U U U

  # Letter wording of the main menu, then back.
  snap_when "<B>ack to database menu" T
  expect_main_prompt letter
  snap_when "ESC for database menu" t
  expect_main_prompt arrow

  # Typo, and F (reserved) which does nothing.
  snap_when "was that a typo" x
  expect_row 20 "           Hmmmm, was that a typo? I didn't recognize that command."
  expect_row 21 "                          Press any key to continue"
  expect_colour 20 12 56 TitleText
  expect_colour 21 27 25 PromptBar
  keys x
  # Down after F f: once its marker shows, F and f have been read and done nothing.
  keys F f Down
  snap
  expect_blank_rows 16 22
  expect_rows 1 < <(main_rows 5 48)
  keys Up

  # Helpful hints (item 3).
  keys Down Down
  snap_when "Press any key for the main menu" Enter
  expect_rows 16 <<'ROWS'
(1) Read the brief instruction manual!
(2) Use the letter T to toggle the menu line at the bottom of the screens.
(3) In most cases, if something on the screen is highlighted, its a command
(4) The letter O toggles between the 2 screens of info in the View Long menu.
(5) When picking search items, a description is displayed below.
(6) If you get frustrated, pull the cord and go fishing/shopping/golfing.
                       Press any key for the main menu
ROWS
  local r
  for r in 16 17 18 19 20 21; do expect_colour "$r" 1 38 HintText "hint"; done
  expect_colour 22 24 31 TitleText "hints prompt"
  keys x
  snap
  expect_blank_rows 16 22
  expect_rows 1 < <(main_rows 6 48)
  keys Up Up

  # Search with no item set: the no-item notice.
  snap_when "You must set at least one" Enter
  expect_row 19 "        You must set at least one search item before searching database."
  expect_row 21 "                            Press Any Key To Continue"
  expect_colour 19 9 64 SelectBar
  expect_colour 21 29 25 30/0 "blinking yellow"
  keys x
  snap
  expect_blank_rows 16 22

  # View before any search: the nothing-to-view notice over the main screen.
  keys Down
  snap_when "You have been too specific" Enter
  expect_rows 16 <<'ROWS'
You must run a <S>earch before viewing.  If you did run a search, keep reading.
You have been too specific  setting your search items.  No home in the database
matches all of the search items  you have set.  Try ADJUSTING your search items
For example start with just the Bedroom search item.  Set it to 3 and <S>earch.
If 50 homes match,  then maybe set the Baths to 2.5, & <S>earch again to reduce
the # of matches. Watch the HOMES MATCHING ALL =  total for homes you can view.
                            Press Any Key To Continue
ROWS
  expect_colour 16 1 79 SelectBar
  expect_colour 17 1 79 NormalText
  expect_colour 21 1 18 NormalText
  expect_colour 21 19 31 SelectBar "HOMES MATCHING ALL"
  expect_colour 21 51 29 NormalText
  expect_colour 22 29 25 30/0 "blinking yellow"
  expect_rows 1 < <(main_rows 0 0)
  keys x
  snap
  expect_blank_rows 16 22
  keys Up

  # Bedrooms (key 3): three to the right gives "3 Bedroom".
  local BED="  - Dont Use  1 Bedroom  2 Bedroom  3 Bedroom  4 Bedroom  5 Bedroom  6 Bedroom"
  snap_when "Move Bedroom selector" 3
  expect_row 16 "$BED"
  expect_colour 16 3 10 SelectBar "entry 1"
  expect_colour 16 15 64 NormalText
  expect_colour 6 24 1 SelectBar "panel value while editing"
  expect_selector_frame bedrooms 46 "<L> Move Bedroom selector to left" \
    "<R> Move Bedroom selector to Right" "<C>lear Bedrooms From Search"
  keys R R R
  snap
  expect_row 6 "│*(3) # Of Bedrooms  - 3 or more.             │  │Helpful Hints                │"
  expect_colour 6 2 1 SelectBar "active mark"
  expect_colour 6 24 1 SelectBar
  expect_colour 16 37 9 SelectBar "3 Bedroom"
  expect_colour 16 3 10 NormalText "entry 1 left"
  # An invalid key in the editor.
  snap_when "did not type a valid" Up
  expect_row 20 "$(printf '%-45s%s' 'Sorry, you did not type a valid Command' '<L> Move Bedroom selector to left')"
  expect_row 21 "$(printf '%-45s%s' '       Press any key to continue' '<R> Move Bedroom selector to Right')"
  expect_colour 20 1 39 SelectBar
  expect_colour 21 8 25 PromptBar
  keys x
  # The letter wording of the selector prompt.
  snap_when "<B>ack" T
  expect_row 23 "$LETTER_SEL     <ENTER> Accept & Goto Main Menu"
  expect_colour 23 8 1 TitleText "L"
  expect_colour 23 15 1 TitleText "R"
  expect_colour 23 23 1 TitleText "C"
  expect_colour 23 26 5 TitleText "ENTER"
  expect_colour 23 36 1 TitleText "B"
  snap_when "ESC" t
  expect_row 20 "$(printf '%45s%s' '' '<L> Move Bedroom selector to left')"
  keys Enter
  snap
  expect_blank_rows 16 22
  expect_main_prompt arrow
  expect_row 6 "│*(3) # Of Bedrooms  - 3 or more.             │  │Helpful Hints                │"
  expect_colour 6 24 1 NormalText "panel value after editing"

  # Area (key 2): entry 9 "145" has the longest description; L gives 144; C clears.
  local AREA="--- 121 123 124 141 142 143 144 145 146 147 148 149 150 151 152 155 156"
  snap_when "Move Area selector" 2
  expect_row 16 "$AREA"
  expect_row 18 "--- = Cities will be displayed here when you hightlight an Area."
  expect_colour 18 1 3 SelectBar
  expect_colour 18 4 61 NormalText
  expect_selector_frame area 49 "<L> Move Area selector to left" \
    "<R> Move Area selector to Right" "<C>lear Area From Search"
  keys R R R R R R R R
  snap
  expect_row 18 "145 = Milwaukie,Oak Grove,Gladstone,Mt Scott,Happy Valley,Sunnyside,Clackamas"
  expect_colour 16 33 3 SelectBar "145"
  expect_colour 16 1 32 NormalText
  expect_row 5 "│*(2) Area Of City   - 145                    │  │View Homes Found By Search   │"
  expect_colour 5 24 3 SelectBar
  keys L
  snap
  expect_row 18 "144 = Gresham,Troutdale,Sandy"
  keys C
  snap
  expect_row 18 "--- = Cities will be displayed here when you hightlight an Area."
  expect_row 5 "│ (2) Area Of City   - ---                    │  │View Homes Found By Search   │"
  keys Escape
  snap
  expect_blank_rows 16 22

  # Baths (key 4), on row 17: 2.0.
  snap_when "Move Bath selector" 4
  expect_row 16 ""
  expect_row 17 "-.- Don't Use  1.0    1.5    2.0    2.5    3.0    4.0"
  expect_colour 17 1 13 SelectBar
  keys R R R
  snap
  expect_colour 17 30 3 SelectBar "2.0"
  expect_row 7 "│*(4) Baths          - 2.0 or more.           │  │Quit To Pick Database Menu   │"
  keys b

  # Garage (key 6): 2 Car.
  snap_when "Move Gar. selector" 6
  expect_row 16 "                 - Don't Use    1 Car    2 Car    3 Car    4 Car"
  expect_colour 16 18 11 SelectBar
  keys r r
  snap
  expect_colour 16 42 5 SelectBar "2 Car"
  expect_row 9 "│*(6) Garage Size    - 2 Car or larger        │  │Price Range   Lot Size       │"
  keys B

  # Lot size (key 7): 5000SF shows its description, then 10000SF.
  snap_when "Move Lot selector" 7
  expect_row 16 "--------  5000SF  10000SF  20000SF  1AC  3AC  5AC  10AC  20AC  20AC+"
  expect_row 18 "-------- = Pick this if you dont want the lot size included in the search."
  keys R
  snap
  expect_row 18 "  5000SF = Up to 5,000 square foot lot."
  expect_colour 18 1 8 SelectBar
  expect_colour 16 11 6 SelectBar "5000SF"
  expect_row 10 "│*(7) Lot Size       -   5000SF               │  │City          Lot Descript A │"
  keys R
  snap
  expect_row 18 " 10000SF = From 5,000 to 10,000 square foot lot."
  keys Enter

  # Lot description A (key 8): Corner; B (key 9): L from entry 1 wraps to Wooded, then View.
  local LOT16="   -------   Busline   Corner    Culdsac   Golfcse   Hilly   LakeFrn   Level"
  local LOT17="   Private   RiverFn   Seclded   Sloped    Trees     View    Waterfn   Wooded"
  snap_when "Move Lot A selector" 8
  expect_row 16 "$LOT16"
  expect_row 17 "$LOT17"
  expect_row 19 "------- = Pick this if you dont want the lot desc. included in the search."
  keys R R
  snap
  expect_row 19 " Corner = Home is located on a corner lot."
  expect_colour 16 24 6 SelectBar "Corner"
  expect_row 11 "│*(8) Lot Descript A -  Corner                │  │Bedrooms      Lot Descript B │"
  keys Enter
  snap_when "Move Lot B selector" 9
  keys L
  snap
  expect_colour 17 72 6 SelectBar "Wooded"
  expect_row 19 " Wooded = Wooded lot, usualy lots of trees."
  keys L L
  snap
  expect_colour 17 54 4 SelectBar "View"
  expect_row 19 "   View = View from home or lot."
  expect_row 12 "│*(9) Lot Descript B -    View                │  │# Of Baths    Heating System │"
  keys Enter

  # Heat type (key H): entry 1 highlights only its label; then Gas.
  snap_when "Move Heat selector" H
  expect_row 16 "------- = Not Used  Elect   Gas   Oil   Solar   Wood   Propane   Other   None"
  expect_colour 16 1 7 SelectBar
  expect_colour 16 8 11 NormalText "= Not Used"
  keys R R
  snap
  expect_colour 16 29 3 SelectBar "Gas"
  expect_row 13 "│*(H) Heat Type      -     Gas                │  │Square Feet   RESERVED       │"
  keys Enter

  # Price (key 1): the Price Menu over the menu box; 100,000 to 225,000.
  snap_when "Price Menu" 1
  expect_rows 1 <<ROWS
┌${H45}┐  ┌───────┬─────────────┬───────┐
│* = Active  ##:##:##xm <T>oggle Command Sets │  │       │ Price Menu  │       │
├${H45}┤  │       └─────────────┘       │
│ (1) Price Range    - \$      0  to  \$      0 │->│Now Setting Minimum Price YES│
│ (2) Area Of City   - ---                    │  │Now Setting Maximum Price ---│
│*(3) # Of Bedrooms  - 3 or more.             │  │Increase Price By \$5,000     │
│*(4) Baths          - 2.0 or more.           │  │Increase Price By \$25,000    │
│ (5) Square Feet    -     0 to     0         │  │Decrease Price By \$5,000     │
│*(6) Garage Size    - 2 Car or larger        │  │Decrease Price By \$25,000    │
│*(7) Lot Size       -  10000SF               │  │Clear Price From Search      │
│*(8) Lot Descript A -  Corner                │  │Go Back To Main Menu         │
│*(9) Lot Descript B -    View                │  └${H29}┘
│*(H) Heat Type      -     Gas                │
│ (F) RESERVED       - -------                │
└${H45}┘
ROWS
  expect_colour 4 51 25 SelectBar "current item"
  expect_colour 4 77 3 SelectBar "YES"
  expect_colour 4 25 7 SelectBar "bound being set"
  expect_colour 4 39 7 NormalText "other bound"
  expect_row 23 "$ARROW_EDIT"
  expect_colour 23 13 1 TitleText
  expect_colour 23 18 1 TitleText
  expect_colour 23 41 5 TitleText "ENTER"
  expect_colour 23 56 3 TitleText "ESC"
  snap_when "<B>ack to main menu" T
  expect_row 23 "$LETTER_EDIT"
  expect_colour 23 9 1 TitleText "U"
  expect_colour 23 17 1 TitleText "D"
  expect_colour 23 44 5 TitleText "ENTER"
  expect_colour 23 54 1 TitleText "B"
  keys t Down Down Down
  keys Enter Enter Enter Enter
  keys Up Up Enter Down Down Enter Enter Enter Enter Enter
  snap
  expect_row 4 "│*(1) Price Range    - \$ 100000  to  \$ 225000 │  │Now Setting Minimum Price ---│"
  expect_row 5 "│ (2) Area Of City   - ---                    │  │Now Setting Maximum Price YES│"
  expect_colour 4 39 7 SelectBar "maximum being set"
  expect_colour 4 25 7 NormalText
  expect_colour 4 2 1 SelectBar "active mark"
  keys Escape
  snap
  expect_rows 1 < <(main_rows 0 0 \
    "4=│*(1) Price Range    - \$ 100000  to  \$ 225000 │  │Search Database For Matches  │" \
    "6=│*(3) # Of Bedrooms  - 3 or more.             │  │Helpful Hints                │" \
    "7=│*(4) Baths          - 2.0 or more.           │  │Quit To Pick Database Menu   │" \
    "9=│*(6) Garage Size    - 2 Car or larger        │  │Price Range   Lot Size       │" \
    "10=│*(7) Lot Size       -  10000SF               │  │City          Lot Descript A │" \
    "11=│*(8) Lot Descript A -  Corner                │  │Bedrooms      Lot Descript B │" \
    "12=│*(9) Lot Descript B -    View                │  │# Of Baths    Heating System │" \
    "13=│*(H) Heat Type      -     Gas                │  │Square Feet   RESERVED       │")
  expect_colour 4 51 29 SelectBar "menu box back with item 1"
  expect_main_prompt arrow

  # Square feet (key 5): 1,500 to 2,500.
  snap_when " Square Feet " 5
  expect_row 4 "│*(1) Price Range    - \$ 100000  to  \$ 225000 │->│Now Setting Minimum SQFT  YES│"
  expect_row 6 "│*(3) # Of Bedrooms  - 3 or more.             │  │Increase SQFT By 100         │"
  expect_row 11 "│*(8) Lot Descript A -  Corner                │  │Go Back To Main Menu         │"
  expect_colour 8 24 5 SelectBar "minimum being set"
  keys Down Down Down Enter Up Enter Enter Enter Enter Enter
  keys Up Enter Down Down Enter
  snap
  expect_row 8 "│*(5) Square Feet    -  1500 to  2500         │  │Decrease SQFT By 100         │"
  keys B

  # The search: every item meets all 21 homes.
  snap_when "Search Complete" Enter
  expect_rows 1 <<ROWS
┌${H45}┐  ┌─────┬─────────────────┬─────┐
│* = Active  ##:##:##xm <T>oggle Command Sets │  │     │ Search Progress │     │
├${H45}┤  │     └─────────────────┘     │
│*(1) Price Range    - \$ 100000  to  \$ 225000 │  │Price Range Matches  -  21   │
│ (2) Area Of City   - ---                    │  │Area Of City Matches -       │
│*(3) # Of Bedrooms  - 3 or more.             │  │# Of Bedroom Matches -  21   │
│*(4) Baths          - 2.0 or more.           │  │# Of Baths Matches   -  21   │
│*(5) Square Feet    -  1500 to  2500         │  │Square Feet Matches  -  21   │
│*(6) Garage Size    - 2 Car or larger        │  │Garage Size Matches  -  21   │
│*(7) Lot Size       -  10000SF               │  │Lot Size Matches     -  21   │
│*(8) Lot Descript A -  Corner                │  │Lot Desc A Matches   -  21   │
│*(9) Lot Descript B -    View                │  │Lot Desc B Matches   -  21   │
│*(H) Heat Type      -     Gas                │  │Heat Type Matches    -  21   │
│ (F) RESERVED       - -------                │  │Financing Matches    -       │
└${H45}┘  └${H29}┘
This must equal 1 or more to <V>iew homes --->    Homes Matching All   -  21

                Search Complete                   Total Homes On-line  -  21

           Press Any Key To Continue
ROWS
  expect_row 21 ""
  expect_colour 16 1 46 SelectBar
  expect_colour 16 51 23 AccentText "Homes Matching All"
  expect_colour 16 75 2 TitleText "count"
  expect_colour 18 51 23 AccentText "Total Homes On-line"
  expect_colour 18 75 2 TitleText "count"
  expect_colour 18 17 15 TitleText "Search Complete"
  expect_colour 4 75 2 TitleText "count"
  expect_colour 20 12 25 PromptBar
  keys x
  snap
  expect_blank_rows 16 22
  expect_row 4 "│*(1) Price Range    - \$ 100000  to  \$ 225000 │->│Search Database For Matches  │"
  expect_row 15 "└${H45}┘  └${H29}┘"
  expect_main_prompt arrow

  # Clear all (item 16): another key asks again, "n" keeps everything.
  keys Up
  snap_when "Are You sure" Enter
  expect_row 18 "     Are You sure you want to clear all the search fields?   <Y>es   <N>o"
  expect_colour 18 6 69 SelectBar
  keys q
  snap_when "Whew" n
  expect_row 17 "               Whew that was close! Search fields not deleted."
  expect_row 18 ""
  expect_row 19 "                          Press any key to continue"
  expect_colour 17 16 47 SelectBar
  expect_colour 19 27 25 SelectBar
  keys x
  snap
  expect_blank_rows 16 22
  expect_row 4 "│*(1) Price Range    - \$ 100000  to  \$ 225000 │  │Search Database For Matches  │"
  expect_row 14 "│ (F) RESERVED       - -------                │  │Garage Size ->Clear All Items│"
  expect_colour 14 63 2 TitleText "marker"

  # Clear all, yes: every mark and value goes.
  snap_when "Are You sure" Enter
  snap_when "Search fields now cleared" y
  expect_row 17 "                          Search fields now cleared"
  expect_row 19 "                          Press any key to continue"
  expect_colour 17 27 25 SelectBar
  keys x
  snap
  expect_rows 1 < <(main_rows 14 63)
  expect_blank_rows 16 22

  # Ways out of the main menu: ESC, then B, then item 4; the database menu keeps its highlight.
  snap_when "Description Of Database" Escape
  expect_database_menu 1
  snap_when "Search Database For Matches" Enter
  expect_rows 1 < <(main_rows 4 48)
  snap_when "Description Of Database" b
  keys Down
  snap_when "Search Database For Matches" Enter
  keys Down Down Down
  snap
  expect_colour 7 51 29 SelectBar "Quit To Pick Database Menu"
  snap_when "Description Of Database" Enter
  expect_database_menu 2
  expect_database_prompt arrow

  # Leaving the program: the database menu stays on screen, the exit status is 0.
  keys "$way_out"
  expect_exit_zero
  snap
  expect_row 3 "│------------ -----  --------  -----------------------------------------------│"
  expect_row 20 "$ARROW_DB"
  expect_terminal_restored
}

# Colour here; acceptance_offline_mono_test.sh runs the same road in monochrome.
for monitor in ${ACCEPTANCE_MONITORS:-Color}; do
  case $monitor in
    Color) run_road Color --color Escape ;;
    Mono) run_road Mono --mono b ;;
  esac
done
finish
