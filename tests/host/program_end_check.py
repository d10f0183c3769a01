#!/usr/bin/env python3
"""The real program as a presenter meets it: how it ends, what it keeps, what it restores. Each
run is on a virtual X server (xcb), in a home of its own, driven by UI scripts. Every run must end with exit code 0, and its output must
hold no sanitizer report (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer), no
"corrupted" heap message and no disposal that failed on a container already gone.

Checks (pick with --check, default all):
  quit      the prompter open, then Ctrl+Q; then Window > Close Window; then closing the window
            (the runs take turns), --quit-runs times;
  link      started with an expired password-reset link while the backend cannot be reached: a
            message says the link could not be used, and the running program's arguments
            (/proc/PID/cmdline, which every user reads) no longer hold the link's tokens;
  unsaved   typing in the script editor, then Ctrl+Q: "Discard changes?" shows, Enter chooses
            Cancel and the app keeps running with the text; Ctrl+Q again and Save and Exit: the
            app ends and the next start shows the text;
  quickedit typing in the prompter's quick editor (E), then Ctrl+Q: "Discard changes?" shows over
            it, Enter chooses Cancel and the editor keeps the text; Ctrl+Q again and Save and Exit:
            the app ends and the next start shows the text;
  second    a plain start while one runs on the same library: it exits 0, no second app opens,
            and the running one keeps running;
  frames    a stored main-window frame bigger than the screen, and hostile stored frames of the
            main and the output window: the app starts, its window fits the screen;
  settings  unreadable settings: set aside, reset, and a message names the kept file once;
  silent    a start, the prompter open and Ctrl+Q print nothing at all, on standard output or
            standard error (the build users run; a logging build prints its log lines).

Usage: program_end_check.py ORATELLE [--check quit|link|unsaved|quickedit|second|frames|settings|silent]
                            [--quit-runs N] [--valgrind] [--speech-test-data DIR]

--valgrind runs the program under valgrind's memcheck (for a build without sanitizers).
"""
import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import asset_base, element_text, home_env, start_xvfb  # noqa: E402

RUN_LIMIT_S = 600
RECOVERY_LINK = ("io.supabase.oratelle://login-callback#access_token=expired.access.token"
                 "&refresh_token=expired-refresh&expires_in=3600&token_type=bearer&type=recovery")
# What a run prints when memory or the shutdown order went wrong (the last two are log lines, which
# only a logging build prints: the sanitizer pass runs one).
FAULTS = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|corrupted double-linked list"
                    r"|Invalid (read|write|free)"
                    r"|free\(\): |double free|Segmentation fault|Dispose video session failed"
                    r"|provider container (is used|has been disposed)")
# Ways to end the app with the prompter open, in turn.
QUITS = [
    ("Ctrl+Q", ["key Ctrl+Q"]),
    ("Window > Close Window", ["click menu-close-window"]),
    ("closing the window", ["close"]),
]


WRAPPER = []


def program_start(oratelle, home, script_lines, args=(), script_name="script.txt"):
    """The command and environment of one start under its own Xvfb."""
    script = os.path.join(home, script_name)
    with open(script, "w") as out:
        out.write("\n".join(script_lines) + "\n")
    env = dict(os.environ, **home_env(home), ORATELLE_UI_SCRIPT=script)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    # Leaks of libraries at exit are not what this checks; memory errors and UB are.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1440x900x24"] + WRAPPER + [oratelle] + list(args)
    return command, env


def run_program(oratelle, home, script_lines, args=(), script_name="script.txt"):
    """Runs the program once under its own Xvfb; returns (exit code, output)."""
    command, env = program_start(oratelle, home, script_lines, args, script_name)
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT_S)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        out = (expired.stdout or b"").decode(errors="replace") + (expired.stderr or b"").decode(errors="replace")
        return "timed out", out


def run_program_apart(oratelle, home, script_lines, extra_env):
    """Runs the program once under its own Xvfb; returns (exit code, standard output, standard error)."""
    command, env = program_start(oratelle, home, script_lines)
    env.update(extra_env)
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT_S)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return "timed out", "", ""


def fresh_home(parent):
    """A home of its own, the app's language English (the texts checked are English)."""
    home = tempfile.mkdtemp(dir=parent)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    folder = os.path.join(home, ".config", "oratelle")
    os.makedirs(folder)
    with open(os.path.join(folder, "preferences.json"), "w") as preferences:
        json.dump({"app_settings": json.dumps({"language": "en"})}, preferences)
    return home


def problems_of(label, code, output, expect_quit_file=None):
    found = []
    if code != 0:
        found.append(f"{label}: exit code {code}")
    fault = FAULTS.search(output)
    if fault:
        found.append(f"{label}: {fault.group(0)!r} in the output")
    if expect_quit_file and os.path.exists(expect_quit_file):
        found.append(f"{label}: the app did not quit")
    if found:
        found.append("--- output (end) ---\n" + output[-4000:])
    return found


def check_quit(oratelle, parent, runs):
    failures = []
    for index in range(runs):
        name, actions = QUITS[index % len(QUITS)]
        home = fresh_home(parent)
        # A line the script only reaches when the quit did not happen.
        not_quit = os.path.join(home, "not-quit.json")
        # A first start: the demo scripts arrive just after the home's first frame.
        lines = ["waitfor desktop-script-start", "click desktop-script-start", "wait 1500"] + actions + ["wait 3000", f"dump {not_quit}"]
        code, output = run_program(oratelle, home, lines)
        found = problems_of(f"quit {index + 1} ({name})", code, output, not_quit)
        print(f"quit {index + 1}/{runs} by {name}: {'ok' if not found else 'FAILED'}", flush=True)
        failures += found
    return failures


def check_link(oratelle, parent):
    home = fresh_home(parent)
    # The backend of the build cannot be reached from a test: the link's user look-up fails.
    shown, go = os.path.join(home, "shown.json"), os.path.join(home, "go")
    # Started directly (xvfb-run's own arguments would hold the link), held until its arguments
    # are read: no other user may find the link's tokens in /proc/PID/cmdline.
    server, display = start_xvfb(home, [(1440, 900)])
    command, env = program_start(oratelle, home, ["wait 2000", f"dump {shown}", f"await {go}"], [RECOVERY_LINK])
    command = command[command.index(WRAPPER[0] if WRAPPER else oratelle):]
    env["DISPLAY"] = display
    failures = []
    log_path = os.path.join(home, "program.log")
    try:
        with open(log_path, "w") as log:
            program = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
            deadline = time.monotonic() + RUN_LIMIT_S
            while not os.path.exists(shown) and program.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
            if not WRAPPER and program.poll() is None:
                with open(f"/proc/{program.pid}/cmdline", "rb") as arguments:
                    held = arguments.read()
                if b"expired.access.token" in held or b"expired-refresh" in held:
                    failures.append(f"recovery link: the program's arguments hold its tokens: {held!r}")
            open(go, "w").close()
            try:
                code = program.wait(timeout=RUN_LIMIT_S)
            except subprocess.TimeoutExpired:
                program.kill()
                code = "timed out"
    finally:
        server.terminate()
        server.wait()
    with open(log_path, errors="replace") as log:
        output = log.read()
    failures += problems_of("recovery link without a backend", code, output)
    texts = " ".join((load(shown) or {}).get("texts", []))
    if "This link could not be used" not in texts:
        failures.append(f"recovery link: no message says the link failed (texts: {texts[:300]})")
    # valgrind's own lines repeat the command line; the program's lines must not carry the tokens.
    program_lines = "\n".join(line for line in output.splitlines() if not line.startswith("=="))
    if "expired.access.token" in program_lines or "expired-refresh" in program_lines:
        failures.append("recovery link: a token of the link is in the output")
    print(f"recovery link without a backend: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def load(path):
    try:
        with open(path) as dump:
            return json.load(dump)
    except (OSError, ValueError):
        return None


def check_unsaved_on_quit(oratelle, parent, label, word, opening, field):
    """Text typed after `opening` into `field`, then Ctrl+Q: "Discard changes?" asks, Enter keeps
    the text on screen, Save and Exit stores it for the next start."""
    home = fresh_home(parent)
    asked, kept, not_quit, after = (os.path.join(home, name) for name in
                                    ("asked.json", "kept.json", "not-quit.json", "after.json"))
    lines = opening + [f"type {word} ", "key Ctrl+Q", "wait 1000", f"dump {asked}", "key Return", "wait 1000",
                       f"dump {kept}", "key Ctrl+Q", "wait 1000", "click discard-changes-save", "wait 3000",
                       f"dump {not_quit}"]
    code, output = run_program(oratelle, home, lines)
    failures = problems_of(f"{label}, Ctrl+Q", code, output, not_quit)
    titles = [dialog.get("title") for dialog in (load(asked) or {}).get("dialogs", [])]
    if "Discard changes?" not in titles:
        failures.append(f"{label}: Ctrl+Q showed no 'Discard changes?' (dialogs {titles})")
    second = load(kept)
    if second is None:
        failures.append(f"{label}: Enter on 'Discard changes?' ended the app")
    elif word not in (element_text(second, field) or ""):
        failures.append(f"{label}: the typed text is gone after Cancel")
    # The next start shows the stored text.
    code, output = run_program(oratelle, home, [f"dump {after}"])
    failures += problems_of(f"{label}, next start", code, output)
    if word not in json.dumps(load(after) or {}, ensure_ascii=False):
        failures.append(f"{label}: Save and Exit did not store the text")
    print(f"{label}, Ctrl+Q: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def check_unsaved(oratelle, parent):
    return check_unsaved_on_quit(oratelle, parent, "unsaved edit", "ZephyrClosingWords",
                                 ["waitfor desktop-script-edit", "click desktop-script-edit",
                                  "waitenabled desktop-editor-content 30000", "click desktop-editor-content"], "desktop-editor-content")


def check_quick_edit(oratelle, parent):
    return check_unsaved_on_quit(oratelle, parent, "quick edit", "QuillPausedWords",
                                 ["waitfor desktop-script-start", "click desktop-script-start",
                                  "waitfor prompter-script-view 30000", "wait 500", "key E",
                                  "waitfor quick-editor-field 30000", "click quick-editor-field", "key Ctrl+Home"],
                                 "quick-editor-field")


def check_second_start(oratelle, parent):
    home = fresh_home(parent)
    ready, go, done, second = (os.path.join(home, name) for name in
                               ("ready.json", "go", "done.json", "second.json"))
    command, env = program_start(oratelle, home, ["wait 300", f"dump {ready}", f"await {go}", "wait 500",
                                                  f"dump {done}"], script_name="first.txt")
    log_path = os.path.join(home, "first.log")
    with open(log_path, "w") as log:
        first = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
        failures = []
        try:
            deadline = time.monotonic() + RUN_LIMIT_S
            while not os.path.exists(ready) and first.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
            if not os.path.exists(ready):
                failures.append("second start: the first start never showed its window")
            else:
                # A plain second start: its own script would dump when it became a second app.
                code, output = run_program(oratelle, home, [f"dump {second}"], script_name="second.txt")
                failures += problems_of("second start", code, output)
                if os.path.exists(second):
                    failures.append("second start: a second app opened on the same library")
            open(go, "w").close()
            code = first.wait(timeout=RUN_LIMIT_S)
        except subprocess.TimeoutExpired:
            first.kill()
            code = "timed out"
    with open(log_path, errors="replace") as log:
        output = log.read()
    failures += problems_of("first start", code, output)
    # That the running window comes back to the front is checked under a window manager
    # (desktop_windows_check.py), which can tell.
    if not os.path.exists(done):
        failures.append("second start: the first app did not keep running")
    print(f"second start hands over: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def check_frames(oratelle, parent):
    """Stored window frames bigger than the 1440x900 screen, or hostile, come back on it."""
    failures = []
    cases = [("oversize", "{{0, 0}, {2400, 1400}}", []),
             ("hostile", "{{-50000, -50000}, {50100, 50100}}", ["--open-output=floating"])]
    for name, frame, args in cases:
        home = fresh_home(parent)
        folder = os.path.join(home, ".config", "oratelle")
        with open(os.path.join(folder, "host-defaults.json"), "w") as defaults:
            json.dump({"OratelleMainWindow": frame, "OratellePrompterFloatingFrame": frame}, defaults)
        shown = os.path.join(home, "shown.json")
        code, output = run_program(oratelle, home, ["wait 1500", f"dump {shown}"], args)
        found = problems_of(f"{name} stored frame", code, output)
        window = (load(shown) or {}).get("window", {})
        if not (0 < window.get("width", 0) <= 1440 and 0 < window.get("height", 0) <= 900):
            found.append(f"{name} stored frame: the window is {window}, not on the 1440x900 screen")
        print(f"{name} stored frame: {'ok' if not found else 'FAILED'}", flush=True)
        failures += found
    return failures


def check_damaged_settings(oratelle, parent):
    """Unreadable settings are set aside and reset, and the user is told once, by the kept file's name."""
    home = fresh_home(parent)
    folder = os.path.join(home, ".config", "oratelle")
    with open(os.path.join(folder, "preferences.json"), "w") as damaged:
        damaged.write('{"app_settings": "{\\"language\\": \\"en\\"", garbage')
    first, second = os.path.join(home, "first.json"), os.path.join(home, "second.json")
    code, output = run_program(oratelle, home, ["wait 1000", f"dump {first}"])
    failures = problems_of("damaged settings, first start", code, output)
    kept = [name for name in os.listdir(folder) if name.startswith("preferences.json.corrupt-")]
    if len(kept) != 1:
        failures.append(f"damaged settings: kept files {kept}")
    else:
        shown = " ".join((load(first) or {}).get("texts", []))
        if kept[0] not in shown:
            failures.append(f"damaged settings: no message names {kept[0]} (texts: {shown[:300]})")
    code, output = run_program(oratelle, home, ["wait 1000", f"dump {second}"])
    failures += problems_of("damaged settings, second start", code, output)
    if kept and kept[0] in " ".join((load(second) or {}).get("texts", [])):
        failures.append("damaged settings: the message shows again at the next start")
    print(f"damaged settings: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def check_silent(oratelle, parent, speech_test_data):
    """What a person who starts Oratelle from a terminal sees there: nothing. With the test's speech
    model the prompter starts its decode worker; no sound server runs (Qt Multimedia's complaint
    about it must not reach the terminal either)."""
    home = fresh_home(parent)
    not_quit = os.path.join(home, "not-quit.json")
    lines = ["waitfor desktop-script-start", "click desktop-script-start", "waitfor desktop-prompter-back",
             "wait 3000", "key Ctrl+Q", "wait 3000", f"dump {not_quit}"]
    extra = {}
    if speech_test_data:
        assets = asset_base(pathlib.Path(oratelle).parent, pathlib.Path(home), pathlib.Path(speech_test_data) / "good")
        extra["ORATELLE_ASSET_BASE_DIR"] = str(assets)
    code, out, err = run_program_apart(oratelle, home, lines, extra)
    failures = problems_of("silent start and quit", code, out + err, not_quit)
    for name, text in (("standard output", out), ("standard error", err)):
        if text:
            failures.append(f"silent start and quit: {name} holds {text[:2000]!r}")
    print(f"silent start, prompter and quit: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("oratelle")
    parser.add_argument("--check", choices=["quit", "link", "unsaved", "quickedit", "second", "frames", "settings",
                                            "silent"], action="append")
    parser.add_argument("--quit-runs", type=int, default=3)
    parser.add_argument("--valgrind", action="store_true")
    parser.add_argument("--speech-test-data", help="the folder of the test speech model (its good/ model)")
    options = parser.parse_args()
    if options.valgrind:
        WRAPPER[:] = ["valgrind", "--leak-check=no", "--trace-children=no"]
    checks = options.check or ["quit", "link", "unsaved", "quickedit", "second", "frames"]
    parent = tempfile.mkdtemp(prefix="oratelle-end-")
    runs = {
        "quit": lambda: check_quit(options.oratelle, parent, options.quit_runs),
        "link": lambda: check_link(options.oratelle, parent),
        "unsaved": lambda: check_unsaved(options.oratelle, parent),
        "quickedit": lambda: check_quick_edit(options.oratelle, parent),
        "second": lambda: check_second_start(options.oratelle, parent),
        "frames": lambda: check_frames(options.oratelle, parent),
        "settings": lambda: check_damaged_settings(options.oratelle, parent),
        "silent": lambda: check_silent(options.oratelle, parent, options.speech_test_data),
    }
    failures = []
    for name, run in runs.items():
        if name in checks:
            failures += run()
    if failures:
        print("\n".join(failures))
        print(f"files in {parent}")
        return 1
    shutil.rmtree(parent, ignore_errors=True)
    print("every run ended cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
