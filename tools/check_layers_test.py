#!/usr/bin/env python3
"""Runs tools/check_layers.py on a small tree of layers and checks that every form of an
include against the layers is caught, and that the allowed ones pass.

Usage: tools/check_layers_test.py. Exits 1 on the first case that goes wrong."""

import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parent / "check_layers.py"

# (file, include line, whether check_layers must refuse it)
CASES = [
    ("src/library/a.cpp", '#include "shell/commands.h"', True),
    ("src/library/a.cpp", "#include <shell/commands.h>", True),
    ("src/library/a.cpp", '#include "../shell/commands.h"', True),
    ("src/library/a.cpp", '#include "../library/../shell/commands.h"', True),
    ("src/library/a.cpp", '#  include "src/shell/commands.h"', True),
    ("src/library/a.cpp", "#include <qwidget.h>", True),
    ("src/library/a.cpp", "#include <QWidget>", True),
    ("src/library/a.cpp", "#include <QtWidgets/qwidget.h>", True),
    ("src/platform/a.cpp", '#include "ui/ui_model.h"', True),
    ("src/library/a.cpp", '#include "platform/ui/ui_model.h"', False),
    ("src/library/a.cpp", '#include "../platform/file_system.h"', False),
    ("src/library/a.cpp", '#include "tables.h"', False),
    ("src/library/a.cpp", "#include <platform/file_system.h>", False),
    ("src/library/a.cpp", "#include <quadmath.h>", False),
    ("src/library/a.cpp", "#include <queue>", False),
    ("src/platform/qt/a.cpp", "#include <qwidget.h>", False),
    ("cli/a.cpp", '#include "shell/commands.h"', False),
    ("cli/a.cpp", "#include <qwidget.h>", True),
    ("src/library/a.cpp", "#include <fstream>", True),
    ("src/library/a.cpp", "#include <sys/stat.h>", True),
    ("src/library/a.cpp", "  std::filesystem::create_directories(folder, ignored);", True),
    ("src/library/a.cpp", '  const char* home = std::getenv("HOME");', True),
    ("src/library/a.cpp", "  std::filesystem::path file = folder / name;", False),
    ("src/library/a.cpp", "  run.system(); // not getenv(", False),
    ("src/platform/a.cpp", "  std::filesystem::create_directories(folder, ignored);", False),
    ("cli/a.cpp", '  const char* home = std::getenv("HOME");', False),
]

# (files with their text, whether check_layers must refuse them): circles between pieces.
CIRCLE_CASES = [
    ({"src/shell/a.cpp": '#include "shell/b.h"', "src/shell/b.cpp": '#include "shell/a.h"'}, True),
    ({"src/shell/a.h": '#include "b.h"', "src/shell/b.cpp": '#include "shell/c.h"',
      "src/shell/c.cpp": '#include "../shell/a.h"'}, True),
    ({"src/shell/a.cpp": '#include "shell/a.h"\n#include "shell/b.h"',
      "src/shell/b.cpp": '#include "shell/b.h"'}, False),
]

HEADERS = ["src/platform/file_system.h", "src/platform/ui/ui_model.h", "src/library/tables.h",
           "src/shell/commands.h"]


def refused(file, line):
    return refused_tree({file: line})


def refused_tree(files):
    with tempfile.TemporaryDirectory() as scratch:
        top = pathlib.Path(scratch)
        (top / "CMakeLists.txt").write_text("set(MARROWTUNE_LAYERS\n  platform library shell)\n")
        for header in HEADERS:
            (top / header).parent.mkdir(parents=True, exist_ok=True)
            (top / header).write_text("#pragma once\n")
        for file, text in files.items():
            (top / file).parent.mkdir(parents=True, exist_ok=True)
            (top / file).write_text(text + "\n")
            header = (top / file).with_suffix(".h")
            if not header.exists():
                header.write_text("#pragma once\n")
        run = subprocess.run([sys.executable, str(CHECK), str(top)], capture_output=True, text=True)
        return run.returncode != 0


def main():
    failures = 0
    for file, line, expected in CASES:
        if refused(file, line) != expected:
            failures += 1
            print(f"{file}: {line}: {'passed' if expected else 'refused'}")
    for files, expected in CIRCLE_CASES:
        if refused_tree(files) != expected:
            failures += 1
            print(f"{sorted(files)}: {'passed' if expected else 'refused'}")
    cases = len(CASES) + len(CIRCLE_CASES)
    print(f"check_layers_test: {cases - failures} of {cases} cases right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
