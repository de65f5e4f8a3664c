#!/usr/bin/env bash
# Sets up the machine, builds Pelvora, creates the demonstration data folder demo-data/ on the
# first run and starts the program on it. Arguments are passed on to the program.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd -P)

bash scripts/build.sh --quiet

cli=$root/build/bin/pelvora-cli
program=$root/build/bin/pelvora
data=$root/demo-data
admin=ADMIN

if [[ ! -x $cli ]]; then
    echo "build/bin/pelvora-cli derlenmedi; derleme çıktısına bakın." >&2
    exit 1
fi

if [[ ! -d $data ]]; then
    password=$(head -c 9 /dev/urandom | base64)
    # A half-made folder would be taken as ready on the next run; this run made it, so it
    # removes it when a step fails.
    trap 'rm -rf "$data"' EXIT
    "$cli" init "$data" --firma DEMO --unvan "Demo Ticaret A.Ş." --kullanici "$admin" \
        --sifre "$password"
    "$cli" demo "$data"
    (
        umask 077
        printf 'Kullanıcı: %s\nŞifre: %s\n' "$admin" "$password" >"$data/GIRIS.txt"
    )
    chmod 600 "$data/GIRIS.txt"
    trap - EXIT
    echo "Gösterim verisi hazır: demo-data/ (kullanıcı: $admin, şifre: $password)."
    echo "Şifre demo-data/GIRIS.txt dosyasında da duruyor."
fi

if [[ -x $program ]]; then
    # The program reads its data folder from Ayarlar/Db_Ayar.ini beside it.
    ini=$root/build/bin/Ayarlar/Db_Ayar.ini
    if ! grep -qs '^Veri Tabani Yol *=' "$ini"; then
        value=$data
        # A comma would split the value into a list; quoted, it stays one path.
        if [[ $value == *[,\;\"\\]* ]]; then
            value=${value//\\/\\\\}
            value=\"${value//\"/\\\"}\"
        fi
        mkdir -p "${ini%/*}"
        printf '[DB_YOL]\nVeri Tabani Yol=%s\n' "$value" >>"$ini"
    fi
    if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
        echo "Pencereleri açacak bir ekran yok (DISPLAY boş); programı bir masaüstü oturumunda çalıştırın." >&2
        exit 1
    fi
    exec "$program" "$@"
fi

"$cli" kartlar "$data"
echo "Program pencereleri henüz hazır değil; şimdilik kartların toplamları yukarıda listelendi."
