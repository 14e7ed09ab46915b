#!/usr/bin/env python3
"""The layer rule of src/.

  tests/layers/check_includes.py [SRC_DIR]

The folders of src/ are layers (LAYERS, from the bottom). Every source file under src/, whatever its
extension, is read, and the check fails when
  - a file includes a header of a layer above its own (both include forms, `"job/X.h"` and
    `<job/X.h>`, and paths with `..` in them, `"../job/X.h"` or `"imaging/../ui/X.h"`, are
    resolved to the folder they name);
  - a folder that works on values (NO_CONTROLS) includes a control model (forms/);
  - a file below job/ names the program: a forward declaration `struct Program;` or
    `class Program;`, or a `Program&` / `Program*` (the program's state and its handlers live in
    job/ and above, so a lower layer that names it calls back up);
  - two or more folders of one layer include each other in a circle;
  - a folder has no layer.
Every finding is printed as `path:line ...`; the exit status is 1 when there is one.
"""

import os
import re
import sys
from collections import defaultdict

# Layers from the bottom; folders in one entry form one layer.
LAYERS = [
    ["core"],
    ["imaging"],
    ["host", "forms", "dialogs"],
    ["library", "persistence"],
    ["engine", "patterns", "editing", "output"],
    ["job"],
    ["ui"],
]
# Folders whose code works on values and never reads a control.
NO_CONTROLS = {"imaging", "library", "persistence", "engine", "patterns", "editing", "output"}
# The layer at and above which the program (`Program`) may be named.
PROGRAM_FOLDER = "job"

RANK = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]')
FORWARD_PROGRAM = re.compile(r"\b(?:struct|class)\s+Program\s*;")
PROGRAM_USE = re.compile(r"\bProgram\s*(?:const\s*)?[&*]")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
LINE_COMMENT = re.compile(r"//[^\n]*")
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def strip_comments(text):
    """The text with comments and string literals blanked, line breaks kept."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    text = BLOCK_COMMENT.sub(blank, text)
    text = STRING.sub(blank, text)
    return LINE_COMMENT.sub(blank, text)


def included_folder(src, relative_dir, delimiter, path):
    """The folder of src/ that an include names, or None when it is not one of ours.

    A quoted include is looked up beside the including file first, as the compiler does; a path
    that starts with `..` is always taken from there. Otherwise the path is read from src/, the
    include root of the core."""
    candidates = []
    if delimiter == '"':
        beside = os.path.normpath(os.path.join(relative_dir, path))
        if path.startswith("..") or os.path.exists(os.path.join(src, beside)):
            candidates.append(beside)
    candidates.append(os.path.normpath(path))
    for candidate in candidates:
        parts = candidate.replace("\\", "/").split("/")
        if parts[0] == ".." or len(parts) < 2:
            continue
        if parts[0] in RANK:
            return parts[0], candidate
    return None, None


def source_files(src):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            yield os.path.join(root, name)


def find_cycles(edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return result


def check(src):
    findings = []
    # same-layer folder -> folder: the first include that makes the arrow
    arrows = defaultdict(dict)
    for path in source_files(src):
        relative = os.path.relpath(path, src).replace(os.sep, "/")
        folder = relative.split("/")[0]
        if folder not in RANK:
            findings.append(f"{relative}: folder '{folder}' has no layer; add it to {os.path.basename(__file__)}")
            continue
        with open(path, "rb") as handle:
            raw = handle.read()
        if b"\0" in raw:
            continue  # not a source file
        text = raw.decode("utf-8", errors="replace")
        relative_dir = os.path.dirname(relative)
        for number, line in enumerate(text.split("\n"), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target, resolved = included_folder(src, relative_dir, match.group(1), match.group(2))
            if target is None:
                continue
            written = match.group(2)
            shown = written if resolved == written else f"{written} ({resolved})"
            if RANK[target] > RANK[folder]:
                findings.append(f"{relative}:{number} includes {shown}, a layer above {folder}/")
            elif target == "forms" and folder in NO_CONTROLS:
                findings.append(f"{relative}:{number} includes {shown}: {folder}/ works on values, not on controls")
            elif target != folder and RANK[target] == RANK[folder]:
                arrows[folder].setdefault(target, f"{relative}:{number} includes {shown}")
        if RANK[folder] < RANK[PROGRAM_FOLDER]:
            code = strip_comments(text)
            for number, line in enumerate(code.split("\n"), start=1):
                if FORWARD_PROGRAM.search(line):
                    findings.append(f"{relative}:{number} declares Program below {PROGRAM_FOLDER}/")
                elif PROGRAM_USE.search(line):
                    findings.append(f"{relative}:{number} uses Program& below {PROGRAM_FOLDER}/")
    for cycle in find_cycles(arrows):
        findings.append(f"folders {', '.join(f + '/' for f in cycle)} of one layer include each other in a circle:")
        for folder in cycle:
            for target in cycle:
                if target in arrows[folder]:
                    findings.append(f"  {arrows[folder][target]}")
    return findings


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    src = os.path.normpath(src)
    if not os.path.isdir(src):
        print(f"no such folder: {src}")
        return 2
    findings = check(src)
    for finding in findings:
        print(finding)
    if findings:
        print("The layer rule is broken (see docs/architecture.md, Layers).")
        return 1
    print("Every include follows the layer rule.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
