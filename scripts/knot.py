#!/usr/bin/env python3
"""The play's knot: the strongly connected groups of the objects of field/, event/ and menu/ in a build tree,
from the symbols each object defines and needs (nm), the largest first. An object needs another when it names
a symbol the other defines; a group is strongly connected when each of its objects needs every other one,
directly or through others of the group.

    scripts/knot.py [BUILD]      (default build/release; build it first)
"""
import glob
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
objects = sorted(o for o in glob.glob(f"{build}/CMakeFiles/vyk_*.dir/**/*.o", recursive=True)
                 if any(f".dir/{room}/" in o for room in ("field", "event", "menu")))
defined, needed = {}, {}
for o in objects:
    needed[o] = set()
    # POSIX format, names mangled (no spaces): NAME TYPE [VALUE SIZE]
    for line in subprocess.run(["nm", "--format=posix", o], capture_output=True, text=True).stdout.splitlines():
        words = line.split()
        if len(words) < 2:
            continue
        name, kind = words[0], words[1]
        if kind == "U":
            needed[o].add(name)
        elif kind in "TDBRVWu":
            defined.setdefault(name, o)
edges = {o: sorted({defined[s] for s in needed[o] if s in defined and defined[s] != o}) for o in objects}

# Tarjan's strongly connected components, without recursion.
index, low, stack, on_stack, groups, counter = {}, {}, [], set(), [], 0
for root in objects:
    if root in index:
        continue
    work = [(root, 0)]
    while work:
        v, i = work.pop()
        if i == 0:
            index[v] = low[v] = counter
            counter += 1
            stack.append(v)
            on_stack.add(v)
        if i < len(edges[v]):
            work.append((v, i + 1))
            w = edges[v][i]
            if w not in index:
                work.append((w, 0))
            elif w in on_stack:
                low[v] = min(low[v], index[w])
            continue
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(group)
        if work:
            parent = work[-1][0]
            low[parent] = min(low[parent], low[v])

def short(o):
    return o.split(".dir/", 1)[1].removesuffix(".o")

largest = max((len(g) for g in groups), default=0)
print(f"{len(objects)} objects of the play; the largest strongly connected group holds {largest}")
for g in sorted(groups, key=len, reverse=True):
    if len(g) > 1:
        print(f"{len(g)}: " + " ".join(sorted(map(short, g))))
