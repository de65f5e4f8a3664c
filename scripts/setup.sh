#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pelvora need.
# Prints nothing when every package is already installed; otherwise installs only the missing
# ones, without questions (the Firebird server package asks for a password through debconf).
set -euo pipefail

packages=(
    # Build tools
    build-essential cmake ninja-build pkg-config ccache git clang-format
    # Qt 6: widgets, printing, SVG, tests, Qt's own Turkish texts, and the private header of the
    # system locale that carries the program's fixed formats
    qt6-base-dev qt6-base-private-dev qt6-svg-dev libqt6svg6-dev
    qt6-translations-l10n libgl-dev
    # Firebird 3: client library and headers, embedded engine, server, isql and gbak
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils
    # Spreadsheets (.xls, .xlsx) and password hashing
    libfreexl-dev libquazip1-qt6-dev libsodium-dev
    # Headless windows, and independent readers of the PDFs and pictures the tests make
    xvfb xauth poppler-utils imagemagick
    # Check the installed AppStream file and the Debian package
    appstream lintian
    # The fonts reports are laid out with (docs/report-fonts.md)
    fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
)

# Names that count as installed: every fully installed package and every name it provides
# (libqt6svg6-dev, for one, is only provided by qt6-svg-dev).
installed_names() {
    dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\n' 2>/dev/null |
        awk -F'\t' '$1 ~ /^ii/ {
            print $2
            n = split($3, provided, /, */)
            for (i = 1; i <= n; i++) {
                sub(/ .*/, "", provided[i])
                if (provided[i] != "") print provided[i]
            }
        }'
}

missing_packages() {
    comm -23 <(printf '%s\n' "${packages[@]}" | sort -u) <(installed_names | sort -u)
}

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "setup.sh: bu betik Debian 12 içindir (dpkg-query ve apt-get bulunamadı)." >&2
    exit 1
fi

mapfile -t missing < <(missing_packages)
if ((${#missing[@]} == 0)); then
    exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "setup.sh: eksik paketleri kurmak için root ya da sudo gerekli: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "Eksik paketler kuruluyor: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}"

mapfile -t missing < <(missing_packages)
if ((${#missing[@]} > 0)); then
    echo "setup.sh: şu paketler kurulamadı: ${missing[*]}" >&2
    exit 1
fi
