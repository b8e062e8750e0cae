#!/usr/bin/env python3
"""Fails on any #include that goes against the layers.

The layers of src/ come from MARROWTUNE_LAYERS in CMakeLists.txt, bottom to top; a file of one
layer includes only its own layer and the layers below it. Within platform/, the base (files,
registry, code page, ...) is below platform/ui/, and platform/qt/ is above both. app/ and cli/
stand above every layer. Qt headers belong to platform/qt/ alone (and to what renders or tests
through it); platform/qt/ is included only by app/, tests/qt/ and the *_qt benchmarks. Above
platform/, no file of src/ includes a host header (<fstream>, <unistd.h>, ...) or calls the host
(std::filesystem operations, getenv, fopen, ...). Every include form counts: "library/tables.h",
<library/tables.h>, "../library/tables.h", "tables.h" beside the file. In the layers named in
CIRCLE_FREE, the includes between pieces (a piece is a .h/.cpp pair) form no circle.

Usage: tools/check_layers.py [repository root]. Prints each wrong include and exits 1 if any.
"""

import os
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's class headers (<QWidget>), module paths (<QtWidgets/...>) and its lower-case file
# headers (<qwidget.h>, <qglobal.h>).
QT_HEADER = re.compile(r'^(Q[A-Za-z]|Qt[A-Za-z]*/|q[a-z0-9_]*\.h$)')
NOT_QT = {"quadmath.h"}
# The host (files, environment, processes) is reached through platform/ alone: above it, these
# headers and calls are refused (std::filesystem::path itself is a plain value and allowed).
HOST_HEADER = re.compile(r'^(fstream|unistd\.h|fcntl\.h|dirent\.h|sys/.*|spawn\.h)$')
HOST_CALL = re.compile(r'(std::filesystem::(?!path\b)[a-z_]+\s*\(|(?<![\w.>])(std::)?'
                       r'(getenv|setenv|fopen|popen|system|opendir)\s*\()')
# Layers whose pieces include each other without a circle: a piece that includes another one
# stands above it.
CIRCLE_FREE = ("shell",)


def read_layers(top):
    text = (top / "CMakeLists.txt").read_text()
    found = re.search(r"set\(MARROWTUNE_LAYERS\s+([^)]*)\)", text)
    if not found:
        sys.exit("check_layers: MARROWTUNE_LAYERS not found in CMakeLists.txt")
    return found.group(1).split()


def place_of(path, layers):
    """The layer a path inside src/ belongs to: 'platform', 'platform/ui', 'platform/qt' or a
    layer name; None for a path outside the layers."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts or parts[0] not in layers:
        return None
    if parts[0] == "platform" and len(parts) > 2 and parts[1] in ("ui", "qt"):
        return "platform/" + parts[1]
    return parts[0]


def ranks(layers):
    order = []
    for layer in layers:
        order.append(layer)
        if layer == "platform":
            order += ["platform/ui"]
    rank = {name: i for i, name in enumerate(order)}
    # platform/qt renders the user-interface model: it sees all of platform/ and nothing else.
    rank["platform/qt"] = rank["platform/ui"] + 0.5
    return rank


def is_qt_header(name):
    return bool(QT_HEADER.match(name)) and pathlib.PurePosixPath(name).name not in NOT_QT


def src_path_of(top, file, kind, name):
    """The path inside src/ that an include names, whatever its form: "library/tables.h",
    <library/tables.h>, "../library/tables.h" or "tables.h" beside the including file; None for
    a header that is not one of src/ (the standard library, Qt, test support)."""
    src = top / "src"
    candidates = [src / name]
    if kind == '"':
        candidates = [file.parent / name, src / name, top / name]
    for candidate in candidates:
        resolved = pathlib.Path(os.path.normpath(candidate))
        if resolved.is_file() and resolved.is_relative_to(src):
            return resolved.relative_to(src).as_posix()
    return None


def check_file(top, file, rel, layers, rank):
    """The wrong includes of one file, as messages."""
    top_folder = rel.parts[0]
    own = place_of(rel.relative_to("src"), layers) if top_folder == "src" else None
    qt_allowed = (own == "platform/qt" or rel.parts[:2] == ("tests", "qt")
                  or (top_folder == "bench" and rel.stem.endswith("_qt")))
    may_use_qt_backend = qt_allowed or top_folder == "app"
    problems = []
    host_allowed = own is not None and own.startswith("platform")
    for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
        code = line.split("//", 1)[0]
        if own is not None and not host_allowed and HOST_CALL.search(code):
            problems.append(f"{rel}:{number}: {line.strip()}: the host is reached only through platform/")
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, name = match.groups()
        where = f"{rel}:{number}: #include {kind}{name}{'>' if kind == '<' else kind}"
        if kind == "<" and own is not None and not host_allowed and HOST_HEADER.match(name):
            problems.append(f"{where}: the host is reached only through platform/")
            continue
        if kind == "<" and is_qt_header(name):
            if not qt_allowed:
                problems.append(f"{where}: Qt is used only in src/platform/qt/")
            continue
        path = src_path_of(top, file, kind, name)
        target = place_of(path, layers) if path is not None else None
        if target is None:
            continue  # the standard library, or test or benchmark support
        if target == "platform/qt" and not may_use_qt_backend:
            problems.append(f"{where}: platform/qt/ is only for app/, tests/qt/ and *_qt benchmarks")
            continue
        if own is None:
            continue  # app/, cli/, tests/, bench/, fuzz/ stand above every layer
        if own == "platform/qt" and target != own and not target.startswith("platform"):
            problems.append(f"{where}: platform/qt/ renders the model and includes only platform/")
        elif own != "platform/qt" and rank[target] > rank[own]:
            problems.append(f"{where}: {own}/ is below {target}/")
    return problems


def piece_includes(top, file):
    """The pieces (paths inside src/ without their suffix) whose headers a file includes."""
    pieces = set()
    for line in file.read_text(errors="replace").splitlines():
        match = INCLUDE.match(line)
        if match:
            path = src_path_of(top, file, *match.groups())
            if path is not None:
                pieces.add(str(pathlib.PurePosixPath(path).with_suffix("")))
    return pieces


def find_circle(graph):
    """One circle of the graph as a list of pieces (the first repeated at the end), or None."""
    done, path = set(), []

    def visit(piece):
        if piece in path:
            return path[path.index(piece):] + [piece]
        if piece in done:
            return None
        path.append(piece)
        for other in sorted(graph.get(piece, ())):
            circle = visit(other)
            if circle:
                return circle
        path.pop()
        done.add(piece)
        return None

    for piece in sorted(graph):
        circle = visit(piece)
        if circle:
            return circle
    return None


def check_circles(top):
    """An include circle in each CIRCLE_FREE layer, as messages."""
    problems = []
    for layer in CIRCLE_FREE:
        graph = {}
        for file in sorted((top / "src" / layer).rglob("*")):
            if file.suffix in (".h", ".cpp") and file.is_file():
                piece = str(pathlib.PurePosixPath(file.relative_to(top / "src")).with_suffix(""))
                graph.setdefault(piece, set()).update(
                    other for other in piece_includes(top, file)
                    if other != piece and other.startswith(layer + "/"))
        circle = find_circle(graph)
        if circle:
            problems.append(f"src/{layer}/: include circle " + " -> ".join(circle))
    return problems


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    top = top.resolve()
    layers = read_layers(top)
    rank = ranks(layers)
    problems = []
    for folder in ("src", "app", "cli", "tests", "bench", "fuzz"):
        for file in sorted((top / folder).rglob("*")):
            if file.suffix in (".h", ".cpp") and file.is_file():
                problems += check_file(top, file, file.relative_to(top), layers, rank)
    problems += check_circles(top)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layers or circles")
        return 1
    print("check_layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
