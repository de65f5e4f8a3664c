#!/usr/bin/env bash
# Starts or stops a private Firebird 3 server for the tests of several users.
#
#   scripts/fbserver.sh start DIR [PORT]   start it on 127.0.0.1:PORT (a free port by default)
#   scripts/fbserver.sh stop DIR           stop the server started in DIR
#
# Everything the server keeps lives in DIR: its settings (the FIREBIRD root folder), its own
# security database with a random SYSDBA password, its lock files (FIREBIRD_LOCK), and data/,
# the folder where tests create their databases. So it never meets the system's Firebird
# service or another private server. DIR/server.env holds the shell lines the tests read:
# PELVORA_TEST_FB_HOST, PELVORA_TEST_FB_USER, PELVORA_TEST_FB_PASSWORD, PELVORA_TEST_FB_DATA.
# Where the server cannot start, one line says why and the exit status is non-zero.
#
# The server runs without fbguard: the guard takes a lock file in the packaging's run folder,
# which a normal user cannot write and which a running system service already holds.
set -euo pipefail

readonly FBSERVER=/usr/sbin/firebird
readonly SECURITY_SQL=/usr/share/firebird/3.0/security.sql
readonly PLUGINS_CONF=/etc/firebird/3.0/plugins.conf
readonly PORT_FIRST=30500
readonly PORT_LAST=30599
readonly START_SECONDS=15

fail() {
    echo "fbserver: $*" >&2
    exit 1
}

usage() {
    echo "Kullanım: $0 start KLASÖR [PORT] | stop KLASÖR" >&2
    exit 2
}

# True when a socket listens on the TCP port, read from the kernel's tables so that no
# tool beyond bash is needed.
port_listening() {
    local hex table local_address state
    hex=$(printf '%04X' "$1")
    for table in /proc/net/tcp /proc/net/tcp6; do
        [[ -r $table ]] || continue
        while read -r _ local_address _ state _; do
            if [[ $state == 0A && ${local_address##*:} == "$hex" ]]; then
                return 0
            fi
        done <"$table"
    done
    return 1
}

read_pid() {
    local file=$1 pid=""
    if [[ -f $file ]]; then
        read -r pid <"$file" || true
    fi
    echo "$pid"
}

# True when PID is a live Firebird server started for DIR; its environment tells a reused
# pid apart.
server_of_dir() {
    local pid=$1 dir=$2 comm
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    comm=$(cat "/proc/$pid/comm" 2>/dev/null) || return 1
    [[ $comm == firebird ]] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$dir"
}

firebird_lib_dir() {
    local dir
    for dir in /usr/lib/*/firebird/3.0; do
        if [[ -f $dir/firebird.msg ]]; then
            echo "$dir"
            return 0
        fi
    done
    return 1
}

random_password() {
    head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-24
}

# Runs isql-fb with the embedded engine on DIR's settings; the SQL comes on standard input so
# that the password never shows in a process list.
embedded_isql() {
    local dir=$1
    shift
    env -u ISC_USER -u ISC_PASSWORD FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" \
        isql-fb -q -bail -user SYSDBA "$@"
}

wait_until_gone() {
    local pid=$1 seconds=$2 i
    for ((i = 0; i < seconds * 4; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.25
    done
    return 1
}

stop_server() {
    local dir=$1 server
    server=$(read_pid "$dir/server.pid")
    if server_of_dir "$server" "$dir"; then
        kill -TERM "$server" 2>/dev/null || true
        if ! wait_until_gone "$server" 15; then
            kill -KILL "$server" 2>/dev/null || true
            wait_until_gone "$server" 5 || fail "sunucu durdurulamadı (pid $server)."
        fi
    fi
    rm -f "$dir/server.pid" "$dir/server.env"
}

# Writes the settings of a server on PORT into DIR and creates its security database with a
# new SYSDBA password, which it prints.
prepare_dir() {
    local dir=$1 port=$2 lib password file
    lib=$(firebird_lib_dir) || fail "Firebird 3 kurulu değil (scripts/setup.sh çalıştırın)."
    [[ -x $FBSERVER ]] || fail "$FBSERVER bulunamadı (firebird3.0-server kurulu değil)."
    command -v isql-fb >/dev/null || fail "isql-fb bulunamadı (firebird3.0-utils kurulu değil)."
    for file in "$SECURITY_SQL" "$PLUGINS_CONF" "$lib/intl/libfbintl.so" "$lib/intl/fbintl.conf"; do
        [[ -f $file ]] || fail "$file bulunamadı."
    done

    mkdir -p "$dir/intl" "$dir/lock" "$dir/data"
    cat >"$dir/firebird.conf" <<EOF
# Private test server; written by scripts/fbserver.sh.
ServerMode = Super
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
IpcName = pelvora_test_$port
EOF
    : >"$dir/databases.conf"
    # Real copies: the packaging's files are symlinks into /etc, and a linked intl folder does
    # not find its code pages.
    cp -L "$PLUGINS_CONF" "$dir/plugins.conf"
    cp -L "$lib/firebird.msg" "$dir/firebird.msg"
    cp -L "$lib/intl/libfbintl.so" "$lib/intl/fbintl.conf" "$dir/intl/"

    password=$(random_password)
    [[ ${#password} -ge 16 ]] || fail "rastgele şifre üretilemedi."
    rm -f "$dir/security3.fdb"
    if ! printf "create database '%s';\ninput '%s';\n" "$dir/security3.fdb" "$SECURITY_SQL" |
        embedded_isql "$dir" >"$dir/setup.log" 2>&1; then
        fail "güvenlik veritabanı oluşturulamadı: $(grep -m1 -v '^\s*$' "$dir/setup.log" || true)"
    fi
    if ! printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
        embedded_isql "$dir" "$dir/security3.fdb" >>"$dir/setup.log" 2>&1; then
        fail "SYSDBA şifresi yazılamadı: $(grep -m1 -v '^\s*$' "$dir/setup.log" || true)"
    fi
    echo "$password"
}

# The server's log file lies in a fixed folder of the packaging. A server running as root
# would create it owned by root, and the system's service (user firebird) could no longer
# write to it; so it is created the way that service would create it.
prepare_system_log() {
    local log=/var/log/firebird/firebird3.0.log
    if [[ $(id -u) -eq 0 && -d ${log%/*} && ! -e $log ]] && id firebird >/dev/null 2>&1; then
        install -o firebird -g firebird -m 0640 /dev/null "$log" || true
    fi
}

# Starts the server on PORT in a session of its own, so that it outlives this script and
# no terminal signal reaches it; returns non-zero, with the reason on standard error, when it
# does not answer in time.
launch() {
    local dir=$1 port=$2 password=$3 server="" i
    rm -f "$dir/server.pid"
    # The inner shell writes its own pid and then becomes the server, whether setsid forked
    # or not.
    # shellcheck disable=SC2016 # expanded by the inner shell
    (cd "$dir" && exec env -u ISC_USER -u ISC_PASSWORD FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" \
        setsid bash -c 'echo $$ >"$1" && exec "$2"' _ "$dir/server.pid" "$FBSERVER") \
        </dev/null >"$dir/server.log" 2>&1 &
    for ((i = 0; i < START_SECONDS * 4; i++)); do
        sleep 0.25
        server=$(read_pid "$dir/server.pid")
        [[ -n $server ]] || continue
        if ! kill -0 "$server" 2>/dev/null; then
            echo "sunucu başladıktan hemen sonra kapandı (port $port)$(head -n1 "$dir/server.log" | sed 's/^./: &/')" >&2
            return 1
        fi
        if server_of_dir "$server" "$dir" && port_listening "$port"; then
            break
        fi
        server=""
    done
    if [[ -z $server ]]; then
        echo "sunucu ${START_SECONDS} saniyede port $port üzerinde yanıt vermedi." >&2
        stop_server "$dir"
        return 1
    fi

    # A login over the network proves the port, the security database and the password.
    # shellcheck disable=SC2016 # rdb$database is a table name, not a shell variable
    if ! echo 'select 1 from rdb$database;' |
        env -u FIREBIRD -u FIREBIRD_LOCK ISC_USER=SYSDBA ISC_PASSWORD="$password" \
            isql-fb -q -bail "127.0.0.1/$port:$dir/security3.fdb" >"$dir/check.log" 2>&1; then
        echo "sunucuya bağlanılamadı: $(grep -m1 -v '^\s*$' "$dir/check.log" || true)" >&2
        stop_server "$dir"
        return 1
    fi
    return 0
}

start() {
    local dir=$1 wanted_port=${2:-}
    mkdir -p "$dir" || fail "klasör oluşturulamadı: $dir"
    dir=$(cd "$dir" && pwd -P)

    if server_of_dir "$(read_pid "$dir/server.pid")" "$dir" && [[ -f $dir/server.env ]]; then
        echo "Firebird test sunucusu zaten çalışıyor ($dir/server.env)."
        return 0
    fi
    stop_server "$dir"

    local ports=()
    if [[ -n $wanted_port ]]; then
        if ! [[ $wanted_port =~ ^[0-9]+$ ]] || ((10#$wanted_port < 1 || 10#$wanted_port > 65535)); then
            fail "geçersiz port: $wanted_port"
        fi
        wanted_port=$((10#$wanted_port))
        port_listening "$wanted_port" && fail "port $wanted_port kullanımda."
        ports=("$wanted_port")
    else
        # Start at a random place in the range, so that two runs at once rarely pick the same.
        local count=$((PORT_LAST - PORT_FIRST + 1)) offset i port
        offset=$((RANDOM % count))
        for ((i = 0; i < count && ${#ports[@]} < 3; i++)); do
            port=$((PORT_FIRST + (offset + i) % count))
            port_listening "$port" || ports+=("$port")
        done
        ((${#ports[@]} > 0)) || fail "$PORT_FIRST-$PORT_LAST arasında boş port yok."
    fi

    prepare_system_log
    local port password reason=""
    for port in "${ports[@]}"; do
        password=$(prepare_dir "$dir" "$port")
        if reason=$(launch "$dir" "$port" "$password" 2>&1); then
            (
                umask 077
                {
                    printf 'PELVORA_TEST_FB_HOST=%q\n' "127.0.0.1/$port"
                    printf 'PELVORA_TEST_FB_USER=SYSDBA\n'
                    printf 'PELVORA_TEST_FB_PASSWORD=%q\n' "$password"
                    printf 'PELVORA_TEST_FB_DATA=%q\n' "$dir/data"
                } >"$dir/server.env.new"
            )
            mv "$dir/server.env.new" "$dir/server.env"
            echo "Firebird test sunucusu hazır: 127.0.0.1/$port (ayarlar: $dir/server.env)"
            return 0
        fi
    done
    fail "$reason"
}

case "${1:-}" in
    start)
        (($# == 2 || $# == 3)) || usage
        start "$2" "${3:-}"
        ;;
    stop)
        (($# == 2)) || usage
        if [[ -d $2 ]]; then
            stop_server "$(cd "$2" && pwd -P)"
        fi
        ;;
    *)
        usage
        ;;
esac
