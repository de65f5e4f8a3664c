#!/usr/bin/env bash
# Checks that every C++ file of the repository reads as .clang-format lays it out. Prints the
# files that differ and exits non-zero when there is one; fix them with
#     git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! command -v clang-format >/dev/null; then
    echo "check-format.sh: clang-format bulunamadı (scripts/setup.sh kurar)." >&2
    exit 1
fi

mapfile -d '' -t files < <(git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h')
# One run over every file; each difference is reported as "<file>:<line>:<column>: error: ...".
status=0
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1 >/dev/null) || status=$?
mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if ((${#differing[@]} > 0)); then
    echo "Biçimi .clang-format'a uymayan dosyalar (clang-format -i ile düzeltin):" >&2
    printf '  %s\n' "${differing[@]}" >&2
    exit 1
fi
if ((status != 0)); then
    echo "check-format.sh: clang-format çalışamadı:" >&2
    echo "$report" >&2
    exit 1
fi
