#!/usr/bin/env python3
"""Checks that the engine's units depend on each other without a cycle.

    check_engine_dependencies.py ENGINE_DIR

A unit is a header with its source (engine/discovery.h and .cpp); it depends
on every unit whose header it includes. Prints the units in an order in which
each comes after all it depends on, or the first cycle found, and exits 1 then.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([^"]+)\.h"', re.M)


def units(engine):
    found = {}
    for folder, _, names in os.walk(engine):
        for name in names:
            stem, ending = os.path.splitext(name)
            if ending not in (".h", ".cpp"):
                continue
            unit = os.path.relpath(os.path.join(folder, stem), engine)
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                found.setdefault(unit, set()).update(INCLUDE.findall(f.read()))
    for unit, needs in found.items():
        needs.discard(unit)
    return found


def main():
    graph = units(sys.argv[1])
    order, state = [], {}  # state: 1 while being visited, 2 when done

    def visit(unit, path):
        if state.get(unit) == 2:
            return
        if state.get(unit) == 1:
            cycle = path[path.index(unit):] + [unit]
            sys.exit("cycle: " + " -> ".join(cycle))
        state[unit] = 1
        for need in sorted(graph.get(unit, ())):
            visit(need, path + [unit])
        state[unit] = 2
        order.append(unit)

    for unit in sorted(graph):
        visit(unit, [])
    print("no cycle among %d units; in dependency order:" % len(order))
    print(" ".join(order))


if __name__ == "__main__":
    main()
