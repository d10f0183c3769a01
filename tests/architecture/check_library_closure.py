#!/usr/bin/env python3
"""Checks what the built libraries and the decode worker load, and fails on any of these:

- Qt Widgets is in the load closure of a model library (every library given with --model);
- the decode worker (--worker) loads anything beyond Qt Core (with what Qt Core itself loads) and
  the system's C and C++ runtime libraries: no Qt Gui, Network or D-Bus, no X11.

The closure is what ldd resolves; each library it names is reported with the chain of DT_NEEDED
entries that pulls it in, from the checked file on.
"""
import argparse
import os
import re
import subprocess
import sys

WIDGETS = re.compile(r'^libQt6Widgets\.so')
QT_CORE = re.compile(r'^libQt6Core\.so')
# The C and C++ runtimes (and the sanitizers' runtimes of a sanitized build).
SYSTEM_RUNTIME = re.compile(
    r'^(linux-vdso|linux-gate|ld-linux[^/]*|libc|libm|libdl|libpthread|librt|libresolv|libstdc\+\+|libgcc_s|'
    r'libatomic|libasan|libubsan|libtsan|liblsan)\.so')


def ldd_closure(path):
    """{soname: resolved path} of everything path loads, as ldd resolves it."""
    output = subprocess.run(['ldd', path], check=True, capture_output=True, text=True).stdout
    closure = {}
    for line in output.splitlines():
        line = line.strip()
        match = re.match(r'^(\S+) => (\S+)', line)
        if match:
            closure[match.group(1)] = None if 'not found' in line else match.group(2)
        elif line and not line.startswith('statically linked'):
            name = line.split()[0]
            closure[os.path.basename(name)] = name
    return closure


def needed_of(path):
    """The DT_NEEDED names of one ELF file."""
    output = subprocess.run(['readelf', '-d', '-W', path], check=True, capture_output=True, text=True).stdout
    return re.findall(r'\(NEEDED\)\s+Shared library: \[([^\]]+)\]', output)


def chains(path, closure, needed=needed_of):
    """{soname: [file, ..., soname]}: for each library of the closure, a shortest chain of needed
    entries from path to it."""
    start = os.path.basename(path)
    found = {start: [start]}
    queue = [(start, path)]
    while queue:
        name, file = queue.pop(0)
        for dependency in needed(file):
            if dependency in found:
                continue
            found[dependency] = found[name] + [dependency]
            if closure.get(dependency):
                queue.append((dependency, closure[dependency]))
    return found


def path_text(chain):
    return ' -> '.join(chain)


def unresolved(path, loaded, routes):
    return [f'{os.path.basename(path)} needs {soname}, which is not found: {path_text(routes.get(soname, [soname]))}'
            for soname in sorted(loaded) if loaded[soname] is None]


def check_model(path, closure=ldd_closure, needed=needed_of):
    loaded = closure(path)
    routes = chains(path, loaded, needed)
    return unresolved(path, loaded, routes) + [
        f'{os.path.basename(path)} loads Qt Widgets ({soname}): {path_text(routes.get(soname, [soname]))}'
        for soname in sorted(loaded) if WIDGETS.match(soname)]


def check_worker(path, closure=ldd_closure, needed=needed_of):
    loaded = closure(path)
    allowed = {soname for soname in loaded if SYSTEM_RUNTIME.match(soname) or soname.startswith('liboratelle_')}
    for soname, file in loaded.items():
        if file and QT_CORE.match(soname):
            allowed.add(soname)
            allowed.update(closure(file))
    routes = chains(path, loaded, needed)
    return unresolved(path, loaded, routes) + [
        f'{os.path.basename(path)} loads {soname} (only Qt Core and the C/C++ runtime belong there): '
            f'{path_text(routes.get(soname, [soname]))}'
        for soname in sorted(loaded) if soname not in allowed and loaded[soname] is not None]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--model', nargs='*', default=[], help='model libraries (no Qt Widgets)')
    parser.add_argument('--worker', help='the decode worker (Qt Core and the C/C++ runtime only)')
    arguments = parser.parse_args()
    problems = []
    for library in arguments.model:
        problems += check_model(library)
    if arguments.worker:
        problems += check_worker(arguments.worker)
    for problem in problems:
        print(problem)
    checked = len(arguments.model) + (1 if arguments.worker else 0)
    print(f'{checked} files checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
