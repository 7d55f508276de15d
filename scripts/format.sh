#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format, or with --check lists the files that differ
# from it and fails. Only tracked .cpp and .h files count; the include checker's fixture trees are its test
# data, whose lines its tests name, and stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!tests/tools/layercheck/')
command -v clang-format >/dev/null || { echo "format: clang-format is not installed (scripts/deps.sh)" >&2; exit 1; }
if [ "${1:-}" = "--check" ]; then
  # Batches of files, as many at once as there are cores; each difference is reported as "FILE:LINE:COL: error:
  # code should be clang-formatted", and a file that cannot be read as "error: ... FILE" (kept whole).
  mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" \
    clang-format --dry-run -Werror 2>&1 >/dev/null |
    sed -n -e 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' -e '/^error: /p' | sort -u)
  if [ ${#differ[@]} -gt 0 ]; then
    echo "format: ${#differ[@]} files differ from .clang-format (run scripts/format.sh):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files match .clang-format"
else
  clang-format -i "${files[@]}"
fi
