#!/usr/bin/env python3
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
"""Fails when a source file includes a header of a layer it must not reach.

Dependencies point one way: app -> subsystems -> company -> platform. A subsystem never
includes app/ or another subsystem, and inside the program's own folders no two units include
each other back. Tests and benchmarks follow the folder they test.

    check-layers.py [ROOT]     checks the tree at ROOT (default: the tree of this script)
    check-layers.py --self-test  shows on small trees that each kind of fault is caught
"""

import os
import re
import sys
import tempfile

PLATFORM = {
    "platform/core": [],
    "platform/db": ["platform/core"],
    "platform/settings": ["platform/core"],
    "platform/shell": ["platform/core", "platform/settings"],
    "platform/text": ["platform/core", "platform/db"],
    "platform/zip": ["platform/core"],
    "platform/mail": ["platform/core"],
    "platform/net": ["platform/core"],
    "platform/report": ["platform/core", "platform/db", "platform/text"],
    "platform/report/designer": ["platform/core", "platform/db", "platform/text", "platform/report"],
    "platform/ui": ["platform/core", "platform/db", "platform/settings", "platform/text"],
}
ALL_PLATFORM = sorted(PLATFORM)
SUBSYSTEMS = ["records", "reports", "mail", "maintenance"]

# Each folder of code, and the folders whose headers its files may include besides its own.
LAYERS = dict(PLATFORM)
LAYERS["forms"] = []
LAYERS["company"] = ALL_PLATFORM + ["forms"]
for name in SUBSYSTEMS:
    LAYERS[name] = ALL_PLATFORM + ["forms", "company"]
LAYERS["app"] = ALL_PLATFORM + ["forms", "company"] + SUBSYSTEMS

# What the tests of a folder reach besides what the folder itself may: the schema script is
# tried on the database layer.
TEST_EXTRA = {"forms": ALL_PLATFORM}

# The program's own folders, where two units that include each other are refused too.
PROGRAM = ["company", "app"] + SUBSYSTEMS

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
SKIPPED = {"build", "build-asan", ".git"}


def layer_of(folder, table):
    """The longest folder of `table` that holds `folder`, or None."""
    best = None
    for name in table:
        if folder == name or folder.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def allowed_for(folder):
    """The folders whose headers a file of `folder` may include, or None for an unknown folder."""
    parts = folder.split("/")
    if parts[0] == "tests" and len(parts) > 1:
        if parts[1] == "support":
            return ["tests/support", "forms", "company"] + ALL_PLATFORM
        tested = layer_of("/".join(parts[1:]), LAYERS)
        if tested is None:
            return None
        reach = [tested] + LAYERS[tested] + TEST_EXTRA.get(tested, [])
        return reach + ["tests/" + f for f in reach] + ["tests/support"]
    if parts[0] == "bench":
        below_app = [f for f in LAYERS if f != "app"]
        return below_app + ["bench", "tests/support"]
    own = layer_of(folder, LAYERS)
    if own is None:
        return None
    return [own] + LAYERS[own]


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def check(root):
    """The faults of the tree at `root`, one line each."""
    faults = []
    unit_includes = {}
    for path in sources(root):
        folder = os.path.dirname(path)
        if not folder:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        includes = [i for i in INCLUDE.findall(text) if "/" in i]
        allowed = allowed_for(folder)
        if allowed is None:
            if includes:
                faults.append(f"{path}: the folder {folder}/ has no place in the layers")
            continue
        for target in includes:
            if not os.path.exists(os.path.join(root, target)):
                continue  # a generated or system header
            target_folder = os.path.dirname(target)
            if layer_of(target_folder, {f: None for f in allowed}) is None:
                faults.append(f"{path}: includes {target}, above or beside its layer")
        unit = os.path.splitext(path)[0]
        if layer_of(folder, {f: None for f in PROGRAM}):
            others = {os.path.splitext(t)[0] for t in includes if os.path.dirname(t) == folder}
            unit_includes.setdefault(unit, set()).update(others - {unit})
    for unit, others in sorted(unit_includes.items()):
        for other in sorted(others):
            if other > unit and unit in unit_includes.get(other, ()):
                faults.append(f"{unit} and {other} include each other")
    return faults


def self_test():
    """Each kind of fault in a small tree is reported, and a sound tree passes."""
    cases = [
        ("sound", {"company/A.h": "", "records/B.cpp": '#include "company/A.h"\n'}, 0),
        ("upward", {"app/M.h": "", "records/B.cpp": '#include "app/M.h"\n'}, 1),
        ("across", {"mail/S.h": "", "records/B.cpp": '#include "mail/S.h"\n'}, 1),
        ("platform up", {"company/A.h": "", "platform/db/D.cpp": '#include "company/A.h"\n'}, 1),
        ("platform across", {"platform/ui/U.h": "",
                             "platform/db/D.cpp": '#include "platform/ui/U.h"\n'}, 1),
        ("cycle", {"records/A.h": '#include "records/B.h"\n',
                   "records/B.cpp": '#include "records/A.h"\n', "records/B.h": ""}, 1),
        ("test reaches above", {"app/M.h": "", "tests/records/t.cpp": '#include "app/M.h"\n'}, 1),
        ("test of app", {"records/B.h": "", "tests/app/t.cpp": '#include "records/B.h"\n'}, 0),
        ("unknown folder", {"company/A.h": "", "misc/X.cpp": '#include "company/A.h"\n'}, 1),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            found = check(root)
            if len(found) != expected:
                print(f"self-test {name}: expected {expected} fault(s), found {found}")
                failed += 1
    print(f"self-test: {len(cases) - failed} of {len(cases)} cases right")
    return 1 if failed else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
