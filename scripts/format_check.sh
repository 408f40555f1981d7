#!/bin/bash
# The formatting of product code: every line of core/, win/, setup/, viewer/,
# installer/ and uninstaller/ changed since the commit in scripts/format-base
# must be as clang-format (.clang-format) writes it. Lines nobody has touched
# since are left as they are, so the check grows with the changes instead of
# reformatting the whole tree at once. To mend what it reports:
#   git clang-format "$(cat scripts/format-base)"
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT" || exit 1
command -v git-clang-format >/dev/null || { echo "git-clang-format is missing (Debian package clang-format)"; exit 1; }
git rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: nothing to compare with"; exit 1; }
base=$(tr -d ' \n' < scripts/format-base)
git cat-file -e "$base^{commit}" 2>/dev/null || { echo "format base $base is not in this history"; exit 1; }
out=$(git clang-format --diff --extensions c,cpp,h "$base" -- core win setup viewer installer uninstaller 2>&1)
case "$out" in
  "" | *"no modified files to format"* | *"did not modify any files"*)
    echo "formatting: every changed line of product code is formatted"
    exit 0 ;;
esac
echo "$out"
echo "These changed lines are not formatted; mend them with: git clang-format $base"
exit 1
