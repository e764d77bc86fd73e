#!/bin/bash
# The end-to-end scripts wait for what they expect, never for a fixed time: a `sleep` may stand
# only in a loop that polls for something with a bound, that is a while or until loop, or a for
# loop that leaves early (break or return) once it has what it waits for. tests/e2e/lib.sh has
# the waiting helpers (wait_for, wait_for_row, wait_until, snap, ...). A pause that is itself
# the input under test (keys typed with a gap) says so in a comment on its line: "# ... under
# test".
# Usage: fixed_sleeps_test.sh SOURCE_ROOT
set -u
root="${1:?the source root}"
python3 - "$root"/tests/e2e/*.sh <<'PY'
import re, sys

def Unquoted(text):
    """The line without its comment and without what stands inside quotes (with $(...) nested
    in double quotes, and quotes nested in that)."""
    out, stack, i = [], [], 0
    while i < len(text):
        c = text[i]
        top = stack[-1] if stack else None
        if top == "'":
            if c == "'": stack.pop()
        elif c == "\\":
            i += 1
        elif top == '"' and c == '"':
            stack.pop()
        elif c == "$" and text[i + 1:i + 2] == "(":
            stack.append("(")
            i += 1
        elif top == "(" and c == ")":
            stack.pop()
        elif top != '"' and c == "'":
            stack.append("'")
        elif c == '"':
            stack.append('"')
        elif top is None and c == "#" and (i == 0 or text[i - 1] in " \t;"):
            break
        elif top is None:
            out.append(c)
        i += 1
    return "".join(out)


SLEEP = re.compile(r"(^\s*|[;&{]\s*|\bthen\s+|\belse\s+|\bdo\s+)sleep\s+[0-9.]+")
failures = 0
for path in sys.argv[1:]:
    loops = []  # per open loop: [polls by its condition or leaves early, sleep line numbers]
    heredoc = None
    for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
        text = line.rstrip("\n")
        if heredoc is not None:
            if text.strip() == heredoc:
                heredoc = None
            continue
        code = Unquoted(text)
        if re.search(r"#.*\bunder test\b", text):
            code = re.sub(r"\bsleep\s+[0-9.]+", "", code)
        document = re.search(r"(?<!<)<<(?!<)-?\s*['\"]?(\w+)['\"]?", text)
        for token in re.finditer(r"\b(for|while|until|done|break|return)\b|(?<![\w-])do\b|" + SLEEP.pattern, code):
            word = token.group(0).strip().split()[-1] if "sleep" not in token.group(0) else "sleep"
            if word in ("for", "while", "until"):
                loops.append([word != "for", []])
            elif word == "done" and loops:
                polls, sleeps = loops.pop()
                if not polls:
                    for at in sleeps:
                        print(f"{path}:{at}: a fixed sleep in a loop that does not poll")
                        failures += 1
            elif word in ("break", "return") and loops:
                loops[-1][0] = True
            elif word == "sleep":
                if loops:
                    loops[-1][1].append(number)
                else:
                    print(f"{path}:{number}: a fixed sleep: {text.strip()}")
                    failures += 1
        if document:
            heredoc = document.group(1)
print(f"{failures} fixed sleep(s)" if failures else "no fixed sleeps")
sys.exit(1 if failures else 0)
PY
