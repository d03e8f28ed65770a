#!/usr/bin/env bash
# The checks the repository configures, run as they are committed: clang-format (.clang-format) over
# every tracked C++ file, then clang-tidy (.clang-tidy) over the sources of library/, program/ and
# setup/, from the compile database of the build folder (configured here; the sources include no
# generated file, so nothing needs to be built first). A drifted file or any finding fails.
# Usage: tools/checks.sh [build-folder], the folder being build by default.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
build=${1:-build}
jobs=$(nproc)

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! clang-format-14 --dry-run --Werror "${sources[@]}" 2>"$log"; then
  echo "clang-format-14: these files differ from .clang-format (count of places):"
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$log" | sort | uniq -c
  echo "Format them with: clang-format-14 -i FILE..."
  exit 1
fi
echo "clang-format-14: ${#sources[@]} files as .clang-format lays them out"

cmake -S . -B "$build" >/dev/null
mapfile -t units < <(python3 -c '
import json, sys
root = sys.argv[1] + "/"
for f in sorted({e["file"] for e in json.load(open(sys.argv[2]))}):
    if f.startswith(root) and f[len(root):].split("/")[0] in ("library", "program", "setup"):
        print(f)' "$root" "$build/compile_commands.json")

# Findings in our own headers count, in the system's, Qt's and generated ones not. The build's
# -Werror is left to the compiler: clang's warnings are not GCC's.
header_filter="^$(printf %s "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')/(library|program|setup)/"
tidy_one() {
  local out
  if ! out=$(clang-tidy-14 -p "$1" --quiet --warnings-as-errors='*' --header-filter="$2" \
    --extra-arg=-Wno-error "$3" 2>&1); then
    printf '%s\n' "$out" | grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings'
    return 1
  fi
}
export -f tidy_one
if ! printf '%s\0' "${units[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'tidy_one "$@"' _ "$build" "$header_filter"; then
  echo "clang-tidy-14: findings above (fix them, or mark a false positive with NOLINT(check) and why)"
  exit 1
fi
echo "clang-tidy-14: ${#units[@]} files without a finding"
