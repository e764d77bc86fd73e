# Shared by the fault-table scripts: PORTLAND copies each with one fault, the listing files'
# checksums, and the road from the shell through a search and the viewers back to the shell.
# Sourced after lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/long_view_lib.sh"

MKDB=$SAMPLES
CASES="$WORK/cases"
mkdir -p "$CASES"

# A directory holding PORTLAND (200 homes) with one fault made by the command that follows.
make_case() {
  local name=$1 dir="$CASES/$1"
  shift
  mkdir -p "$dir"
  "$MKDB" sample --name PORTLAND --out "$dir" >/dev/null
  (cd "$dir" && eval "$*")
}

make_case good ":"
make_case index_missing "rm PORTLAND.DAT"
make_case index_empty ": > PORTLAND.DAT"
make_case index_shorter "truncate -s 3200 PORTLAND.DAT"
make_case index_longer "head -c 3200 PORTLAND.DAT | tail -c 3168 >> PORTLAND.DAT"
make_case index_cut "truncate -s -10 PORTLAND.DAT"
make_case home_cut "truncate -s -100 PORTLAND.HMS"
make_case home_no_records "truncate -s 1019 PORTLAND.HMS"

checksums() { (cd "$CASES" && find . -name '*.HMS' -o -name '*.DAT' | sort | xargs sha256sum); }
checksums >"$WORK/before.sum"

# At the end of a script: the listing files as they were at the start, and nothing written in
# the cases but SAVEHOME.TXT.
expect_listing_files_untouched() {
  checksums >"$WORK/after.sum"
  if cmp -s "$WORK/before.sum" "$WORK/after.sum"; then
    pass "listing files unchanged ($(wc -l <"$WORK/after.sum") files)"
  else
    fail "listing files changed"
    diff "$WORK/before.sum" "$WORK/after.sum"
  fi
  stray=$(find "$CASES" -newer "$WORK/before.sum" -type f | grep -v '/SAVEHOME.TXT$' || true)
  if [ -z "$stray" ]; then pass "nothing else written"; else fail "written: $stray"; fi
}


# After the search: the short list, then the long view on both pages of the first two homes,
# and back to the shell. Every screen is checked to have its frame.
view_and_leave() {
  local matching=$1
  keys x
  keys Down Enter
  if [ "$matching" -eq 0 ]; then
    wait_for "You must run a <S>earch before viewing" >/dev/null || fail "no message for no homes"
    keys x
  else
    wait_for "View Menu" >/dev/null || fail "no view menu"
    keys S
    wait_for "<N>ext Screen" >/dev/null || fail "no short list"
    keys Q
    wait_for "View Menu" >/dev/null || fail "short list did not return"
    keys L
    wait_for "Page 1 of 2" >/dev/null || fail "no long view"
    keys O
    wait_for "Page 2 of 2" >/dev/null || fail "no page 2"
    keys Down
    keys Escape
    wait_for "View Menu" >/dev/null || fail "long view did not return"
    keys Q
  fi
  wait_for "Search Database For Matches" >/dev/null || fail "view menu did not return"
  keys Escape
  wait_for "Description Of Database" >/dev/null || fail "main menu did not return"
  keys Escape
  expect_exit_zero
}

cd_case() { type_line "cd '$CASES/$1'"; }
