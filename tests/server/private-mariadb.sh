#!/bin/sh
# A private MariaDB server for the server tests and the benchmark: a data folder of its own (in
# /dev/shm when there is one, so that table creation does not wait on the disk), the server on the
# Unix socket DIR/sock, no TCP port, no system service, nothing read from /etc.
#   private-mariadb.sh start DIR [PID]
#                                   makes the data folder and starts the server (waits until it answers);
#                                   with PID, the server is also stopped once that process has gone
#   private-mariadb.sh stop DIR     stops the server and removes DIR
set -u
action=${1:?start or stop}
dir=${2:?folder}
me=$(id -un)
case "$action" in
start)
    rm -rf "$dir"
    mkdir -p "$dir" || exit 1
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        data=$(mktemp -d /dev/shm/quorvel-mariadb.XXXXXX) || exit 1
    else
        data="$dir/data"
    fi
    echo "$data" >"$dir/datadir"
    if ! mariadb-install-db --no-defaults --datadir="$data" --auth-root-authentication-method=normal \
        --user="$me" --skip-test-db --lower-case-table-names=1 >"$dir/install.log" 2>&1; then
        cat "$dir/install.log" >&2
        exit 1
    fi
    mariadbd --no-defaults --datadir="$data" --socket="$dir/sock" --skip-networking \
        --pid-file="$dir/pid" --user="$me" --lower-case-table-names=1 --log-error="$dir/error.log" \
        --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
        --max-connections=200 </dev/null >/dev/null 2>&1 &
    i=0
    while [ $i -lt 300 ]; do
        if mariadb-admin --no-defaults --socket="$dir/sock" -uroot ping >/dev/null 2>&1; then
            if [ -n "${3:-}" ]; then
                # A watcher: a test process that ends without stopping its server leaves none behind.
                (
                    while kill -0 "$3" 2>/dev/null; do sleep 1; done
                    /bin/sh "$0" stop "$dir"
                ) </dev/null >/dev/null 2>&1 &
            fi
            exit 0
        fi
        i=$((i + 1))
        sleep 0.1
    done
    echo "the private MariaDB did not start; its log:" >&2
    cat "$dir/error.log" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/pid" ]; then
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do
            i=$((i + 1))
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
    fi
    if [ -f "$dir/datadir" ]; then
        data=$(cat "$dir/datadir")
        case "$data" in
        /dev/shm/quorvel-mariadb.*) rm -rf "$data" ;;
        esac
    fi
    rm -rf "$dir"
    exit 0
    ;;
esac
echo "usage: private-mariadb.sh start|stop DIR" >&2
exit 2
