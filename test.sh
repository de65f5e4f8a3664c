#!/usr/bin/env bash
# Sets up the machine, builds Pelvora and runs every test. A private Firebird server on
# 127.0.0.1 serves the tests of several users; where it cannot start, those tests skip and
# say so. Exits non-zero when any step or any test fails.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd -P)

bash scripts/build.sh
# The Debian package, for the test that installs it (install_deb skips without one).
(cd build && cpack -G DEB >/dev/null)
# A file that is not laid out as .clang-format says fails the run, named, after the tests ran.
format_status=0
bash scripts/check-format.sh || format_status=1

# Tests keep the databases of failed cases under this folder; it is never emptied here.
export PELVORA_TEST_TMP=$root/build/test-tmp
mkdir -p "$PELVORA_TEST_TMP"

fb_dir=$(mktemp -d "${TMPDIR:-/tmp}/pelvora-fb.XXXXXX")
finish() {
    local status=$1
    bash "$root/scripts/fbserver.sh" stop "$fb_dir" || status=1
    # The server's folder holds the databases of server tests; those of a failed run stay.
    if [[ $status -eq 0 || -z $(ls -A "$fb_dir/data" 2>/dev/null) ]]; then
        rm -rf "$fb_dir"
    else
        echo "Sunucu testlerinin veritabanları saklandı: $fb_dir/data"
    fi
    exit "$status"
}
trap 'finish $?' EXIT

if bash scripts/fbserver.sh start "$fb_dir"; then
    set -a
    # shellcheck source=/dev/null
    . "$fb_dir/server.env"
    set +a
else
    echo "Firebird test sunucusu başlatılamadı; sunucu isteyen testler atlanacak."
fi

QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --no-tests=error -j2
if ((format_status != 0)); then
    echo "Testler geçti, ama yukarıdaki dosyaların biçimi .clang-format'a uymuyor." >&2
    exit 1
fi
