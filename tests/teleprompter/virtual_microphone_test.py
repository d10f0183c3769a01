"""Voice follow in the program a user runs, on a virtual microphone.

Usage: virtual_microphone_test.py BUILD_DIR SPEECH_TEST_DATA_DIR OUTPUT_DIR

Starts a PulseAudio server of the test's own (private runtime folder and socket; it never
touches a user's server) with a null sink "speaker" and a source "microphone" that records what
the speaker plays. Debian's Qt Multimedia records through libpulse, so PULSE_SERVER takes the
app to that server. The real Oratelle runs under Xvfb with the tiny test model as its speech
model (it hears loud audio as "hello world") and a UI script: it writes a script beginning
"Hello world", opens it in the prompter and presses Start. After the countdown the test plays
espeak-ng's "hello world" into the speaker; the script view's reading position (its `dump`
value) must move past "world". Stop, then Esc leaves the prompter and the app exits 0.
"""
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import asset_base, element, fail, program_env, start_virtual_microphone, stop_process  # noqa: E402

BUILD, TEST_DATA, OUTPUT = (pathlib.Path(p) for p in sys.argv[1:4])
SCRIPT_TEXT = "Hello world. This short script goes on after the first two words."
# Generous limits: the machine may be busy; nothing here is a speed check.
APP_LIMIT_S = 240
HEARD_LIMIT_S = 120


def ui_script(work):
    heard = work / "heard.json"
    lines = [
        "# A new script that begins with the words the test will speak.",
        "key Ctrl+N",
        "wait 500",
        "click desktop-editor-title",
        "type Hello",
        "click desktop-editor-content",
        "type " + SCRIPT_TEXT,
        "click desktop-editor-save",
        "wait 1000",
        "# A fresh data folder holds the two demo scripts; the new script is the third.",
        "click desktop-script-row-3",
        "wait 500",
        "click desktop-script-start",
        "wait 3000",
        "click desktop-prompter-start-pause",
        "# The 3 s countdown, then the recogniser starts listening.",
        "wait 5000",
        "dump %s" % (work / "listening.json"),
        "# The test plays \"hello world\" now.",
        "wait 12000",
        "dump %s" % heard,
        "shot %s" % (OUTPUT / "virtual-microphone-heard.png"),
        "# Esc shows the hidden bars; Stop; a second Esc leaves the prompter.",
        "key Esc",
        "wait 500",
        "click desktop-prompter-stop",
        "wait 1500",
        "key Esc",
        "wait 2000",
        "dump %s" % (work / "left.json"),
    ]
    path = work / "ui-script.txt"
    path.write_text("\n".join(lines) + "\n")
    return path, heard


def main():
    for program in ("pulseaudio", "pactl", "paplay", "xvfb-run"):
        if not shutil.which(program):
            fail("%s is missing (scripts/apt-packages.d)" % program)
    speech = TEST_DATA / "hello-world-22k.wav"
    if not speech.exists() or not (TEST_DATA / "good" / "model.int8.onnx").exists():
        fail("the speech test data is missing (target speech-test-data)")
    OUTPUT.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="virtual-microphone-"))
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)
    env = program_env(**{
        "HOME": str(work / "home"),
        "XDG_RUNTIME_DIR": str(runtime),
        "LANG": "C.UTF-8",
    })
    server = start_virtual_microphone(work, env)
    app = None
    try:
        script, heard = ui_script(work)
        app_env = dict(env, QT_QPA_PLATFORM="xcb", ORATELLE_UI_SCRIPT=str(script),
                       ORATELLE_ASSET_BASE_DIR=str(asset_base(BUILD, work, TEST_DATA / "good")))
        app_log = open(work / "app.log", "w")
        app = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 1440x900x24", str(BUILD / "Oratelle")],
            env=app_env, stdout=app_log, stderr=subprocess.STDOUT, start_new_session=True)
        log = lambda: (work / "app.log").read_text(errors="replace")

        # Once the app listens, "hello world" goes into the microphone until the app has looked.
        deadline = time.monotonic() + APP_LIMIT_S
        while not (work / "listening.json").exists():
            if app.poll() is not None or time.monotonic() > deadline:
                fail("the app never reached listening", log())
            time.sleep(0.2)
        plays = 0
        while not heard.exists() and app.poll() is None and time.monotonic() < deadline:
            subprocess.run(["paplay", "--device=speaker", str(speech)], env=env, check=True)
            plays += 1
            time.sleep(1.0)
        try:
            code = app.wait(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            fail("the app did not finish its script", log())
        if code != 0:
            fail("the app exited with %d" % code, log())

        listening = json.loads((work / "listening.json").read_text())
        view = element(json.loads(heard.read_text()), "prompter-script-view")
        if view is None or not isinstance(view["value"], dict):
            fail("no script view in the dump", log())
        world_end = SCRIPT_TEXT.index("world") + len("world")
        focus = view["value"]
        print("played %d times; listening dump: %d elements; reading position %s" %
              (plays, len(listening["elements"]), focus))
        if max(focus["readingEnd"], focus["confirmedEnd"]) < world_end:
            fail("the reading position did not move past \"world\" (%s)" % focus, log())
        left = json.loads((work / "left.json").read_text())
        if element(left, "prompter-script-view") is not None or element(left, "desktop-script-start") is None:
            fail("Esc did not leave the prompter", log())
        print("the reading position moved past \"world\"; the app left the prompter and exited 0")
    finally:
        if app and app.poll() is None:
            # xvfb-run, its X server and the app are one process group of the test's own.
            os.killpg(app.pid, signal.SIGKILL)
        stop_process(server)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
