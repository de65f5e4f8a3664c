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

for built in "$cli" "$program"; do
    if [[ ! -x $built ]]; then
        echo "${built#"$root"/} derlenmedi; derleme çıktısına bakın." >&2
        exit 1
    fi
done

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
    echo "Gösterim verisi hazır: demo-data/ (firma kodu: DEMO, kullanıcı: $admin, şifre: $password)."
    echo "Şifre demo-data/GIRIS.txt dosyasında da duruyor."
fi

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

echo "Giriş bilgileri: demo-data/GIRIS.txt (firma kodu: DEMO)."
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} && ${QT_QPA_PLATFORM:-} != offscreen ]]; then
    echo "Pencereleri açacak bir ekran yok (DISPLAY boş): programı bir masaüstü oturumunda" >&2
    echo "./run.sh ile çalıştırın." >&2
    if command -v xvfb-run >/dev/null; then
        echo "Şimdilik sanal bir ekranda (xvfb-run) başlatılıyor; Ctrl+C ile kapanır." >&2
        exec xvfb-run -a -s "-screen 0 1366x768x24" "$program" "$@"
    fi
    exit 1
fi
exec "$program" "$@"
