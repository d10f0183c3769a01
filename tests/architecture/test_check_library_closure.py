#!/usr/bin/env python3
"""The load-closure check on small made-up trees of libraries: each fault is found and named with
the chain that pulls it in, and what is allowed passes."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_library_closure  # noqa: E402

# Each file's DT_NEEDED entries; a library's file is /lib/<its name>.
NEEDED = {
    'liboratelle_core.so': ['libQt6Core.so.6', 'libstdc++.so.6', 'libc.so.6'],
    'liboratelle_net.so': ['liboratelle_core.so', 'libQt6Network.so.6'],
    'liboratelle_view.so': ['liboratelle_core.so', 'libQt6Widgets.so.6'],
    'liboratelle_screen.so': ['liboratelle_net.so', 'liboratelle_view.so'],
    'oratelle-decode-worker': ['liboratelle_core.so', 'libm.so.6', 'libgcc_s.so.1'],
    'worker-with-network': ['liboratelle_net.so'],
    'libQt6Core.so.6': ['libicuuc.so.72', 'libc.so.6'],
    'libicuuc.so.72': ['libicudata.so.72'],
    'libQt6Network.so.6': ['libQt6Core.so.6', 'libgssapi_krb5.so.2'],
    'libQt6Widgets.so.6': ['libQt6Gui.so.6'],
    'libQt6Gui.so.6': ['libQt6Core.so.6', 'libX11.so.6'],
}


def needed(path):
    return NEEDED.get(os.path.basename(path), [])


def closure(path):
    """Every library path loads, found by the made-up needed entries (as ldd would)."""
    found = {}
    queue = list(needed(path))
    while queue:
        name = queue.pop(0)
        if name not in found:
            found[name] = None if name == 'libmissing.so' else '/lib/' + name
            queue += needed(name)
    return found


class LibraryClosureCheckTest(unittest.TestCase):
    def test_allowed_closures_pass(self):
        for name in ('liboratelle_core.so', 'liboratelle_net.so'):
            with self.subTest(model=name):
                self.assertEqual(check_library_closure.check_model('/build/' + name, closure, needed), [])
        self.assertEqual(
            check_library_closure.check_worker('/build/oratelle-decode-worker', closure, needed), [])

    def test_widgets_in_a_model_library_are_named_with_their_path(self):
        cases = [
            ('liboratelle_view.so', 'liboratelle_view.so loads Qt Widgets (libQt6Widgets.so.6): '
                                    'liboratelle_view.so -> libQt6Widgets.so.6'),
            ('liboratelle_screen.so', 'liboratelle_screen.so loads Qt Widgets (libQt6Widgets.so.6): '
                                      'liboratelle_screen.so -> liboratelle_view.so -> libQt6Widgets.so.6'),
        ]
        for name, expected in cases:
            with self.subTest(model=name):
                self.assertEqual(check_library_closure.check_model('/build/' + name, closure, needed), [expected])

    def test_worker_loading_more_than_qt_core_is_named_with_the_path(self):
        problems = check_library_closure.check_worker('/build/worker-with-network', closure, needed)
        self.assertEqual(problems, [
            'worker-with-network loads libQt6Network.so.6 (only Qt Core and the C/C++ runtime belong there): '
            'worker-with-network -> liboratelle_net.so -> libQt6Network.so.6',
            'worker-with-network loads libgssapi_krb5.so.2 (only Qt Core and the C/C++ runtime belong there): '
            'worker-with-network -> liboratelle_net.so -> libQt6Network.so.6 -> libgssapi_krb5.so.2',
        ])

    def test_a_library_that_is_not_found_fails(self):
        NEEDED['liboratelle_broken.so'] = ['liboratelle_core.so', 'libmissing.so']
        try:
            problems = check_library_closure.check_model('/build/liboratelle_broken.so', closure, needed)
        finally:
            del NEEDED['liboratelle_broken.so']
        self.assertEqual(problems, ['liboratelle_broken.so needs libmissing.so, which is not found: '
                                    'liboratelle_broken.so -> libmissing.so'])


if __name__ == '__main__':
    unittest.main()
