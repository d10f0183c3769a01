#!/usr/bin/env python3
"""The area check on small trees: each fault is found, and what is allowed passes."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_area_includes  # noqa: E402

ORDER = 'core < settings < library\n'


def make_tree(root, files):
    os.makedirs(os.path.join(root, 'docs'))
    with open(os.path.join(root, 'docs', 'ARCHITECTURE.md'), 'w', encoding='utf-8') as doc:
        doc.write(ORDER)
    for area in ('core', 'settings', 'library'):
        os.makedirs(os.path.join(root, 'src', area))
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), 'w', encoding='utf-8') as source:
            source.write(''.join(f'#include "{included}"\n' for included in includes))


def problems_of(files, known=frozenset()):
    saved = check_area_includes.KNOWN
    check_area_includes.KNOWN = set(known)
    try:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            return check_area_includes.check(root)
    finally:
        check_area_includes.KNOWN = saved


class AreaCheckTest(unittest.TestCase):
    def test_allowed_includes_pass(self):
        self.assertEqual(problems_of({
            'src/settings/Store.h': ['core/Log.h', '<QString>'],
            'src/library/ui/Screen.h': ['library/documents/Import.h', 'settings/ui/Row.h', 'core/ui/Theme.h'],
            'src/library/documents/Import.h': ['library/Script.h'],
            'src/library/ui/dialogs/Picker.cpp': ['library/ui/Screen.h'],
            'host/Window.cpp': ['library/ui/Screen.h', 'core/ui/Theme.h', 'host/Log.h'],
        }), [])

    def test_each_fault_is_found(self):
        cases = [
            ({'src/settings/Store.h': ['library/Script.h']}, 'settings includes the higher area library'),
            ({'src/library/documents/Picker.h': ['library/ui/Dialog.h']},
             'library/documents is outside ui/ and includes widget code'),
            ({'src/settings/Shortcuts.h': ['core/ui/Binding.h']}, 'settings is outside ui/ and includes widget code'),
            ({'src/core/Log.cpp': ['host/HostLog.h']}, "core includes the program's host/"),
            ({'src/library/a/A.h': ['library/b/B.h'], 'src/library/b/B.h': ['library/A.h'],
              'src/library/A.h': ['library/a/A.h']},
             'include cycle between folders of library: library -> library/a -> library/b -> library'),
            ({'src/extra/Thing.h': []}, 'src/extra/ is not in the area order'),
        ]
        for files, expected in cases:
            with self.subTest(expected=expected):
                problems = problems_of(files)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])

    def test_known_faults_pass_until_they_are_gone(self):
        known = {('src/settings/Shortcuts.h', 'core/ui/Binding.h')}
        self.assertEqual(problems_of({'src/settings/Shortcuts.h': ['core/ui/Binding.h']}, known), [])
        gone = problems_of({'src/settings/Shortcuts.h': ['core/Binding.h']}, known)
        self.assertEqual(len(gone), 1, gone)
        self.assertIn('no longer includes core/ui/Binding.h', gone[0])


if __name__ == '__main__':
    unittest.main()
