#!/bin/bash
# The one-way layers as the build sees them: a file of a subsystem compiles with an include of
# its own headers and of the subsystems below it, and fails to compile with an include of one
# above it (each library's include root holds only what it may see). The builder (mkdb) and the
# web server (web) stand above the program's layers, and nothing of the program sees them. The
# platform's system side (platform_system) stands below its terminal side (platform_terminal).
# Usage: layers_test.sh CXX BUILD_DIR
set -u
compiler="${1:?the C++ compiler}"
build="${2:?the build folder}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# subsystem       header                            expected
cases="
platform_system   platform/system/files.h           compiles
platform_system   platform/terminal/keyboard.h      refused
platform_system   platform/terminal/cp437.h         refused
platform_terminal platform/system/files.h           compiles
platform_terminal platform/terminal/video.h         compiles
platform_terminal screen/screen.h                   refused
screen            platform/terminal/video.h         compiles
screen            platform/system/files.h           compiles
screen            screen/clock.h                    compiles
screen            criteria/main_menu.h              refused
screen            frame/ending.h                    refused
info              door/access.h                     refused
database          frame/settings.h                  refused
door              info/site_texts.h                 compiles
door              database/listing_files.h          refused
criteria          database/listing_files.h          compiles
criteria          search/search.h                   refused
criteria          viewer/view_menu.h                refused
search            criteria/search_criteria.h        compiles
viewer            door/access.h                     compiles
viewer            output/save_print.h               refused
output            viewer/long_view.h                compiles
frame             output/save_print.h               compiles
frame             mkdb/listing_writer.h             refused
frame             web/web_settings.h                refused
database          mkdb/csv_listings.h               refused
platform_system   web/page_files.h                  refused
mkdb              database/listing_files.h          compiles
mkdb              criteria/choice_tables.h          compiles
mkdb              search/search.h                   refused
mkdb              web/web_settings.h                refused
web               platform/system/child_process.h   compiles
web               platform/terminal/cp437.h         compiles
web               database/listing_files.h          refused
web               mkdb/shown_text.h                 refused
"

failures=0
while read -r subsystem header expected; do
    [ -z "$subsystem" ] && continue
    source="$scratch/$subsystem.cpp"
    printf '#include "%s"\n' "$header" >"$source"
    if "$compiler" -std=c++20 -fsyntax-only -I "$build/include_roots/$subsystem" "$source" \
        2>"$scratch/errors"; then
        outcome=compiles
    elif grep -q "$header: No such file" "$scratch/errors"; then
        outcome=refused
    else
        outcome="failed otherwise: $(head -3 "$scratch/errors")"
    fi
    if [ "$outcome" != "$expected" ]; then
        echo "$subsystem including $header: expected $expected, $outcome"
        failures=$((failures + 1))
    fi
done <<<"$cases"

if ((failures > 0)); then exit 1; fi
echo "every include goes down the layers"
