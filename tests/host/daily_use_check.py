#!/usr/bin/env python3
"""What a daily user meets in the library, the editor and the settings, in the real program.

Runs the program on a virtual X server with UI scripts (each start in a home of its own) and checks
the dumps and the screenshots: no row highlighted at start and the card on the newest script; a
search that hides the selected script leaving the card on it; a row's menu opened by Shift+F10 and
by the Menu key; the card's reading time and a long title cut at four lines beside a filled Start; the Delete Script
question starting on Cancel with its focus ring, Space cancelling; Import File over typed text
asking first and Ctrl+Z taking the import back; the editor at 1100x760 with Save on screen and its title after a save;
settings opened again at Account, at the top; the About section's version and notices; Ctrl+N
over the prompter's settings screen opening nothing; a clicker's Page Down bound in the shortcut
settings starting the prompter and pausing it again (with the tiny test model as the speech model
and a virtual microphone); --open-output=external on one screen saying so; a first start on
LANG=C.UTF-8 in English; the Japanese UI's date; --help and --version. Screenshots (English and Japanese) go to SCREENSHOTS.

Usage: daily_use_check.py ORATELLE SCREENSHOTS SPEECH_TEST_DATA_DIR
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import (asset_base, element, elements_starting, home_env, png_pixel, start_virtual_microphone,  # noqa: E402
                           start_xvfb, stop_process, write_settings)

RUN_LIMIT_S = 120
LIGHT_ROW_HIGHLIGHT = (0xE7, 0xEB, 0xF2)
ACCENT = (0x2C, 0x6B, 0xED)
LONG_TITLE = " ".join(["Quarterly all-hands review of the product roadmap and the hiring plan"] * 5)


def is_listening_red(colour):
    """The prompter's listening red (#FF5252) rather than the idle white-on-dark grey."""
    red, green, blue = colour
    return red > 180 and red - green > 80 and red - blue > 80


class Display:
    """Xvfb with one screen, no window manager."""

    def __init__(self, folder):
        self.server, self.display = start_xvfb(folder, [(1440, 900)])

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)


def program_env(display, home, **extra):
    os.makedirs(os.path.join(home, "runtime"), mode=0o700, exist_ok=True)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("LC_", "LANG", "WAYLAND"))}
    env.update(home_env(home), DISPLAY=display)
    env.update(extra)
    return env


def run_script(oratelle, env, folder, name, lines, args=()):
    """Runs the lines as a UI script (the program started with ARGS); returns (exit code, output)."""
    script = os.path.join(folder, f"{name}.txt")
    with open(script, "w") as out:
        out.write("\n".join(lines) + "\n")
    env = dict(env, ORATELLE_UI_SCRIPT=script)
    try:
        done = subprocess.run([oratelle, *args], env=env, capture_output=True, text=True, timeout=RUN_LIMIT_S)
    except subprocess.TimeoutExpired:
        return "timeout", ""
    return done.returncode, done.stdout + done.stderr


def load(path):
    with open(path) as file:
        return json.load(file)


def highlighted_rows(dump, shot):
    """The keys of the library rows drawn in the selected rows' highlight."""
    found = []
    for row in elements_starting(dump, "desktop-script-row-"):
        if row["key"].startswith("desktop-script-row-menu"):
            continue
        colour = png_pixel(shot, row["x"] + 10, row["y"] + row["height"] // 2)
        if all(abs(a - b) <= 3 for a, b in zip(colour, LIGHT_ROW_HIGHLIGHT)):
            found.append(row["key"])
    return found


def stored_settings(home):
    with open(os.path.join(home, ".config", "oratelle", "preferences.json")) as file:
        return json.loads(json.load(file).get("app_settings", "{}"))


def check_library_editor_settings(oratelle, display, work, shots, failures):
    """English, first start on a C locale: home, search, editor, settings, About."""
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    env = program_env(display, home, LANG="C.UTF-8")
    step = lambda name: os.path.join(folder, name)
    code, output = run_script(oratelle, env, folder, "library", [
        "resize 1100 760", "wait 400",
        f"shot {shots}/home-en.png", f"dump {step('home.json')}",
        # The newest script (2) selected, then a search that hides it: the card stays on it.
        "click desktop-script-row-2", "wait 200",
        "click desktop-script-search", "type 演示", "wait 400",
        f"shot {step('search.png')}", f"dump {step('search.json')}",
        "click desktop-script-search", "key Ctrl+A", "key Backspace", "wait 200",
        # A row's menu from the keyboard: Shift+F10 and the Menu key, then Down to Edit and Return.
        "click desktop-script-row-1", "key Shift+F10", "wait 300", "key Down", "key Down", "key Return", "wait 500",
        f"dump {step('shift-f10-edit.json')}", "click desktop-editor-back", "wait 300",
        "click desktop-script-row-2", "key Menu", "wait 300", "key Down", "key Down", "key Return", "wait 500",
        f"dump {step('menu-key-edit.json')}", "click desktop-editor-back", "wait 300",
        "click desktop-script-new", "wait 500",
        "click desktop-editor-title", "type Tuesday talk",
        "click desktop-editor-content", "type Good morning, everyone.",
        "key Ctrl+S", "wait 400",
        f"shot {shots}/editor-en-1100x760.png", f"dump {step('editor.json')}",
        "click desktop-editor-back", "wait 400", f"shot {step('after-save.png')}", f"dump {step('after-save.json')}",
        # A title of many lines: the card shows four, the last cut with an ellipsis.
        "click desktop-script-edit", "wait 500", "click desktop-editor-title", "key Ctrl+A", f"type {LONG_TITLE}",
        "click desktop-editor-save", "wait 500",
        f"shot {shots}/home-long-title-en.png", f"dump {step('long-title.json')}",
        # Settings left at Cloud Sync open again at Account, at the top.
        "key Ctrl+,", "wait 300", "click desktop-settings-nav-sync", "wait 700",
        f"dump {step('settings-sync.json')}",
        "click desktop-settings-back", "wait 200", "key Ctrl+,", "wait 400", f"dump {step('settings-again.json')}",
        "click desktop-settings-nav-about", "wait 700", f"shot {shots}/about-en.png", f"dump {step('about.json')}",
        "click menu-about", "wait 300", f"shot {shots}/about-dialog-en.png", f"dump {step('about-dialog.json')}",
        "key Escape", "wait 200",
    ])
    if code != 0:
        failures.append(f"library run: exit {code}: {output[-2000:]}")
        return
    dump = load(step("home.json"))
    if "New Script" not in dump["texts"]:
        failures.append(f"LANG=C.UTF-8 first start is not English: {dump['texts'][:12]}")
    if stored_settings(home).get("language", "system") not in ("system",):
        failures.append("the first start stored a language")
    rows = [r["key"] for r in elements_starting(dump, "desktop-script-row-") if "menu" not in r["key"]]
    lit = highlighted_rows(dump, f"{shots}/home-en.png")
    card = element(dump, "desktop-script-detail-title")
    if rows != ["desktop-script-row-2", "desktop-script-row-1"] or lit:
        failures.append(f"at start, with nothing selected, rows {rows} have {lit} highlighted")
    if not card or card["text"] != "Oratelle Demo Script":
        failures.append(f"at start the card shows {card and card['text']!r}, not the newest script")
    date = element(dump, "desktop-script-detail-date")
    if not date or not re.fullmatch(r"[A-Z][a-z]{2} \d{1,2}, \d{4}", date["text"]):
        failures.append(f"English date reads {date and date['text']!r}")

    dump = load(step("search.json"))
    rows = [r["key"] for r in elements_starting(dump, "desktop-script-row-") if "menu" not in r["key"]]
    title = element(dump, "desktop-script-detail-title")
    if rows != ["desktop-script-row-1"] or not title or title["text"] != "Oratelle Demo Script":
        failures.append(f"a search hiding the selected script: rows {rows}, card shows {title and title['text']!r}")
    elif highlighted_rows(dump, step("search.png")):
        failures.append("a search hiding the selected script: its match is highlighted")
    for name, expected in (("shift-f10-edit.json", "Oratelle演示文稿"), ("menu-key-edit.json", "Oratelle Demo Script")):
        title = element(load(step(name)), "desktop-editor-title")
        if not title or title["value"] != expected:
            failures.append(f"{name}: the row menu's Edit, by keys, opened {title and title['value']!r}")

    dump = load(step("editor.json"))
    save = element(dump, "desktop-editor-save")
    window = dump["window"]
    if not save or save["y"] + save["height"] > window["height"] or save["x"] + save["width"] > window["width"]:
        failures.append(f"editor at {window}: Save at {save and (save['x'], save['y'], save['width'], save['height'])}")
    title = element(dump, "desktop-editor-page-title")
    if not title or title["text"] != "Edit Script":
        failures.append(f"after saving a new script the page title reads {title and title['text']!r}")

    dump = load(step("after-save.json"))
    card = element(dump, "desktop-script-detail-title")
    if not card or card["text"] != "Tuesday talk":
        failures.append(f"after saving, the card shows {card and card['text']!r}")
    rows = [r["key"] for r in elements_starting(dump, "desktop-script-row-") if "menu" not in r["key"]]
    if highlighted_rows(dump, step("after-save.png")) != rows[:1]:
        failures.append("after saving, the new script's row is not highlighted")
    estimate = [t for t in dump["texts"] if re.fullmatch(r"\d+m \d+s|\d+s", t)]
    if estimate != ["0m 1s"]:
        failures.append(f"the card's estimated time of a four-word script reads {estimate}")
    check_long_title_and_start(load(step("long-title.json")), f"{shots}/home-long-title-en.png", failures)

    sync = element(load(step("settings-sync.json")), "desktop-settings-nav-sync")
    if not sync or not sync["checked"]:
        failures.append("choosing Cloud Sync did not select it")
    dump = load(step("settings-again.json"))
    account = element(dump, "desktop-settings-nav-account")
    account_title = element(dump, "desktop-settings-title-account")
    content = element(dump, "desktop-settings-content")
    if not account or not account["checked"]:
        failures.append("settings opened again are not at Account")
    if not account_title or not content or account_title["y"] - content["y"] > 40:
        failures.append("settings opened again are not scrolled to the top")


    dump = load(step("about.json"))
    texts = " ".join(dump["texts"])
    for expected in ("Version 0.1.0 (build ", "CMU Pronouncing Dictionary", "IPAdic", "KANJIDIC2", "https://"):
        if expected not in texts:
            failures.append(f"About lacks {expected!r}")
    if "self_host" in texts:
        failures.append("About still names self_host")
    dialogs = load(step("about-dialog.json"))["dialogs"]
    dialog = " ".join(" ".join(d["texts"]) for d in dialogs)
    for expected in ("Version 0.1.0 (build ", "KANJIDIC2", "https://"):
        if expected not in dialog:
            failures.append(f"the About dialog lacks {expected!r}: {dialog!r}")


def check_long_title_and_start(dump, shot, failures):
    """The card's title: four lines at most, the last cut with an ellipsis; Start filled in the accent."""
    title = element(dump, "desktop-script-detail-title")
    date = element(dump, "desktop-script-detail-date")
    lines = title["text"].split("\n") if title else []
    if len(lines) != 4 or not lines[-1].endswith("…") or not LONG_TITLE.startswith(lines[0]):
        failures.append(f"a long title on the card reads {lines}")
    elif not date or not 1.2 <= title["height"] / 4 / date["height"] <= 2.6:
        failures.append(f"the card's title is {title and title['height']} px high (date line {date and date['height']})")
    start = element(dump, "desktop-script-start")
    colour = start and png_pixel(shot, start["x"] + 8, start["y"] + start["height"] // 2)
    if not colour or any(abs(a - b) > 8 for a, b in zip(colour, ACCENT)):
        failures.append(f"Start is not filled in the accent: {colour} at its edge")


def check_japanese(oratelle, display, work, shots, failures):
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    write_settings(home, language="ja-JP", themeMode="light")
    env = program_env(display, home, LANG="C.UTF-8")
    step = lambda name: os.path.join(folder, name)
    code, output = run_script(oratelle, env, folder, "japanese", [
        "resize 1100 760", "wait 400", f"shot {shots}/home-ja.png", f"dump {step('home.json')}",
        "click desktop-script-new", "wait 500", f"shot {shots}/editor-ja-1100x760.png",
        f"dump {step('editor.json')}", "click desktop-editor-back", "wait 300",
        "key Ctrl+,", "wait 300", "click desktop-settings-nav-about", "wait 700", f"shot {shots}/about-ja.png",
        f"dump {step('about.json')}",
    ])
    if code != 0:
        failures.append(f"Japanese run: exit {code}: {output[-2000:]}")
        return
    dump = load(step("home.json"))
    date = element(dump, "desktop-script-detail-date")
    if not date or not re.fullmatch(r"\d{4}年\d{1,2}月\d{1,2}日", date["text"]):
        failures.append(f"Japanese date reads {date and date['text']!r}")
    if not [t for t in dump["texts"] if re.fullmatch(r"\d+分 \d+秒", t)]:
        failures.append(f"the Japanese card's estimated time is not in minutes and seconds: {dump['texts']}")
    save = element(load(step("editor.json")), "desktop-editor-save")
    if not save or save["y"] + save["height"] > 760:
        failures.append("Japanese editor at 1100x760: Save off screen")
    texts = " ".join(load(step("about.json"))["texts"])
    if "バージョン 0.1.0" not in texts or "無断転載" not in texts:
        failures.append("the Japanese About lacks its version or its copyright line")


def check_questions_and_import(oratelle, display, work, shots, failures):
    """The Delete Script question starts on Cancel with the ring around it, and Space cancels. In the
    editor Import File over typed text asks first (Space keeps the text); after Discard the file
    replaces the text and Ctrl+Z brings the typed text back."""
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    write_settings(home, language="en-US", themeMode="light")
    env = program_env(display, home, LANG="C.UTF-8")
    notes = os.path.join(folder, "notes.txt")
    with open(notes, "w") as file:
        file.write("Notes from the file\n")
    step = lambda name: os.path.join(folder, name)
    code, output = run_script(oratelle, env, folder, "questions", [
        "resize 1100 760", "wait 300",
        "click desktop-script-delete", "wait 400", f"shot {shots}/delete-question-en.png", f"dump {step('delete.json')}",
        "key Space", "wait 300", f"dump {step('after-space.json')}",
        "click desktop-script-new", "wait 500", "click desktop-editor-title", "type Talk",
        "click desktop-editor-content", "type My own words",
        "click desktop-editor-import", "wait 400", f"shot {shots}/import-question-en.png",
        f"dump {step('import-question.json')}", "key Space", "wait 300", f"dump {step('import-kept.json')}",
        "click desktop-editor-import", "wait 400", "click discard-changes-discard", "wait 800",
        f"type {notes}", "key Return", "wait 1000", f"dump {step('imported.json')}",
        "click desktop-editor-content", "key Ctrl+Z", "wait 300", f"dump {step('undone.json')}",
        "click desktop-editor-back", "wait 300", "click discard-changes-discard", "wait 300",
    ])
    if code != 0:
        failures.append(f"questions run: exit {code}: {output[-2000:]}")
        return
    check_ring_on_cancel(load(step("delete.json")), "Delete Script", "desktop-script-cancel-delete",
                         ["desktop-script-confirm-delete"], f"{shots}/delete-question-en.png", failures)
    dump = load(step("after-space.json"))
    rows = [r["key"] for r in elements_starting(dump, "desktop-script-row-") if "menu" not in r["key"]]
    if dump["dialogs"] or len(rows) != 2:
        failures.append(f"Space in Delete Script: dialogs {dump['dialogs']}, rows {rows}")
    check_ring_on_cancel(load(step("import-question.json")), "Discard changes?", "discard-changes-cancel",
                         ["discard-changes-discard", "discard-changes-save"], f"{shots}/import-question-en.png",
                         failures)
    for name, expected in (("import-kept.json", "My own words"), ("imported.json", "Notes from the file"),
                           ("undone.json", "My own words")):
        dump = load(step(name))
        content = element(dump, "desktop-editor-content")
        title = element(dump, "desktop-editor-title")
        if dump["dialogs"] or not content or content["text"] != expected or not title or title["value"] != "Talk":
            failures.append(f"{name}: content {content and content['text']!r}, title {title and title['value']!r}, "
                            f"dialogs {[d['title'] for d in dump['dialogs']]}")


def check_ring_on_cancel(dump, title, cancel_key, other_keys, shot, failures):
    """The question TITLE is open with the focus ring drawn around its Cancel button alone."""
    if [d["title"] for d in dump["dialogs"]] != [title]:
        failures.append(f"expected the question {title!r}, found {[d['title'] for d in dump['dialogs']]}")
        return
    ring = element(dump, "cancel-first-focus-ring")
    cancel = element(dump, cancel_key)
    if not ring or not cancel or not (ring["x"] < cancel["x"] and ring["y"] < cancel["y"] and
                                      ring["x"] + ring["width"] > cancel["x"] + cancel["width"] and
                                      ring["y"] + ring["height"] > cancel["y"] + cancel["height"]):
        failures.append(f"{title}: no focus ring around Cancel ({ring}, {cancel})")
        return
    # The ring's top edge is drawn in the accent; the other buttons have none.
    colour = png_pixel(shot, ring["x"] + ring["width"] // 2, ring["y"] + 1)
    if any(abs(a - b) > 40 for a, b in zip(colour, ACCENT)):
        failures.append(f"{title}: the focus ring reads {colour} in the screenshot")
    for key in other_keys:
        button = element(dump, key)
        colour = button and png_pixel(shot, button["x"] + button["width"] // 2, button["y"] - 2)
        if not colour or all(abs(a - b) <= 40 for a, b in zip(colour, ACCENT)):
            failures.append(f"{title}: {key} is missing or looks focused too ({colour})")


def check_prompter_keys(oratelle, display, work, test_data, shots, failures):
    """Page Down bound in the shortcut settings starts the prompter and pauses it again; Ctrl+N over
    its settings screen opens no editor. The tiny test model stands in as the speech model and a
    PulseAudio server of the check's own gives the program a microphone."""
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    write_settings(home, language="en-US", themeMode="light")
    assets = asset_base(pathlib.Path(oratelle).parent, pathlib.Path(folder), pathlib.Path(test_data) / "good")
    env = program_env(display, home, LANG="C.UTF-8", ORATELLE_ASSET_BASE_DIR=str(assets))
    microphone = start_virtual_microphone(folder, env)
    step = lambda name: os.path.join(folder, name)
    try:
        code, output = run_script(oratelle, env, folder, "prompter", [
            "resize 1100 760", "wait 300", f"dump {step('home.json')}",
            # A row's menu through its dots button (the demo scripts are 1 and 2).
            "click desktop-script-row-menu-1", "wait 300", "click desktop-script-row-edit", "wait 500",
            f"dump {step('row-edit.json')}", "click desktop-editor-back", "wait 300",
            # The first recorder is Start / Pause.
            "key Ctrl+,", "wait 300", "click desktop-settings-nav-shortcuts", "wait 600",
            "click shortcut-capture-toggle", "key PgDown", "wait 300", f"dump {step('recorded.json')}",
            "click desktop-settings-back", "wait 300",
            # Page Down starts: after the countdown the prompter listens, and only then do its bars
            # hide (the top pill and the listening dot show instead).
            "click desktop-script-start", "wait 2500", "key PgDown", "waitfor prompter-top-pill 60000", "wait 400",
            f"shot {shots}/prompter-started-by-page-down.png", f"dump {step('started.json')}",
            # Page Down again pauses: the bars come back, the status no longer reads Listening.
            "key PgDown", "wait 1000",
            f"shot {shots}/prompter-paused-by-page-down.png", f"dump {step('paused.json')}",
            # The prompter's own settings screen, then Ctrl+N: no editor over the prompter.
            "click desktop-prompter-settings", "wait 600", f"dump {step('settings-screen.json')}",
            "key Ctrl+N", "wait 800", f"dump {step('after-ctrl-n.json')}",
            "click desktop-prompter-back", "wait 1500",
        ])
    finally:
        stop_process(microphone)
    if code != 0:
        failures.append(f"prompter run: exit {code}: {output[-2000:]}")
        return
    dump = load(step("home.json"))
    rows = [r["key"] for r in elements_starting(dump, "desktop-script-row-") if "menu" not in r["key"]]
    menus = [r["key"] for r in elements_starting(dump, "desktop-script-row-menu-")]
    if [key.replace("row-menu-", "row-") for key in menus] != rows:
        failures.append(f"row menu buttons {menus} for rows {rows}")
    # Each dots button is named (spoken and shown as its tooltip) after its row's script.
    for menu in elements_starting(dump, "desktop-script-row-menu-"):
        row = element(dump, menu["key"].replace("row-menu-", "row-"))
        if not row or menu["text"] != f"More controls: {row['text']}":
            failures.append(f"{menu['key']} is named {menu['text']!r} (row {row and row['text']!r})")
    title = element(load(step("row-edit.json")), "desktop-editor-title")
    if not title or "演示" not in title["text"]:
        failures.append(f"the row menu's Edit opened {title and title['text']!r}")
    if stored_settings(home).get("shortcutTogglePrompter") != "pagedown":
        failures.append(f"recorded Start / Pause: {stored_settings(home).get('shortcutTogglePrompter')!r}")
    label = element(load(step("recorded.json")), "shortcut-capture-label")
    if not label or label["text"] != "Page Down":
        failures.append(f"the recorder shows {label and label['text']!r}")
    check_page_down_start_pause(step, shots, failures)
    dump = load(step("settings-screen.json"))
    if not elements_starting(dump, "settings-screen"):
        failures.append("the prompter's settings screen did not open")
    titles = {item["x"] for item in elements_starting(dump, "settings-section-") if item["key"].endswith("-title")}
    if len(titles) != 1:
        failures.append(f"the settings screen's section titles stand at x {sorted(titles)}")
    if element(dump, "settings-recording-quality"):
        failures.append("the settings screen offers a recording quality on a desktop with no camera recorder")
    dump = load(step("after-ctrl-n.json"))
    if elements_starting(dump, "desktop-editor"):
        failures.append("Ctrl+N over the prompter's settings screen opened the editor")
    if not element(dump, "teleprompter-screen"):
        failures.append("Ctrl+N over the prompter's settings screen left the prompter")


def check_external_output_without_display(oratelle, display, work, failures):
    """--open-output=external on a desktop with one screen: the prompter opens and says that there
    is no external display."""
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    write_settings(home, language="en-US", themeMode="light")
    env = program_env(display, home, LANG="C.UTF-8")
    shown = os.path.join(folder, "shown.json")
    code, output = run_script(oratelle, env, folder, "external", ["waitfor snack-bar-text 30000", f"dump {shown}"],
                              args=["--open-output=external"])
    if code != 0:
        failures.append(f"--open-output=external with one screen: exit {code}: {output[-2000:]}")
        return
    dump = load(shown)
    if not element(dump, "teleprompter-screen") or "No external display detected" not in dump["texts"]:
        failures.append(f"--open-output=external with one screen shows {dump['texts'][:12]}")


def check_page_down_start_pause(step, shots, failures):
    """Started by Page Down: the bars hidden and the listening dot red. Paused by Page Down: the bars
    back, the status chip not reading Listening and its dot not red."""
    started = load(step("started.json"))
    dot = element(started, "prompter-listening-dot")
    if not dot:
        failures.append("after Page Down the prompter shows no listening dot (it did not start listening)")
    else:
        colour = png_pixel(f"{shots}/prompter-started-by-page-down.png",
                           dot["x"] + dot["width"] // 2, dot["y"] + dot["height"] // 2)
        if not is_listening_red(colour):
            failures.append(f"after Page Down the listening dot is {colour}, not red")
    paused = load(step("paused.json"))
    chip = element(paused, "desktop-prompter-status-chip")
    if not chip or chip["text"] == "Listening" or element(paused, "prompter-listening-dot"):
        failures.append(f"the second Page Down did not pause: status {chip and chip['text']!r}")
    else:
        # The chip's dot: 7 px at 10 px from its left edge, centred.
        colour = png_pixel(f"{shots}/prompter-paused-by-page-down.png", chip["x"] + 13, chip["y"] + chip["height"] // 2)
        if is_listening_red(colour):
            failures.append(f"paused, the status chip's dot is still red {colour}")


def check_options(oratelle, failures):
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    done = subprocess.run([oratelle, "--help"], env=env, capture_output=True, text=True, timeout=30)
    for option in ("--import-text", "--open-output", "--check-installation", "--version"):
        if option not in done.stdout:
            failures.append(f"--help does not list {option}")
    if done.returncode != 0:
        failures.append(f"--help exits {done.returncode}")
    done = subprocess.run([oratelle, "--version"], env=env, capture_output=True, text=True, timeout=30)
    if done.returncode != 0 or not re.fullmatch(r"Oratelle \d+\.\d+\.\d+ \(build \S+\)\n", done.stdout):
        failures.append(f"--version: exit {done.returncode}, {done.stdout!r}")


def main():
    oratelle, shots, test_data = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="oratelle-daily-")
    failures = []
    display = Display(work)
    try:
        check_options(oratelle, failures)
        check_library_editor_settings(oratelle, display.display, work, shots, failures)
        check_japanese(oratelle, display.display, work, shots, failures)
        check_questions_and_import(oratelle, display.display, work, shots, failures)
        check_prompter_keys(oratelle, display.display, work, test_data, shots, failures)
        check_external_output_without_display(oratelle, display.display, work, failures)
    finally:
        display.close()
    if failures:
        print("\n".join(failures))
        print(f"(runs kept in {work})")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
