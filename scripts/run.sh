#!/usr/bin/env bash
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Sets everything up, builds the program alone (the test command builds the tests) and starts
# Zolvo 13 on the embedded database.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" Zolvo13
exec "${ZOLVO_BUILD_DIR:-$root/build}/Zolvo13" "$@"
