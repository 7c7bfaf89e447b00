#!/usr/bin/env bash
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Starts a throw-away PostgreSQL 15 cluster for one test run and prints the environment that the
# tests read (ZOLVO_PG_*). Sourced by test.sh; `zolvo_pg_stop` removes the cluster again.

zolvo_pg_bin() {
    local d
    for d in /usr/lib/postgresql/15/bin "$(pg_config --bindir 2>/dev/null)"; do
        [ -x "$d/initdb" ] && { echo "$d"; return 0; }
    done
    return 1
}

zolvo_pg_start() {
    local bin port pw as=()
    bin=$(zolvo_pg_bin) || { echo "test: PostgreSQL 15 server binaries not found" >&2; return 1; }
    ZOLVO_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zolvo-pg.XXXXXXXX")
    if [ "$(id -u)" -eq 0 ]; then
        # initdb refuses to run as root: the cluster belongs to the unprivileged postgres user.
        id postgres >/dev/null 2>&1 || { echo "test: system user 'postgres' is missing" >&2; return 1; }
        chown postgres: "$ZOLVO_PG_DIR"
        as=(runuser -u postgres --)
    fi
    pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    umask 077
    printf '%s\n' "$pw" >"$ZOLVO_PG_DIR/pwfile"
    [ ${#as[@]} -gt 0 ] && chown postgres: "$ZOLVO_PG_DIR/pwfile"
    "${as[@]}" "$bin/initdb" -D "$ZOLVO_PG_DIR/data" -U zolvo_admin --pwfile="$ZOLVO_PG_DIR/pwfile" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$ZOLVO_PG_DIR/initdb.log" 2>&1 \
        || { cat "$ZOLVO_PG_DIR/initdb.log" >&2; return 1; }
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "${as[@]}" "$bin/pg_ctl" -D "$ZOLVO_PG_DIR/data" -l "$ZOLVO_PG_DIR/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$ZOLVO_PG_DIR \
            -c max_connections=300 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null || { cat "$ZOLVO_PG_DIR/server.log" >&2; return 1; }
    ZOLVO_PG_BIN=$bin
    ZOLVO_PG_AS=("${as[@]}")
    export ZOLVO_PG_HOST=127.0.0.1 ZOLVO_PG_PORT=$port ZOLVO_PG_USER=zolvo_test \
        ZOLVO_PG_PASSWORD=$pw ZOLVO_PG_DATABASE=zolvo_test ZOLVO_PG_REQUIRED=1
    PGPASSWORD=$pw psql -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U zolvo_admin -d postgres \
        -c "CREATE ROLE zolvo_test LOGIN CREATEDB PASSWORD '$pw'" \
        -c "CREATE DATABASE zolvo_test OWNER zolvo_test" >/dev/null
}

zolvo_pg_stop() {
    [ -n "${ZOLVO_PG_DIR:-}" ] || return 0
    if [ -d "$ZOLVO_PG_DIR/data" ]; then
        "${ZOLVO_PG_AS[@]}" "$ZOLVO_PG_BIN/pg_ctl" -D "$ZOLVO_PG_DIR/data" -m immediate -w stop \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$ZOLVO_PG_DIR"
    ZOLVO_PG_DIR=
}
