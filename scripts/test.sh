#!/usr/bin/env bash
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Sets everything up, builds, starts a private PostgreSQL server and runs every test, then runs
# them again from a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), so
# that a read of freed memory or undefined behaviour fails the run.
# Extra arguments go to ctest (for example: -R Currency).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOLVO_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
asan=${ZOLVO_ASAN_BUILD_DIR:-$root/build-asan}
ZOLVO_BUILD_DIR="$asan" ZOLVO_SANITIZE=1 "$root/scripts/build.sh"

# shellcheck source=test-server.sh
source "$root/scripts/test-server.sh"
trap zolvo_pg_stop EXIT
trap 'exit 130' INT TERM
zolvo_pg_start

status=0
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@") || status=$?
echo "test: the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
# Leaks are not looked for: Qt keeps some of its own until the process ends.
(cd "$asan" &&
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 900 "$@") || status=$?
exit "$status"
