#!/usr/bin/env bash
# An empty directory: the opening screen, then the no-database screen; a key ends the program
# with status 0, that screen still visible and the terminal usable.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/empty"
start_shell "$WORK/empty"
run_kestrova
wait_for "Press Any Key To Continue"
expect_text 1 30 "Kestrova Version 2.11"
keys x
wait_for "ERROR"
expect_text 10 31 "ERROR"
expect_text 12 1 "Kestrova could not find a database of homes to work with. You need to"
expect_text 20 20 "Press Any Key To Quit Program"
keys x
expect_exit_zero
expect_text 10 31 "ERROR"
expect_text 18 1 "etc. These ZIP files are the DataBase files of homes Kestrova uses."
expect_terminal_restored
finish
