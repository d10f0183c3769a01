#!/usr/bin/env python3
"""How the real program ends, run the way a presenter runs it: on a virtual X server (xcb), in a
home of its own, driven by UI scripts. Every run must end with exit code 0, and its output must
hold no sanitizer report (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer), no
"corrupted" heap message and no disposal that failed on a container already gone.

Checks (pick with --check, default all):
  quit      the prompter open, then Ctrl+Q; then Window > Close Window; then closing the window
            (the runs take turns), --quit-runs times;
  link      started with an expired password-reset link while the backend cannot be reached.

Usage: program_end_check.py ORATELLE [--check quit|link] [--quit-runs N] [--valgrind]

--valgrind runs the program under valgrind's memcheck (for a build without sanitizers).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

RUN_LIMIT_S = 600
RECOVERY_LINK = ("io.supabase.oratelle://login-callback#access_token=expired.access.token"
                 "&refresh_token=expired-refresh&expires_in=3600&token_type=bearer&type=recovery")
# What a run prints when memory or the shutdown order went wrong.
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


def run_program(oratelle, home, script_lines, args=()):
    """Runs the program once under its own Xvfb; returns (exit code, output)."""
    script = os.path.join(home, "script.txt")
    with open(script, "w") as out:
        out.write("\n".join(script_lines) + "\n")
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb", ORATELLE_UI_SCRIPT=script,
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    # Leaks of libraries at exit are not what this checks; memory errors and UB are.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1440x900x24"] + WRAPPER + [oratelle] + list(args)
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT_S)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        out = (expired.stdout or b"").decode(errors="replace") + (expired.stderr or b"").decode(errors="replace")
        return "timed out", out


def fresh_home(parent):
    home = tempfile.mkdtemp(dir=parent)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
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
        lines = ["click desktop-script-start", "wait 1500"] + actions + ["wait 3000", f"dump {not_quit}"]
        code, output = run_program(oratelle, home, lines)
        found = problems_of(f"quit {index + 1} ({name})", code, output, not_quit)
        print(f"quit {index + 1}/{runs} by {name}: {'ok' if not found else 'FAILED'}", flush=True)
        failures += found
    return failures


def check_link(oratelle, parent):
    home = fresh_home(parent)
    # The backend of the build cannot be reached from a test: the link's user look-up fails.
    code, output = run_program(oratelle, home, ["wait 2000"], [RECOVERY_LINK])
    failures = problems_of("recovery link without a backend", code, output)
    if "expired.access.token" in output or "expired-refresh" in output:
        failures.append("recovery link: a token of the link is in the output")
    print(f"recovery link without a backend: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("oratelle")
    parser.add_argument("--check", choices=["quit", "link"], action="append")
    parser.add_argument("--quit-runs", type=int, default=3)
    parser.add_argument("--valgrind", action="store_true")
    options = parser.parse_args()
    if options.valgrind:
        WRAPPER[:] = ["valgrind", "--error-exitcode=97", "--leak-check=no", "--trace-children=no"]
    checks = options.check or ["quit", "link"]
    parent = tempfile.mkdtemp(prefix="oratelle-end-")
    failures = []
    if "quit" in checks:
        failures += check_quit(options.oratelle, parent, options.quit_runs)
    if "link" in checks:
        failures += check_link(options.oratelle, parent)
    if failures:
        print("\n".join(failures))
        print(f"files in {parent}")
        return 1
    shutil.rmtree(parent, ignore_errors=True)
    print("every run ended cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
