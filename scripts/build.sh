#!/usr/bin/env bash
# Installs what is missing, then configures and builds Pelvora in build/ of the repository.
# With --quiet the configure step prints nothing. run.sh and test.sh start with it.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

# The compiler cache lives outside the repository, so that fresh clones share it.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/pelvora-ccache}

configure=(cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo)
# A build folder keeps the generator it was made with.
if [[ ! -f build/CMakeCache.txt ]]; then
    if command -v ninja >/dev/null; then
        configure+=(-G Ninja)
    else
        configure+=(-G "Unix Makefiles")
    fi
fi
if [[ ${1:-} == --quiet ]]; then
    "${configure[@]}" >/dev/null
else
    "${configure[@]}"
fi
cmake --build build -j"$(nproc)"
