#!/usr/bin/env python3
"""The program's windows as a desktop with a window manager sees them.

Starts a virtual X server with two X screens and openbox on each, runs the real program with UI
scripts, and between the steps reads what the window manager holds: _NET_WM_STATE,
_NET_WM_DESKTOP and the geometry (xprop, xwininfo), and the files the program stored. Checks:
keep on top on, restored at the next start, off; the floating output above after every desktops
change of the picker, and held to its screen's size when the window manager resizes it;
external -> floating -> external on the right screen each time, with the stored mode and display
name following; the click-through key as the picker's hint and the Window menu name it; the dark
theme's menu bar; the top strip docked from the prompter and from the home (the frame read with
xwininfo) and put back; a minimized window brought back by a second start. Screenshots go to
SCREENSHOTS.

Usage: desktop_windows_check.py ORATELLE SCREENSHOTS
"""
import ctypes
import ctypes.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import element_text, home_env, png_mean_brightness, start_xvfb, write_settings  # noqa: E402

SCREENS = [(1440, 900), (1280, 720)]
ALL_DESKTOPS = 0xFFFFFFFF
STEP_LIMIT_S = 90
SETTLE_LIMIT_S = 20


def run(args, env, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True).stdout


class Desktop:
    """Xvfb with the screens above and openbox managing each of them."""

    def __init__(self, folder):
        server, self.display = start_xvfb(folder, SCREENS)
        self.processes = [server]
        for index in range(len(SCREENS)):
            env = dict(os.environ, DISPLAY=f"{self.display}.{index}")
            self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + SETTLE_LIMIT_S
        while not all(self.managed(index) for index in range(len(SCREENS))):
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not take the screens")
            time.sleep(0.1)

    def env(self, screen):
        return dict(os.environ, DISPLAY=f"{self.display}.{screen}")

    def managed(self, screen):
        out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], self.env(screen), check=False)
        return "window id" in out

    def windows(self):
        """The managed windows of the program, on every screen."""
        found = []
        for screen in range(len(SCREENS)):
            env = self.env(screen)
            clients = run(["xprop", "-root", "_NET_CLIENT_LIST"], env, check=False)
            if "#" not in clients:
                continue
            for window in clients.split("#", 1)[1].replace(",", " ").split():
                props = run(["xprop", "-id", window, "WM_CLASS", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                             "_NET_WM_DESKTOP"], env, check=False)
                if '"Oratelle"' not in props:
                    continue
                values = window_info(window, env)
                types = props.split("_NET_WM_WINDOW_TYPE(ATOM) =", 1)[-1].splitlines()[0]
                kind = "output" if "UTILITY" in types.split(",")[0] else (
                    "main" if "NORMAL" in types.split(",")[0] else "other")
                desktop = props.split("_NET_WM_DESKTOP(CARDINAL) =", 1)
                found.append({
                    "id": int(window, 0),
                    "screen": screen,
                    "kind": kind,
                    "above": "_NET_WM_STATE_ABOVE" in props,
                    "hidden": "_NET_WM_STATE_HIDDEN" in props,
                    "desktop": int(desktop[1].split()[0]) if len(desktop) > 1 else None,
                    "rect": rect_of(values),
                    "frame": rect_of(window_info(frame_of(window, env), env)),
                })
        return found

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def window_info(window, env, *options):
    """xwininfo's "key: value" lines about the window."""
    values = {}
    for line in run(["xwininfo", *options, "-id", str(window)], env, check=False).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return values


def rect_of(values):
    return tuple(int(values.get(k, "-1")) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def frame_of(window, env):
    """The window manager's frame around a client window: its ancestor just below the root."""
    while True:
        tree = window_info(window, env, "-tree")
        parent = tree.get("Parent window id", "").split(" ", 1)[0]
        if not parent or parent == tree.get("Root window id", "").split(" ", 1)[0]:
            return window
        window = parent


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


def window_manager_resize(display, window, width, height):
    """Asks the window manager to resize the window, as a person dragging its edge does
    (_NET_MOVERESIZE_WINDOW from a user action): the program hears of it only afterwards."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open {display}")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"_NET_MOVERESIZE_WINDOW", 0)
    event.xclient.format = 32
    event.xclient.data[0] = (1 << 10) | (1 << 11) | (2 << 12)  # width and height, from the user
    event.xclient.data[3] = width
    event.xclient.data[4] = height
    substructure = (1 << 19) | (1 << 20)
    x11.XSendEvent(connection, x11.XDefaultRootWindow(connection), 0, substructure, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


class ProgramRun:
    """One start of the program with a UI script whose steps wait for the checks in between."""

    def __init__(self, desktop, oratelle, home, steps, args=()):
        self.folder = tempfile.mkdtemp(dir=home)
        lines = []
        for index, actions in enumerate(steps):
            lines += actions + ["wait 300", f"dump {self.step_file(index)}", f"await {self.go_file(index)}"]
        script = os.path.join(self.folder, "script.txt")
        with open(script, "w") as out:
            out.write("\n".join(lines) + "\n")
        env = desktop.env(0)
        env.update(home_env(home), ORATELLE_UI_SCRIPT=script)
        env.pop("WAYLAND_DISPLAY", None)
        self.log = open(os.path.join(self.folder, "program.log"), "w")
        self.process = subprocess.Popen([oratelle] + list(args), env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def step_file(self, index):
        return os.path.join(self.folder, f"step-{index}.json")

    def go_file(self, index):
        return os.path.join(self.folder, f"go-{index}")

    def wait_for_step(self, index):
        deadline = time.monotonic() + STEP_LIMIT_S
        while not os.path.exists(self.step_file(index)):
            if self.process.poll() is not None:
                raise RuntimeError(f"the program ended with {self.process.returncode} before step {index}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"step {index} did not come")
            time.sleep(0.1)
        time.sleep(0.1)  # the dump is written in one go; let it close
        with open(self.step_file(index)) as dump:
            return json.load(dump)

    def release(self, index):
        open(self.go_file(index), "w").close()

    def finish(self):
        try:
            code = self.process.wait(timeout=STEP_LIMIT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "killed"
        self.log.close()
        return code

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def settled(check):
    """None once check() has answered None three times in a row, else its last complaint."""
    deadline = time.monotonic() + SETTLE_LIMIT_S
    streak = 0
    complaint = "never checked"
    while time.monotonic() < deadline:
        complaint = check()
        streak = streak + 1 if complaint is None else 0
        if streak >= 3:
            return None
        time.sleep(0.2)
    return complaint


def only(windows, kind):
    matching = [w for w in windows if w["kind"] == kind]
    return matching[0] if len(matching) == 1 else None


def expect_window(desktop, kind, above, desktops, screen=None, rect=None, inside=None):
    def check():
        windows = desktop.windows()
        window = only(windows, kind)
        if window is None:
            return f"no single {kind} window among {windows}"
        problems = []
        if window["above"] != above:
            problems.append(f"_NET_WM_STATE_ABOVE {'missing' if above else 'set'}")
        if window["desktop"] != desktops:
            problems.append(f"_NET_WM_DESKTOP {window['desktop']}, not {desktops}")
        if screen is not None and window["screen"] != screen:
            problems.append(f"on screen {window['screen']}, not {screen}")
        if rect is not None and window["rect"] != rect:
            problems.append(f"at {window['rect']}, not {rect}")
        if inside is not None:
            x, y, w, h = window["rect"]
            if x < 0 or y < 0 or x + w > inside[0] or y + h > inside[1]:
                problems.append(f"at {window['rect']}, not inside {inside}")
        return "; ".join(problems) or None
    return settled(check)


def expect_frame(desktop, kind, frame):
    """The window's frame, title bar included, as the window manager drew it."""
    def check():
        window = only(desktop.windows(), kind)
        if window is None:
            return f"no single {kind} window"
        return None if window["frame"] == frame else f"framed at {window['frame']}, not {frame}"
    return settled(check)


def remember_rect(desktop, kind, memory):
    """Keeps the window's own area for a later check; a complaint when there is no such window."""
    window = only(desktop.windows(), kind)
    if window is None:
        return f"no single {kind} window"
    memory[kind] = window["rect"]
    return None


def expect_hidden(desktop, kind, hidden):
    """The window minimized (_NET_WM_STATE_HIDDEN) or not."""
    def check():
        window = only(desktop.windows(), kind)
        if window is None:
            return f"no single {kind} window"
        return None if window["hidden"] == hidden else f"_NET_WM_STATE_HIDDEN {'missing' if hidden else 'set'}"
    return settled(check)


def plain_start(desktop, oratelle, home):
    """A second start on the same library, as from the desktop's menu: it hands over and exits 0."""
    env = desktop.env(0)
    env.update(home_env(home))
    env.pop("WAYLAND_DISPLAY", None)
    try:
        done = subprocess.run([oratelle], env=env, capture_output=True, text=True, timeout=STEP_LIMIT_S)
    except subprocess.TimeoutExpired:
        return "a second start did not end (it did not hand over)"
    return None if done.returncode == 0 else f"a second start ended with {done.returncode}: {done.stderr[-500:]}"


def expect_resize_capped(desktop, screen):
    """A window-manager resize far past the screen leaves the output as large as the screen."""
    output = only(desktop.windows(), "output")
    if output is None:
        return "no single output window"
    window_manager_resize(f"{desktop.display}.{screen}", output["id"], 3000, 2000)
    width, height = SCREENS[screen]

    def check():
        window = only(desktop.windows(), "output")
        if window is None:
            return "no single output window"
        return None if window["rect"][2:] == (width, height) else f"sized {window['rect'][2:]}, not {(width, height)}"
    return settled(check)


def expect_absent(desktop, kind):
    def check():
        windows = desktop.windows()
        return None if not [w for w in windows if w["kind"] == kind] else f"a {kind} window is left: {windows}"
    return settled(check)


def stored(home, key):
    with open(os.path.join(home, ".config", "oratelle", "host-defaults.json")) as defaults:
        return json.load(defaults).get(key)


def expect_stored(home, mode, name):
    def check():
        try:
            got = (stored(home, "OratellePrompterLastMode"), stored(home, "OratellePrompterLastDisplayName"))
        except (OSError, ValueError) as error:
            return str(error)
        return None if got == (mode, name) else f"stored {got}, not {(mode, name)}"
    return settled(check)


def menu_shortcut(dump, menu_title, text):
    for menu in dump.get("menus", []):
        if menu.get("title") == menu_title:
            for item in menu.get("items", []):
                if item.get("text", "").endswith(text):
                    return item.get("shortcut")
    return None


def main():
    oratelle, screenshots = sys.argv[1], sys.argv[2]
    os.makedirs(screenshots, exist_ok=True)
    home = tempfile.mkdtemp(prefix="oratelle-desktop-")
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    failures = []
    desktop = Desktop(home)
    current = 0  # openbox starts every screen on its first desktop
    floating_home = (SCREENS[0][0], SCREENS[0][1])
    external = (0, 0, SCREENS[1][0], SCREENS[1][1])
    picker = ["click desktop-prompter-output-switch", "wait 500"]
    # Docked to the top strip: 640 x 240, title bar included, centred at the top of the screen.
    strip = ((SCREENS[0][0] - 640) // 2, 0, 640, 240)
    before_dock = {}
    try:
        write_settings(home, language="en", themeMode="light")
        # Name, the UI script's lines, and the checks once they ran.
        first = [
            ("floating output opens above", [], lambda dump: [
                expect_window(desktop, "output", True, current, screen=0, inside=floating_home),
                expect_window(desktop, "main", False, current, screen=0)]),
            ("before the dock", [], lambda dump: [remember_rect(desktop, "main", before_dock)]),
            ("docked from the prompter", ["click desktop-prompter-top-strip"], lambda dump: [
                expect_frame(desktop, "main", strip)]),
            ("undocked from the prompter", ["click desktop-prompter-top-strip"], lambda dump: [
                expect_window(desktop, "main", False, current, screen=0, rect=before_dock.get("main"))]),
            ("window-manager resize", [], lambda dump: [expect_resize_capped(desktop, 0)]),
            ("keep on top", ["key Meta+Alt+T"], lambda dump: [
                expect_window(desktop, "main", True, ALL_DESKTOPS, screen=0)]),
            ("picker: all desktops", picker + ["click prompter-output-desktops-all"], lambda dump: [
                expect_window(desktop, "output", True, ALL_DESKTOPS, screen=0)]),
            ("picker: above full-screen", ["click prompter-output-desktops-fullscreen"], lambda dump: [
                expect_window(desktop, "output", True, ALL_DESKTOPS, screen=0)]),
            ("picker: current desktop", ["click prompter-output-desktops-current"], lambda dump: [
                expect_window(desktop, "output", True, current, screen=0)]),
            ("picker: click-through hint", ["click prompter-output-body-passthrough", "wait 300",
                                            f"shot {screenshots}/desktop-output-picker-hint.png"], lambda dump: [
                None if "press Super+Alt+P to turn off" in (element_text(dump, "prompter-output-passthrough-hint")
                                                            or "")
                else f"hint reads {element_text(dump, 'prompter-output-passthrough-hint')!r}",
                None if menu_shortcut(dump, "Window", "Output Window Click-through") == "Super+Alt+P"
                else f"menu shows {menu_shortcut(dump, 'Window', 'Output Window Click-through')!r}",
                expect_window(desktop, "output", True, current, screen=0)]),
            ("external display", ["click prompter-output-body-passthrough", "wait 300",
                                  "waitenabled prompter-output-external", "click prompter-output-external"], lambda dump: [
                expect_window(desktop, "output", False, current, screen=1, rect=external),
                expect_stored(home, "externalDisplay", "screen")]),
            ("back to floating", picker + ["click prompter-output-floating"], lambda dump: [
                expect_window(desktop, "output", True, current, screen=0, inside=floating_home),
                expect_stored(home, "floating", "screen")]),
            ("external again", picker + ["waitenabled prompter-output-external", "click prompter-output-external"],
             lambda dump: [
                expect_window(desktop, "output", False, current, screen=1, rect=external),
                expect_stored(home, "externalDisplay", "screen")]),
            ("leaving the prompter closes the output", ["click desktop-prompter-back", "wait 1000"], lambda dump: [
                expect_absent(desktop, "output")]),
        ]
        second = [
            ("keep on top restored at start-up", [f"shot {screenshots}/desktop-dark-menu-bar.png"], lambda dump: [
                expect_window(desktop, "main", True, ALL_DESKTOPS, screen=0),
                None if png_mean_brightness(f"{screenshots}/desktop-dark-menu-bar.png", range(2, 18)) < 90
                else "the menu bar is light in the dark theme"]),
            ("keep on top off", ["key Meta+Alt+T"], lambda dump: [
                expect_window(desktop, "main", False, current, screen=0),
                remember_rect(desktop, "main", before_dock)]),
            ("docked from the home", ["click menu-dock", f"shot {screenshots}/desktop-docked-home.png"],
             lambda dump: [expect_frame(desktop, "main", strip)]),
            ("undocked from the home", ["click menu-dock"], lambda dump: [
                expect_window(desktop, "main", False, current, screen=0, rect=before_dock.get("main"))]),
            ("minimized from the Window menu", ["click menu-minimize"], lambda dump: [
                expect_hidden(desktop, "main", True)]),
            # A second start hands over to the running app, whose window comes back.
            ("a second start brings the window back", [], lambda dump: [
                plain_start(desktop, oratelle, home), expect_hidden(desktop, "main", False)]),
        ]
        for label, steps, args, before in (("first start", first, ["--open-output=floating"], None),
                                           ("second start, dark theme", second, [],
                                            lambda: write_settings(home, themeMode="dark"))):
            if before:
                before()
            program = ProgramRun(desktop, oratelle, home, [actions for _, actions, _ in steps], args)
            try:
                for index, (name, _, check) in enumerate(steps):
                    dump = program.wait_for_step(index)
                    for problem in check(dump):
                        if problem:
                            failures.append(f"{label}, {name}: {problem}")
                            print(f"FAIL {label}, {name}: {problem}", flush=True)
                    program.release(index)
                code = program.finish()
                if code != 0:
                    failures.append(f"{label}: the program ended with {code}")
            except RuntimeError as error:
                failures.append(f"{label}: {error}")
                with open(os.path.join(program.folder, "program.log")) as log:
                    print(log.read()[-3000:])
            finally:
                program.stop()
    finally:
        desktop.close()
    if failures:
        print(f"\n{len(failures)} check(s) failed; files in {home}")
        return 1
    shutil.rmtree(home, ignore_errors=True)
    print("every window check held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
