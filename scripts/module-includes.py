#!/usr/bin/env python3
"""The include graph of the games module (arcade/module).

Reads every `#include "..."` line of the module's sources, resolves it as the
compiler does (the including file's folder, then the module's folders and the
libraries' include folders) and checks that dependencies point one way:
no include cycle between files, and between the module's folders only the
edges of the layering below (element -> window -> render, files, sound ->
layout). Prints the folder edges it found; exits 1 on any violation.

  usage: scripts/module-includes.py [--dot]   (--dot: the file graph for Graphviz)
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
module = root / "arcade" / "module"
rooms = ["element", "window", "render", "files", "sound", "layout"]
# Each folder may include its own headers and those of the folders listed.
allowed = {
    "element": {"window", "render", "files", "sound", "layout"},
    "window": {"render", "files", "sound", "layout"},
    "render": {"layout"},
    "files": set(),
    "sound": set(),
    "layout": set(),
}
search = [module / r for r in rooms] + sorted((root / "arcade").glob("*/include"))
include_line = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def resolve(source, name):
    for folder in [source.parent] + search:
        candidate = folder / name
        if candidate.is_file():
            return candidate.resolve()
    return None


files = sorted(p.resolve() for p in module.rglob("*") if p.suffix in (".h", ".cpp", ".inc"))
edges = {}
problems = []
for f in files:
    targets = []
    for name in include_line.findall(f.read_text(encoding="utf-8")):
        target = resolve(f, name)
        if target is None:
            problems.append(f"{f.relative_to(root)}: cannot resolve \"{name}\"")
        elif module in target.parents:
            targets.append(target)
    edges[f] = targets


def room(path):
    rel = path.relative_to(module).parts
    return rel[0] if len(rel) > 1 else "."


room_edges = set()
for f, targets in edges.items():
    for t in targets:
        a, b = room(f), room(t)
        if a != b:
            room_edges.add((a, b))
            if b not in allowed.get(a, set()):
                problems.append(f"{f.relative_to(root)} includes {t.relative_to(root)}: {a}/ may not depend on {b}/")

# File cycles: depth-first search with colours.
state = {}
stack = []


def visit(f):
    state[f] = "open"
    stack.append(f)
    for t in edges.get(f, []):
        if state.get(t) == "open":
            cycle = stack[stack.index(t):] + [t]
            problems.append("include cycle: " + " -> ".join(str(p.relative_to(module)) for p in cycle))
        elif t not in state:
            visit(t)
    stack.pop()
    state[f] = "done"


for f in files:
    if f not in state:
        visit(f)

if "--dot" in sys.argv[1:]:
    print("digraph module {")
    for f, targets in edges.items():
        for t in targets:
            print(f'  "{f.relative_to(module)}" -> "{t.relative_to(module)}";')
    print("}")
else:
    print(f"{len(files)} files, {sum(len(t) for t in edges.values())} includes inside arcade/module")
    for a, b in sorted(room_edges):
        print(f"  {a}/ -> {b}/")
for p in problems:
    print("PROBLEM " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
