"""What the checks that drive the real program on a virtual X server share: starting Xvfb, the
environment of a home of its own, the build's assets with or without the speech model, a virtual
microphone, reading a UI-script dump and reading the pixels of a screenshot.

Each check puts this folder on sys.path from its own location and imports it.
"""
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import time
import zlib

MODEL_FOLDER = "sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17"


def fail(message, log=""):
    """Prints the log and the failure, and ends the check with exit code 1."""
    print(log)
    print("FAILED: " + message)
    sys.exit(1)


def start_xvfb(folder, screens):
    """Starts Xvfb with the given (width, height) screens, its log in FOLDER; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    screen_args = []
    for index, (width, height) in enumerate(screens):
        screen_args += ["-screen", str(index), f"{width}x{height}x24"]
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"] + screen_args,
                              pass_fds=[write_end], stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(folder, "xvfb.log"), "w"))
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, f":{number}"


def program_env(**values):
    """A clean environment for one start of the program: PATH, VALUES, and a sanitized build's
    run-time options (the suppressions of third-party leaks) when the test runs under them."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    env.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
    env.update(values)
    return env


def home_env(home):
    """The variables that give one start of the program HOME as its home, on X (xcb)."""
    return dict(HOME=home, QT_QPA_PLATFORM="xcb",
                XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"))


def write_settings(home, **values):
    """Sets VALUES in the app settings stored in HOME, keeping the others."""
    folder = os.path.join(home, ".config", "oratelle")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "preferences.json")
    preferences = {}
    if os.path.exists(path):
        with open(path) as file:
            preferences = json.load(file)
    settings = json.loads(preferences.get("app_settings", "{}"))
    settings.update(values)
    preferences["app_settings"] = json.dumps(settings)
    with open(path, "w") as file:
        json.dump(preferences, file)


def asset_base(build, work, test_model=None):
    """An asset folder under WORK (a pathlib.Path) linking the build's assets without the speech
    model; with TEST_MODEL (a folder holding model.int8.onnx and tokens.txt) that model stands in
    the speech model's folder."""
    base = work / "base"
    models = base / "assets" / "models"
    models.mkdir(parents=True)
    for entry in (build / "assets").iterdir():
        if entry.name != "models":
            (base / "assets" / entry.name).symlink_to(entry)
    for entry in (build / "assets" / "models").iterdir():
        if entry.name != MODEL_FOLDER:
            (models / entry.name).symlink_to(entry)
    if test_model is not None:
        (models / MODEL_FOLDER).mkdir()
        for name in ("model.int8.onnx", "tokens.txt"):
            shutil.copy(test_model / name, models / MODEL_FOLDER / name)
    (base / "AssetManifest.json").symlink_to(build / "AssetManifest.json")
    return base


def start_virtual_microphone(work, env):
    """Starts a PulseAudio server of the test's own (its socket in ENV's XDG_RUNTIME_DIR; it never
    touches a user's server) with a null sink "speaker" and a source "microphone" that records what
    the speaker plays; sets PULSE_SERVER in ENV (Debian's Qt Multimedia records through libpulse)
    and returns the server process. Its log goes to WORK/pulseaudio.log."""
    work = pathlib.Path(work)
    runtime = pathlib.Path(env["XDG_RUNTIME_DIR"])
    socket = runtime / "pulse" / "native"
    setup = work / "virtual-microphone.pa"
    setup.write_text(
        "load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n"
        "load-module module-null-sink sink_name=speaker rate=16000\n"
        "load-module module-remap-source master=speaker.monitor source_name=microphone channels=1 "
        "channel_map=mono master_channel_map=front-left\n"
        "set-default-sink speaker\n"
        "set-default-source microphone\n" % socket)
    (runtime / "pulse").mkdir(parents=True, exist_ok=True)
    log = open(work / "pulseaudio.log", "w")
    # It leaves by itself a minute after its last client, should the test be killed.
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=60", "--use-pid-file=no",
         "--disable-shm=yes", "-F", str(setup)],
        env=env, stdout=log, stderr=subprocess.STDOUT)
    env["PULSE_SERVER"] = "unix:%s" % socket
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        info = subprocess.run(["pactl", "info"], env=env, capture_output=True, text=True)
        if info.returncode == 0 and "Default Source: microphone" in info.stdout:
            return server
        if server.poll() is not None:
            break
        time.sleep(0.2)
    server.kill()
    fail("the test's PulseAudio server did not start", (work / "pulseaudio.log").read_text())


def stop_process(process):
    """Ends a helper process the check started (terminate, then kill after 10 s)."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()


def element(dump, key):
    """The element of a UI-script dump with KEY, or None (also for no dump)."""
    for item in (dump or {}).get("elements", []):
        if item.get("key") == key:
            return item
    return None


def elements_starting(dump, prefix):
    return [item for item in (dump or {}).get("elements", []) if item.get("key", "").startswith(prefix)]


def element_text(dump, key):
    """The text of the element with KEY ("" when it has none), or None when there is no such element."""
    item = element(dump, key)
    return None if item is None else (item.get("text") or "")


def png_rows(path):
    """Yields (row index, RGB(A) bytes, channels) for each row of an 8-bit RGB or RGBA PNG, top down."""
    with open(path, "rb") as file:
        data = file.read()
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour = header[0], header[1], header[2], header[3]
    if depth != 8 or colour not in (2, 6):
        raise ValueError(f"PNG form {depth}/{colour} not read here")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        yield y, line, channels


def png_pixel(path, x, y):
    """The RGB colour at (x, y) of an 8-bit RGB or RGBA PNG."""
    for row, line, channels in png_rows(path):
        if row == y:
            return tuple(line[x * channels:x * channels + 3])
    raise ValueError(f"{path} has no row {y}")


def png_mean_brightness(path, rows):
    """Mean of (r + g + b) / 3 over the given rows of an 8-bit RGB or RGBA PNG."""
    total, count = 0, 0
    for y, line, channels in png_rows(path):
        if y in rows:
            for x in range(len(line) // channels):
                total += sum(line[x * channels:x * channels + 3]) / 3
                count += 1
    return total / max(count, 1)
