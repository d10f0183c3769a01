"""The reading place of a scrolled prompter across a text size change, in the program a user runs.

Usage: text_size_place_test.py BUILD_DIR OUTPUT_DIR

The real Oratelle runs under Xvfb (no speech model, so nothing follows the voice) and a UI script
opens the first script in the prompter, scrolls well down with the Down key, then makes the text
larger (Ctrl+=), smaller (Ctrl+- twice) and opens and leaves the prompter's settings. After each
step the first line the reading area shows must still be the line the reader was at: it holds the
character that started the shown text before the step. The screenshots go to OUTPUT_DIR.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import asset_base, element, element_text, fail, program_env  # noqa: E402

BUILD, OUTPUT = (pathlib.Path(p) for p in sys.argv[1:3])
APP_LIMIT_S = 240
# More characters than the longest line of the demo scripts at these sizes holds.
LINE_CHARS = 90
STEPS = [
    # name, UI-script lines, the font size the step leaves
    ("larger", ["key Ctrl+="], "34"),
    ("smaller", ["key Ctrl+-", "key Ctrl+-"], "30"),
    ("settings", ["click desktop-prompter-settings", "wait 1500", "click settings-screen-back"], "30"),
]


def main():
    if not shutil.which("xvfb-run"):
        fail("xvfb-run is missing (scripts/apt-packages.d)")
    OUTPUT.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="text-size-place-"))
    try:
        base = asset_base(BUILD, work)
        dumps = [work / "scrolled.json"] + [work / ("%s.json" % name) for name, _, _ in STEPS]
        lines = ["wait 1500", "click desktop-script-row-1", "wait 500", "click desktop-script-start", "wait 3000"]
        # Each press glides one step from where the last one ended.
        lines += ["key Down", "wait 150"] * 30 + ["wait 1500", "dump %s" % dumps[0],
                                      "shot %s" % (OUTPUT / "prompter-place-scrolled.png")]
        for (name, step, _), dump in zip(STEPS, dumps[1:]):
            lines += step + ["wait 1500", "dump %s" % dump, "shot %s" % (OUTPUT / ("prompter-place-%s.png" % name))]
        script = work / "ui-script.txt"
        script.write_text("\n".join(lines) + "\n")
        runtime = work / "runtime"
        runtime.mkdir(mode=0o700)
        env = program_env(**{
            "HOME": str(work / "home"),
            "XDG_RUNTIME_DIR": str(runtime),
            "LANG": "en_US.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "ORATELLE_UI_SCRIPT": str(script),
            "ORATELLE_ASSET_BASE_DIR": str(base),
            "PULSE_SERVER": "unix:%s" % (runtime / "no-pulse"),
        })
        done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", str(BUILD / "Oratelle")],
                              env=env, capture_output=True, text=True, timeout=APP_LIMIT_S)
        log = done.stdout + done.stderr
        if done.returncode != 0:
            fail("the app exited with %d" % done.returncode, log)
        shown = []
        for path in dumps:
            dump = json.loads(path.read_text())
            view = element(dump, "prompter-script-view")
            if view is None or "firstShownChar" not in (view.get("value") or {}):
                fail("no script view with its first shown character in %s" % path.name, log)
            shown.append((view["value"]["firstShownChar"], element_text(dump, "desktop-prompter-font-size")))
        if shown[0][0] < 3 * LINE_CHARS:
            fail("the Down key did not scroll the prompter well down (first shown character %d)" % shown[0][0], log)
        for (name, _, size), (before, _), (after, font) in zip(STEPS, shown, shown[1:]):
            if font != size:
                fail("%s: the font size reads %r, not %r" % (name, font, size), log)
            # The line that held the first shown character is still the first one shown.
            if not (after <= before < after + LINE_CHARS):
                fail("%s: the first shown character went from %d to %d" % (name, before, after), log)
        print("first shown character at each step: %s" % [place for place, _ in shown])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
