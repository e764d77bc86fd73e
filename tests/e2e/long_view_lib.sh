# The road from the shell to the long view of the first home found and back, shared by the
# scripts that put a fault in the long view's way. Sourced after lib.sh.

# From the shell to the main menu of the only database of the current directory.
open_database() {
  run_kestrova "$@"
  wait_for "Press Any Key To Continue" >/dev/null || fail "no opening screen"
  keys x
  wait_for "Description Of Database" >/dev/null || fail "no database menu"
  keys Enter
}

# On the main menu: 3 bedrooms or more, then the search; MATCHING is then the homes matching all.
search_three_bedrooms() {
  wait_for "Search Database For Matches" >/dev/null || fail "no main menu"
  keys 3
  wait_for "3 Bedroom" >/dev/null || fail "no bedrooms editor"
  keys R R R
  keys Enter
  keys Enter
  MATCHING=none
  wait_for "Search Complete" >/dev/null || { fail "search did not complete"; return; }
  MATCHING=$(row 16 | sed -n 's/.*Homes Matching All *- *\([0-9]*\).*/\1/p')
}

# From the shell to the view menu of the first home with 3 bedrooms or more; the arguments
# are kestrova's.
open_view_menu() {
  open_database "$@"
  search_three_bedrooms
  keys x
  keys Down Enter
  wait_for "View Menu" >/dev/null || fail "no view menu"
}

# From the shell to page 1 of the long view of the first home with 3 bedrooms or more; the
# arguments are kestrova's.
open_long_view() {
  open_view_menu "$@"
  keys L
  wait_for "Page 1 of 2" >/dev/null || fail "no long view"
}

# From the long view back through the view menu, the main menu and the database menu to the
# shell: exit status 0 and the terminal restored.
leave_long_view() {
  keys Escape
  wait_for "View Menu" >/dev/null
  keys Q
  wait_for "Search Database For Matches" >/dev/null
  keys Escape
  wait_for "Description Of Database" >/dev/null
  keys Escape
  expect_exit_zero
  expect_terminal_restored
}
