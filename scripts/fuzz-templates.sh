#!/usr/bin/env bash
# Fuzzes the report engine's template reader and preparation with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang from Debian). Not part of ./test.sh.
#
#   bash scripts/fuzz-templates.sh [SECONDS]     # default 900
#
# Seeds: every template in the repository (src/reports/templates, tests/fixtures) and the
# inputs of tests/fuzz/templates; tests/fuzz/templates.dict holds the template vocabulary.
# The corpus and any crashing or hanging inputs stay under build-fuzz/. Prints libFuzzer's
# figures; exits non-zero when the engine crashed, hung or was reported by a sanitizer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-900}
out=build-fuzz
mkdir -p "$out"

if ! command -v clang++-14 >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "clang-14 ve libclang-rt-14-dev gerekli: sudo apt-get install clang-14 libclang-rt-14-dev" >&2
    exit 2
fi

qtcore_private=$(pkg-config --variable=includedir Qt6Core)/QtCore/$(pkg-config --modversion Qt6Core)
flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Isrc $(pkg-config --cflags Qt6Core Qt6Gui) -I"$qtcore_private" -I"$qtcore_private/QtCore")
libs=($(pkg-config --libs Qt6Core Qt6Gui))
sources=(src/reports/engine/{Barcode,Expression,FontTable,Formatting,Layout,PreparedReport,Report,Template}.cpp
         src/data/Formats.cpp src/data/ProgramError.cpp tests/fuzz/fuzz_templates.cpp)

binary=$out/fuzz-templates
# Built again only when a source or header of the engine changed since the last build.
if [[ ! -x $binary || -n $(find src/reports/engine src/data/Formats.* src/data/ProgramError.* \
        tests/fuzz/fuzz_templates.cpp -newer "$binary" 2>/dev/null) ]]; then
    clang++-14 "${flags[@]}" "${sources[@]}" "${libs[@]}" -o "$binary"
fi
corpus=$out/corpus-templates
mkdir -p "$corpus" "$out/crashes-templates"
cp src/reports/templates/*.fr3 "$corpus/"
find tests/fixtures -name '*.fr3' -exec cp {} "$corpus/" \;
cp tests/fuzz/templates/* "$corpus/"

# fontconfig keeps its caches until the process ends, inside the library, where the program
# cannot free them; the leak check at exit would count them as a fault.
printf 'leak:libfontconfig\n' >"$out/lsan-templates.supp"
export LSAN_OPTIONS=suppressions=$PWD/$out/lsan-templates.supp

echo "== templates: $seconds s"
status=0
if ! QT_QPA_PLATFORM=offscreen "$binary" "$corpus" -dict=tests/fuzz/templates.dict \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=32768 \
    -artifact_prefix="$out/crashes-templates/" -print_final_stats=1 >"$out/fuzz-templates.log" 2>&1; then
    status=1
    echo "hata bulundu, bkz. $out/fuzz-templates.log"
fi
grep -E "^#[0-9]+.*(DONE|pulse|NEW)|stat::|INFO: seed corpus" "$out/fuzz-templates.log" | tail -8
exit $status
