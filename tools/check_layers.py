#!/usr/bin/env python3
"""Checks that every include under src/ names its folder, that it comes from the file's own folder
or a lower layer (a main.cpp, its executable's wiring, stands above everything), and that no files
include each other in a loop. Usage: check_layers.py SRC_DIR"""
import os
import re
import sys

# Lower numbers are lower layers; a folder may include itself and the layers below its own, not
# another folder of its layer.
LAYERS = {
    "model": 0,
    "challenge": 1,
    "stats": 2, "sound": 2,
    "platform": 3,
    "audio": 4, "bus": 4,
    "controller": 5, "player": 5,
    "backends": 6, "alarmd/store": 6, "alarmd/wakeups": 6,
    "alarmd": 7, "screens": 7,
    "alarmd/desktop": 8, "ui": 8,
    "alarmd/alarms": 9, "alarmd/notifications": 9,
    "albrisa": 10, "albrisactl": 10, "alarmd/wiring": 10,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The layer folder of a path relative to src/, or None for a generated or outside file."""
    parts = path.split("/")[:-1]
    for depth in range(len(parts), 0, -1):
        name = "/".join(parts[:depth])
        if name in LAYERS:
            return name
    return None


def main(src):
    graph = {}
    problems = []
    for directory, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(directory, name), src)
            own = folder_of(path)
            rank = 99 if name == "main.cpp" else LAYERS.get(own, 99)
            with open(os.path.join(src, path), encoding="utf-8") as f:
                includes = INCLUDE.findall(f.read())
            graph[path] = [i for i in includes if os.path.exists(os.path.join(src, i))]
            for included in graph[path]:
                other = folder_of(included)
                if own and other and other != own and LAYERS[other] >= rank:
                    problems.append(f"{path} includes {included} from a layer not below its own")
            for included in includes:
                if "/" not in included and not included.endswith(("_adaptor.h", "_proxy.h")):
                    problems.append(f"{path} includes \"{included}\" without its folder")

    # Loops: a depth-first search that meets a file still on its path.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                loop = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                problems.append("include loop: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
