"""The prompter of the program a user runs, without the speech model, in English and Japanese.

Usage: missing_model_card_test.py BUILD_DIR OUTPUT_DIR

The real Oratelle runs under Xvfb with an asset folder that lacks the speech model and a UI
script that opens a script in the prompter and presses Start. The error card must show the
whole folder the two files belong in, with Copy, Open folder and Retry; the status chip must
name the missing model in the UI's language (never the engine's error); Retry shows the card
again; its close button puts it away (the start control shows in its place) and Start brings it
back; Esc leaves and the app exits 0. In a window of 800 x 600 the card stays clear of the bars
and of the reading line, and docked as a strip, where it has room for neither, only the chip
names the problem. The screenshots go to OUTPUT_DIR.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import MODEL_FOLDER, asset_base, element, element_text, fail, program_env  # noqa: E402

BUILD, OUTPUT = (pathlib.Path(p) for p in sys.argv[1:3])
APP_LIMIT_S = 240
LANGUAGES = [
    # name, LANG, the chip's text, the main window's size (None: as the app opens it)
    ("en", "en_US.UTF-8", "Speech model missing", None),
    ("ja", "ja_JP.UTF-8", "音声モデルがありません", None),
    ("ja-800x600", "ja_JP.UTF-8", "音声モデルがありません", (800, 600)),
]


def box(item):
    return (item["x"], item["y"], item["x"] + item["width"], item["y"] + item["height"])


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def run(name, lang, chip_text, size):
    work = pathlib.Path(tempfile.mkdtemp(prefix="missing-model-%s-" % name))
    try:
        base = asset_base(BUILD, work)
        folder = str(base / "assets" / "models" / MODEL_FOLDER)
        card, again, dismissed, back, strip, left = (
            work / f for f in ("card.json", "again.json", "dismissed.json", "back.json", "strip.json", "left.json"))
        shot = OUTPUT / ("prompter-missing-model-%s.png" % name)
        script = work / "ui-script.txt"
        script.write_text("\n".join([
            "# The demo scripts of a fresh data folder; the first opens in the prompter.",
            "waitfor desktop-script-row-1 30000",
            "resize %d %d" % size if size else "# the window as it opens",
            "click desktop-script-row-1",
            "waitenabled desktop-script-start 30000",
            "click desktop-script-start",
            "waitenabled desktop-prompter-start-pause 30000",
            "click desktop-prompter-start-pause",
            "waitfor prompter-error-card 30000",
            "wait 500",
            "dump %s" % card,
            "shot %s" % shot,
            "click prompter-error-retry",
            "wait 2000",
            "dump %s" % again,
            "click prompter-error-dismiss",
            "waitfor prompter-start-voice-follow 30000",
            "dump %s" % dismissed,
            "shot %s" % (OUTPUT / ("prompter-missing-model-%s-dismissed.png" % name)),
            "click desktop-prompter-start-pause",
            "waitfor prompter-error-card 30000",
            "wait 500",
            "dump %s" % back,
            "click desktop-prompter-top-strip",
            "wait 2500",
            "dump %s" % strip,
            "shot %s" % (OUTPUT / ("prompter-missing-model-%s-strip.png" % name)),
            "click desktop-prompter-top-strip",
            "wait 2500",
            "key Esc",
            "wait 2000",
            "dump %s" % left,
        ]) + "\n")
        runtime = work / "runtime"
        runtime.mkdir(mode=0o700)
        env = program_env(**{
            "HOME": str(work / "home"),
            "XDG_RUNTIME_DIR": str(runtime),
            "LANG": lang,
            "LANGUAGE": lang.split(".")[0],
            "QT_QPA_PLATFORM": "xcb",
            "ORATELLE_UI_SCRIPT": str(script),
            "ORATELLE_ASSET_BASE_DIR": str(base),
            # No sound server: the start fails on the model before it looks for a microphone.
            "PULSE_SERVER": "unix:%s" % (runtime / "no-pulse"),
        })
        done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", str(BUILD / "Oratelle")],
                              env=env, capture_output=True, text=True, timeout=APP_LIMIT_S)
        log = done.stdout + done.stderr
        if done.returncode != 0:
            fail("%s: the app exited with %d" % (name, done.returncode), log)
        for dump_file in (card, again, back):
            dump = json.loads(dump_file.read_text())
            path = element(dump, "prompter-error-folder")
            if path is None:
                fail("%s: no error card with the folder (%s)" % (name, dump_file.name), log)
            if path["text"] != folder:
                fail("%s: the folder shown is %r, not %r" % (name, path["text"], folder), log)
            for key in ("prompter-error-copy-folder", "prompter-error-open-folder", "prompter-error-retry"):
                if element(dump, key) is None:
                    fail("%s: no %s on the card" % (name, key), log)
            chip = element(dump, "desktop-prompter-status-chip")
            if chip is None or chip["text"] != chip_text:
                fail("%s: the status chip reads %r, not %r" % (name, chip and chip["text"], chip_text), log)
            view = element(dump, "prompter-script-view")
            card_box = element(dump, "prompter-error-card")
            if view is None or card_box is None:
                fail("%s: no script view or card in the dump" % name, log)
            # The reading band sits in the middle of the view at the start: the card is above it.
            middle = view["y"] + view["height"] * 0.45
            if card_box["y"] + card_box["height"] > middle:
                fail("%s: the card reaches into the reading band (%s)" % (name, card_box), log)
            for bar in ("desktop-prompter-top-opacity", "desktop-prompter-bottom-opacity"):
                shown = element(dump, bar)
                if shown is not None and overlaps(box(shown), box(card_box)):
                    fail("%s: the card lies under %s (%s, %s)" % (name, bar, card_box, shown), log)
        dump = json.loads(dismissed.read_text())
        if element(dump, "prompter-error-card") is not None or element(dump, "prompter-start-voice-follow") is None:
            fail("%s: the close button did not put the card away for the start control" % name, log)
        if element_text(dump, "desktop-prompter-status-chip") != chip_text:
            fail("%s: after the card went the chip reads %r" % (name, element_text(dump, "desktop-prompter-status-chip")),
                 log)
        # Docked as a strip: the chip says it; no card under the bars or over the text.
        dump = json.loads(strip.read_text())
        if element(dump, "prompter-error-card") is not None:
            fail("%s: in the docked strip the card covers the text (%s)" % (name, element(dump, "prompter-error-card")),
                 log)
        if element_text(dump, "desktop-prompter-status-chip") != chip_text:
            fail("%s: in the docked strip the chip reads %r" % (name, element_text(dump, "desktop-prompter-status-chip")),
                 log)
        if element(json.loads(left.read_text()), "prompter-script-view") is not None:
            fail("%s: Esc did not leave the prompter" % name, log)
        print("%s: the card shows %s; the chip reads %r" % (name, folder, chip_text))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not shutil.which("xvfb-run"):
        fail("xvfb-run is missing (scripts/apt-packages.d)")
    OUTPUT.mkdir(parents=True, exist_ok=True)
    for name, lang, chip_text, size in LANGUAGES:
        run(name, lang, chip_text, size)


if __name__ == "__main__":
    main()
