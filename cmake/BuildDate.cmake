# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Writes the date of this build (UTC, or SOURCE_DATE_EPOCH's for reproducible builds) into
# OUT, touching the file only when the date changed, so that a build recompiles its user once a
# day at most.
string(TIMESTAMP date "%Y-%m-%d" UTC)
set(content "// Generated at build time.\n#define ZOLVO_BUILD_DATE \"${date}\"\n")
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUT}" "${content}")
endif()
