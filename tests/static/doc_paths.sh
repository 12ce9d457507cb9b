#!/usr/bin/env bash
# Every repository path the docs name exists: README.md, docs/*.md and
# packaging/README.txt. The rule, kept simple:
#   - a name counts when it stands in backticks or is a link's target, holds
#     only path characters (letters, digits, . _ - / +) and either ends in a
#     source file's extension (.h .cpp .c .sh .cmake .py .md .nsi .nsh .rc .def
#     .png) or contains a "/" and starts with a lower-case letter, as the
#     tree's folders do (CreateWindowExA/W is no path); a leading ./ is
#     dropped; text inside fenced code blocks (commands) is skipped;
#   - it is looked up from the root of the tree; one that is not there passes
#     when some file or folder of the tree ends with "/NAME" (a name given
#     relative to a folder the text names nearby, as `checks/one_check.cpp`);
#   - build products are not looked up: names starting with build/, out/ or
#     dist/, absolute paths, ~/ and names with a "#" anchor (its file is).
# Each missing one is printed as FILE:LINE: NAME; the exit status is 1 if any.
# Usage: doc_paths.sh [BIN_DIR]   (the argument, a tree's bin folder, is unused)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"

docs=(README.md docs/*.md packaging/README.txt)
# The tree's files and folders as "/relative/path|" lines: "/NAME|" then finds
# NAME from the root and as the end of a longer path alike.
tree=$(find . \( -path ./build -o -path ./out -o -path ./dist -o -path ./.git \) -prune -o -print |
  sed 's/^\.//; s/$/|/')

# FILE:LINE:NAME for every name the rule above picks out.
candidates() {
  awk '
    FNR == 1 { fenced = 0 }
    /^[[:space:]]*```/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      while (match(line, /`[^`]+`|\]\([^)]+\)/)) {
        token = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        if (token ~ /^`/) token = substr(token, 2, length(token) - 2)
        else token = substr(token, 3, length(token) - 3)
        sub(/#.*/, "", token)
        if (token !~ /^[A-Za-z0-9._+\/-]+$/) continue
        sub(/^\.\//, "", token)
        if (token !~ /\.(h|cpp|c|sh|cmake|py|md|nsi|nsh|rc|def|png)$/ && token !~ /^[a-z][^\/]*\//) continue
        if (token ~ /^(build|out|dist)\// || token ~ /^\//) continue
        print FILENAME ":" FNR ":" token
      }
    }' "${docs[@]}"
}

missing=0
checked=0
while IFS=: read -r file line name; do
  checked=$((checked + 1))
  grep -qF -- "/${name%/}|" <<<"$tree" && continue
  echo "$file:$line: $name"
  missing=$((missing + 1))
done < <(candidates)

if [ "$missing" -gt 0 ]; then
  echo "FAIL: $missing of the $checked paths the docs name do not exist"
  exit 1
fi
echo "ok: the $checked paths the docs name all exist"
