#!/bin/bash
# Every option that `kestrova --help` and `kestrova-mkdb --help` name appears in the README's
# options block, the manual's options chapter and the man page's OPTIONS section, and those
# blocks name no option the program lacks.
# Usage: options_documented_test.sh SOURCE_ROOT KESTROVA KESTROVA_MKDB
set -u
root="${1:?the source root}"
kestrova="${2:?the kestrova program}"
mkdb="${3:?the kestrova-mkdb program}"

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# The options a text names, one a line, sorted: long ones (--name, also in --name=VALUE) and
# short ones (-h) standing alone; a man page's \- counts as a dash.
named_options() {
    sed 's/\\-/-/g' |
        grep -oE '(^|[^A-Za-z0-9_/-])(--[a-z][a-z0-9-]*|-[A-Za-z])([^A-Za-z0-9-]|$)' |
        grep -oE -- '--?[A-Za-z][a-z0-9-]*' | sort -u
}

# The lines of a file from the first line matching START up to, not including, the next line
# matching END after it.
section() {
    awk -v start="$2" -v end="$3" '
        found && $0 ~ end { exit }
        found { print }
        !found && $0 ~ start { found = 1 }' "$1"
}

# README's fenced block whose first line is FIRST_LINE.
readme_block() {
    awk -v first="$1" '
        inside && /^```/ { exit }
        inside { print }
        previous == "```" && $0 == first { inside = 1; print }
        { previous = $0 }' "$root/README.md"
}

# check PROGRAM WHERE TEXT_OF_BLOCK CONVERSE: the program's options all in the block and, when
# CONVERSE is "both", the block's options all the program's.
check() {
    local program="$1" where="$2" block="$3" converse="$4" option
    local have documented
    have="$(program_options "$program")"
    documented="$(printf '%s\n' "$block" | named_options)"
    if [ -z "$block" ]; then
        fail "$where: not found"
        return
    fi
    for option in $have; do
        grep -qxF -- "$option" <<<"$documented" || fail "$where lacks $(basename "$program")'s $option"
    done
    [ "$converse" = both ] || return
    for option in $documented; do
        grep -qxF -- "$option" <<<"$have" || fail "$where names $option, which $(basename "$program") lacks"
    done
}

# The options a program has: those its --help names, and --help and -h themselves (-h giving
# the same text as --help).
program_options() {
    { "$1" --help | named_options; printf '%s\n' --help -h; } | sort -u
}

for program in "$kestrova" "$mkdb"; do
    help="$("$program" --help)" || fail "$(basename "$program") --help: exit status $?"
    [ "$("$program" -h)" = "$help" ] || fail "$(basename "$program") -h: not the text of --help"
done

# The options these checks rest on are there at all (the parsing found them).
for option in --online --door-file --esc-wait --version; do
    program_options "$kestrova" | grep -qxF -- "$option" || fail "kestrova --help: no $option found"
done
for option in --name --requested-by --force --version; do
    program_options "$mkdb" | grep -qxF -- "$option" || fail "kestrova-mkdb --help: no $option found"
done

check "$kestrova" "README.md, kestrova's options block" "$(readme_block 'kestrova [options]')" both
check "$kestrova" "docs/MANUAL.md, The options" \
    "$(section "$root/docs/MANUAL.md" '^## The options$' '^## ')" both
check "$kestrova" "docs/kestrova.1, OPTIONS" "$(section "$root/docs/kestrova.1" '^\.SH OPTIONS' '^\.SH ')" both

check "$mkdb" "README.md, kestrova-mkdb's block" \
    "$(readme_block 'kestrova-mkdb build LISTINGS.csv --name NAME --description TEXT [--requested-by TEXT]')" both
check "$mkdb" "docs/MANUAL.md, Making a listing database" \
    "$(section "$root/docs/MANUAL.md" '^## Making a listing database$' '^## ')" one-way
check "$mkdb" "docs/kestrova-mkdb.1, OPTIONS" \
    "$(section "$root/docs/kestrova-mkdb.1" '^\.SH OPTIONS' '^\.SH ')" both

if [ "$failures" -ne 0 ]; then
    echo "$failures option(s) not documented alike"
    exit 1
fi
echo "every option documented alike"
