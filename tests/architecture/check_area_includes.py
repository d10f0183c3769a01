#!/usr/bin/env python3
"""Fails when a source under src/ includes a higher area, or when areas include each other in a cycle.

The area order is read from docs/ARCHITECTURE.md (the line "core < settings < ..."): an area may
include itself and the areas before it only. A folder of src/ missing from that order fails too.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z_]\w*)/')


def area_order(architecture_doc):
    with open(architecture_doc, encoding='utf-8') as doc:
        for line in doc:
            parts = [part.strip() for part in line.split('<')]
            if len(parts) > 2 and all(re.fullmatch(r'[a-z]+', part) for part in parts):
                return parts
    sys.exit(f'{architecture_doc}: no line with the area order ("core < settings < ...")')


def area_includes(src):
    """Yields (area, included area, file, line number, text) for includes between areas."""
    for directory, _, files in os.walk(src):
        relative = os.path.relpath(directory, src)
        if relative == '.':
            continue
        area = relative.split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp', '.hpp', '.h.in')):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, text in enumerate(source, 1):
                    match = INCLUDE.match(text)
                    if match and match.group(1) != area and os.path.isdir(os.path.join(src, match.group(1))):
                        yield area, match.group(1), path, number, text.strip()


def find_cycle(edges):
    """One cycle in the area graph as a list of areas, or None."""
    state = {}

    def visit(node, path):
        state[node] = 'open'
        path.append(node)
        for target in sorted(edges.get(node, ())):
            if state.get(target) == 'open':
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target, path)
                if found:
                    return found
        path.pop()
        state[node] = 'done'
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    src = os.path.join(root, 'src')
    order = area_order(os.path.join(root, 'docs', 'ARCHITECTURE.md'))
    rank = {area: index for index, area in enumerate(order)}
    problems = []
    for area in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, area)) and area not in rank:
            problems.append(f'src/{area}/ is not in the area order of docs/ARCHITECTURE.md')
    edges = {}
    for area, target, path, number, text in area_includes(src):
        edges.setdefault(area, set()).add(target)
        if area in rank and target in rank and rank[target] > rank[area]:
            problems.append(f'{os.path.relpath(path, root)}:{number}: {area} includes the higher area {target}: {text}')
    cycle = find_cycle(edges)
    if cycle:
        problems.append('include cycle between areas: ' + ' -> '.join(cycle))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
