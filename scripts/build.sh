#!/usr/bin/env bash
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Configures and builds Zolvo 13 into build/ with every core: the targets named as arguments
# (for example Zolvo13, the program alone), or everything, tests and benchmarks too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOLVO_BUILD_DIR:-$root/build}
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# ZOLVO_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize=OFF
[ "${ZOLVO_SANITIZE:-0}" = 1 ] && sanitize=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZOLVO_BUILD_TYPE:-RelWithDebInfo}" \
    -DZOLVO_SANITIZE="$sanitize" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
