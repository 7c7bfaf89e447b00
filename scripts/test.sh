#!/usr/bin/env bash
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Sets everything up, builds, starts a private PostgreSQL server and runs every test.
# Extra arguments go to ctest (for example: -R Currency).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOLVO_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# shellcheck source=test-server.sh
source "$root/scripts/test-server.sh"
trap zolvo_pg_stop EXIT
trap 'exit 130' INT TERM
zolvo_pg_start

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
