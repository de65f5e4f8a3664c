#!/usr/bin/env bash
# Installs Pelvora and starts the installed pelvora-cli on a new data folder.
#   install.sh prefix BUILD_DIR  cmake --install into a temporary prefix
#   install.sh deb BUILD_DIR     the package built by cpack (test.sh builds it), unpacked with
#                                dpkg -x into a temporary root; exit 77 (skipped) when none was built
set -euo pipefail

mode=$1
build=$2
work=$(mktemp -d "${PELVORA_TEST_TMP:-${TMPDIR:-/tmp}}/pelvora-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

case $mode in
prefix)
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
    share=$prefix/share
    ;;
deb)
    shopt -s nullglob
    packages=("$build"/pelvora_*.deb)
    if ((${#packages[@]} == 0)); then
        echo "SKIP: no package in $build; build it with: (cd $build && cpack -G DEB)"
        exit 77
    fi
    package=$(ls -t "${packages[@]}" | head -1)
    dpkg-deb --field "$package" Depends | grep -q 'firebird3.0-server-core' ||
        fail "the package does not depend on the Firebird engine"
    if dpkg-deb --field "$package" Depends | grep -qi 'charts'; then
        fail "the package depends on Qt Charts"
    fi
    dpkg -x "$package" "$work/root"
    prefix=$work/root/opt/pelvora
    share=$work/root/usr/share
    copyright=$work/root/usr/share/doc/pelvora/copyright
    [[ -f $copyright ]] || fail "no copyright file"
    grep -qx 'License: MPL-2.0' "$copyright" || fail "the copyright file does not name MPL-2.0"
    command -v lintian >/dev/null || fail "lintian is missing (scripts/setup.sh installs it)"
    if ! findings=$(lintian --fail-on error,warning "$package" 2>&1); then
        echo "$findings" >&2
        fail "lintian finds fault with $package"
    fi
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

for file in pelvora pelvora-cli pelvora-xls pelvora.kurulum Ayarlar/Db_Ayar.ini firebird/firebird.conf \
    firebird/firebird.msg Rapor/Kart_Uyari.fr3; do
    [[ -e $prefix/$file ]] || fail "$file is not installed"
done
desktop=$share/applications/org.pelvora.Pelvora.desktop
[[ -f $desktop ]] || fail "no menu entry"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "menu entry without its categories"
if [[ $mode == prefix ]]; then
    grep -qx "Exec=$prefix/pelvora" "$desktop" || fail "menu entry does not start the program"
else
    grep -qx "Exec=/opt/pelvora/pelvora" "$desktop" || fail "menu entry does not start the program"
fi
[[ -f $share/icons/hicolor/scalable/apps/org.pelvora.Pelvora.svg ]] || fail "no icon"
metainfo=$share/metainfo/org.pelvora.Pelvora.metainfo.xml
[[ -f $metainfo ]] || fail "no AppStream file"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli refuses $metainfo"
fi

# No installed program links Qt Charts (GPL-3 only), and every library that a program, or the
# Firebird library shipped beside them, needs directly is named with its licence in
# docs/licences.md.
licences=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs" && pwd)/licences.md
for binary in pelvora pelvora-cli pelvora-xls firebird/intl/libfbintl.so; do
    if ldd "$prefix/$binary" | grep -qi 'libQt6Charts'; then
        fail "$binary links Qt Charts"
    fi
    while read -r soname; do
        grep -qF "\`$soname\`" "$licences" ||
            fail "$binary needs $soname, which docs/licences.md does not name"
    done < <(readelf -d "$prefix/$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
done

# The installed program keeps its user's settings in the user's configuration folder, starting
# from a copy of the installed ones; the installed folder is left as it was.
export XDG_CONFIG_HOME=$work/config
data=$work/veri
"$prefix/pelvora-cli" init "$data" --firma KURULUM --unvan "Kurulum Deneme" --kullanici ADMIN \
    --sifre gizli-1 >/dev/null
[[ -f $data/FIRMA.FDB ]] || fail "the installed pelvora-cli made no data folder"
"$prefix/pelvora-cli" kartlar "$data" --firma KURULUM | grep -q 'Toplam (0 kart)' ||
    fail "the installed pelvora-cli cannot read the new company"
"$prefix/pelvora-cli" yedek "$data" --firma KURULUM --cikti "$work/yedek.fbk" >/dev/null
"$prefix/pelvora-cli" geri-yukle "$data" --dosya "$work/yedek.fbk" --firma IKINCI --unvan "İkinci" \
    >/dev/null
"$prefix/pelvora-cli" kartlar "$data" --firma IKINCI | grep -q 'Toplam (0 kart)' ||
    fail "the restored company does not open"
# The child program that reads .xls workbooks for the import starts from its installed place.
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/../fixtures/import" && pwd)
"$prefix/pelvora-xls" "$fixtures/gnumeric.xls" | head -c 13 | grep -q PELVORA-XLS-1 ||
    fail "the installed pelvora-xls reads no workbook"
[[ -f $XDG_CONFIG_HOME/pelvora/Ayarlar/Db_Ayar.ini ]] ||
    fail "the user's settings folder was not made from the installed one"
echo "PASS: $mode"
