#!/usr/bin/env python3
"""Checks the includes of src/ and host/ and fails on any of these:

- an area includes a higher one (the order is the line "core < settings < ..." of
  docs/ARCHITECTURE.md), or a folder of src/ is missing from that order;
- a file of src/ includes host/ (host/ is the program on top of every area and may include them all);
- a file outside any ui/ folder includes a file under a ui/ folder, in any area and at any depth
  (model code builds without widgets);
- areas include each other in a cycle, or folders of one area (its root and its subfolders at any
  depth) do.

KNOWN lists faults that are still being taken apart; one that has gone from the tree fails too, so
that its entry is removed with it and the list only shrinks.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]((?:[A-Za-z_]\w*/)+[^/">]+)[">]')
SOURCE_SUFFIXES = ('.h', '.cpp', '.hpp', '.h.in')

# (file, included file) pairs, paths from the repository's root.
KNOWN = set()


def area_order(architecture_doc):
    with open(architecture_doc, encoding='utf-8') as doc:
        for line in doc:
            parts = [part.strip() for part in line.split('<')]
            if len(parts) > 2 and all(re.fullmatch(r'[a-z]+', part) for part in parts):
                return parts
    sys.exit(f'{architecture_doc}: no line with the area order ("core < settings < ...")')


def includes(root, top):
    """Yields (file, line number, text, folder of the file, folder of the included file, included path)
    for every include of a project file under root/top; folders are relative to src/ or to the root
    (host/...)."""
    for directory, _, files in os.walk(os.path.join(root, top)):
        relative = os.path.relpath(directory, os.path.join(root, 'src')) if top == 'src' else \
            os.path.relpath(directory, root)
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, text in enumerate(source, 1):
                    match = INCLUDE.match(text)
                    if match:
                        included = match.group(1)
                        yield os.path.relpath(path, root), number, text.strip(), relative.replace(os.sep, '/'), \
                            included.rsplit('/', 1)[0], included


def is_ui(folder):
    return 'ui' in folder.split('/')


def find_cycle(edges):
    """One cycle in a graph of {node: {targets}} as a list of nodes, or None."""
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


def check(root):
    """The problems found under root, one line each."""
    src = os.path.join(root, 'src')
    order = area_order(os.path.join(root, 'docs', 'ARCHITECTURE.md'))
    rank = {area: index for index, area in enumerate(order)}
    areas = {area for area in os.listdir(src) if os.path.isdir(os.path.join(src, area))}
    problems = [f'src/{area}/ is not in the area order of docs/ARCHITECTURE.md'
                for area in sorted(areas) if area not in rank]
    area_edges = {}
    folder_edges = {}
    seen_known = set()
    for top in ('src', 'host'):
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for path, number, text, folder, target, included in includes(root, top):
            area, target_area = folder.split('/')[0], target.split('/')[0]
            if top == 'host' or target_area not in areas | {'host'}:
                continue  # host/ may include every area; Qt and other libraries are not ours
            where = f'{path}:{number}: '
            if (path, included) in KNOWN:
                seen_known.add((path, included))
                continue
            if target_area == 'host':
                problems.append(where + f'{area} includes the program\'s host/: {text}')
                continue
            if target_area != area:
                area_edges.setdefault(area, set()).add(target_area)
                if area in rank and target_area in rank and rank[target_area] > rank[area]:
                    problems.append(where + f'{area} includes the higher area {target_area}: {text}')
            elif target != folder:
                folder_edges.setdefault(folder, set()).add(target)
            if is_ui(target) and not is_ui(folder):
                problems.append(where + f'{folder} is outside ui/ and includes widget code: {text}')
    cycle = find_cycle(area_edges)
    if cycle:
        problems.append('include cycle between areas: ' + ' -> '.join(cycle))
    for area in sorted(areas):
        cycle = find_cycle({folder: targets for folder, targets in folder_edges.items()
                            if folder.split('/')[0] == area})
        if cycle:
            problems.append(f'include cycle between folders of {area}: ' + ' -> '.join(cycle))
    for path, included in sorted(KNOWN - seen_known):
        problems.append(f'{path}: no longer includes {included}; remove the pair from KNOWN in this check')
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
