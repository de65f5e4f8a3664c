#!/usr/bin/env bash
# Fuzzes the spreadsheet readers of the spending import with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer (clang from Debian): the .xlsx and CSV readers, and the reading
# of the answer of pelvora-xls, the child program in which freexl reads .xls workbooks (freexl
# itself can read outside its buffers on a damaged workbook; the child keeps that out of the
# program). Not part of ./test.sh.
#
#   bash scripts/fuzz-import.sh [SECONDS]     # each reader SECONDS long (default 600)
#
# The seeds are the statements in tests/fixtures/import; corpora and any crashing inputs stay
# under build-fuzz/. Prints libFuzzer's last line for each reader; exits non-zero when a reader
# crashed, hung or was reported by a sanitizer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-600}
out=build-fuzz
mkdir -p "$out"

flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Isrc $(pkg-config --cflags Qt6Core freexl) -I/usr/include/QuaZip-Qt6-1.4/quazip)
libs=($(pkg-config --libs Qt6Core freexl) -lquazip1-qt6)
sources=(src/ledger/Spreadsheet.cpp src/ledger/SpreadsheetXls.cpp src/ledger/SpreadsheetXlsx.cpp
         src/data/ProgramError.cpp tests/fuzz/fuzz_spreadsheet.cpp)

status=0
for kind in xls xlsx csv; do
    binary=$out/fuzz-$kind
    clang++ "${flags[@]}" -DSPREADSHEET_KIND="\"$kind\"" "${sources[@]}" "${libs[@]}" -o "$binary"
    corpus=$out/corpus-$kind
    mkdir -p "$corpus" "$out/crashes-$kind"
    case $kind in
        xls)
            # The seed is the child program's answer for the .xls fixture.
            clang++ -std=c++20 -O1 -fPIC -Isrc $(pkg-config --cflags Qt6Core freexl) \
                -I/usr/include/QuaZip-Qt6-1.4/quazip src/ledger/xls_reader_main.cpp \
                src/ledger/Spreadsheet.cpp src/ledger/SpreadsheetXls.cpp src/ledger/SpreadsheetXlsx.cpp \
                src/data/ProgramError.cpp "${libs[@]}" -o "$out/pelvora-xls"
            "$out/pelvora-xls" tests/fixtures/import/gnumeric.xls >"$corpus/gnumeric.answer"
            ;;
        xlsx) cp tests/fixtures/import/gnumeric.xlsx "$corpus/" ;;
        csv) cp tests/fixtures/import/statement.csv "$corpus/" ;;
    esac
    echo "== $kind: $seconds s"
    if ! "$binary" "$corpus" -detect_leaks=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -artifact_prefix="$out/crashes-$kind/" -print_final_stats=1 \
        >"$out/fuzz-$kind.log" 2>&1; then
        status=1
        echo "$kind: hata bulundu, bkz. $out/fuzz-$kind.log"
    fi
    grep -E "^#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units" "$out/fuzz-$kind.log" | tail -2
done
exit $status
