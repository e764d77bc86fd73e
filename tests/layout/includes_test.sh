#!/bin/bash
# Only src/platform/ makes system calls: every other file under src/ may include the C++
# standard library's headers (those below) and the project's own headers, nothing else: no
# POSIX or system header (<unistd.h>, <fcntl.h>, <sys/...>, <poll.h>, <signal.h>, <getopt.h>,
# <spawn.h>, <termios.h>, <dirent.h>, <netinet/...>, <arpa/...>, <pthread.h>, C headers such
# as <stdlib.h> ...), and no call of getenv, setenv, putenv, system or popen. The project's own
# headers are named from src/ ("subsystem/file.h", or a generated "version.h"), never by a
# path climbing out ("../").
# The exceptions are the other programs' libraries from Debian, each in its own folder only:
# kestrova-web's server (src/web/) uses Boost.Beast and Boost.Asio, headers only, for HTTP and
# the WebSocket; the builder's listing feeds (src/mkdb/) use RapidJSON and libcurl.
# Which subsystem may include which is the build's to enforce (each library's include root); the
# platform's system side (src/platform/system/) never names its terminal side
# (src/platform/terminal/), which alone writes bytes to the terminal.
# Usage: includes_test.sh SOURCE_ROOT
set -u
root="${1:?the source root}"
cd "$root/src" || exit 1

standard_headers=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
 cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
 condition_variable coroutine csetjmp cstdarg cstddef cstdint cstdio cstdlib cstring ctime
 cuchar cwchar cwctype deque exception execution filesystem format forward_list fstream
 functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
 list locale map memory memory_resource mutex new numbers numeric optional ostream queue random
 ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream
 stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
 type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
 version "
# <csignal> is left out on purpose: signal handling is the platform's.
standard_headers=" $(echo $standard_headers) "

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# The system side's includes of the terminal side: "platform/terminal/..." from platform/system/.
while IFS=: read -r file number _; do
    fail "src/$file:$number: the platform's system side includes its terminal side"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/terminal/' platform/system |
    sort)

while IFS= read -r file; do
    case "$file" in platform/*) continue ;; esac
    while IFS= read -r line; do
        number="${line%%:*}"
        text="${line#*:}"
        if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]*)\> ]]; then
            header="${BASH_REMATCH[1]}"
            [[ "$file" == web/* && "$header" == boost/* ]] && continue
            [[ "$file" == mkdb/* && ("$header" == rapidjson/* || "$header" == curl/*) ]] && continue
            [[ "$standard_headers" == *" $header "* ]] ||
                fail "src/$file:$number: <$header> is not a C++ standard header; system headers belong in src/platform/"
        elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]]; then
            header="${BASH_REMATCH[1]}"
            [[ "$header" == *..* ]] &&
                fail "src/$file:$number: \"$header\": own headers are named from src/, not by climbing out"
        elif [[ "$text" =~ ^[[:space:]]*// ]]; then
            continue
        elif [[ "$text" =~ (^|[^[:alnum:]_])(getenv|setenv|putenv|unsetenv|system|popen)[[:space:]]*\( ]]; then
            fail "src/$file:$number: ${BASH_REMATCH[2]}() belongs in src/platform/"
        fi
    done < <(grep -n '' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if ((failures > 0)); then
    echo "$failures include or call problems"
    exit 1
fi
echo "no system header or system call outside src/platform/"
