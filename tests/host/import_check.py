#!/usr/bin/env python3
"""A long document import as a person meets it in the real program, on a virtual X server.

A PDF of many pages, made at test time, is imported from the library and from the editor over a
script: the import shows its progress ("Page n of N") with Cancel, and Cancel ends it there: no
editor opens, the editor's text stays, and no PDF reader process is left. A queued share whose PDF
ends its reader (a stand-in reader that aborts) is reported once and leaves the queue: the next
start says nothing. Screenshots go to SCREENSHOTS.

Usage: import_check.py ORATELLE SCREENSHOTS
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import element, elements_starting, home_env, start_xvfb, write_settings  # noqa: E402

RUN_LIMIT_S = 180
PAGES = 50000
READER = "oratelle-pdf-reader"


def write_long_pdf(path, pages):
    """A PDF of PAGES pages, each holding the same six lines of text (one shared content stream):
    small on disk, some seconds of reading per ten thousand pages."""
    lines = [f"Paragraph {i}: the quarterly review of the product roadmap and the hiring plan." for i in range(6)]
    content = "BT /F1 11 Tf 14 TL 56 760 Td " + " ".join(f"({line}) Tj T*" for line in lines) + " ET"
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               4: f"<< /Length {len(content)} >>\nstream\n{content}\nendstream"}
    page = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents 4 0 R >>")
    for index in range(pages):
        objects[5 + index] = page
    objects[2] = f"<< /Type /Pages /Kids [{' '.join(f'{5 + i} 0 R' for i in range(pages))}] /Count {pages} >>"
    out = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += f"{number} 0 obj\n{objects[number]}\nendobj\n".encode()
    start = len(out)
    size = max(objects) + 1
    out += f"xref\n0 {size}\n0000000000 65535 f \n".encode()
    for number in range(1, size):
        out += f"{offsets[number]:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {size} /Root 1 0 R >>\nstartxref\n{start}\n%%EOF\n".encode()
    with open(path, "wb") as file:
        file.write(out)


def program_env(display, home, **extra):
    os.makedirs(os.path.join(home, "runtime"), mode=0o700, exist_ok=True)
    env = {key: value for key, value in os.environ.items() if not key.startswith(("LC_", "LANG", "WAYLAND"))}
    env.update(home_env(home), DISPLAY=display, LANG="C.UTF-8")
    env.update(extra)
    return env


def load(path):
    with open(path) as file:
        return json.load(file)


def descendants(pid):
    """The (pid, name) of every process below PID."""
    found, waiting = [], [pid]
    while waiting:
        parent = waiting.pop()
        try:
            tasks = os.listdir(f"/proc/{parent}/task")
        except FileNotFoundError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{parent}/task/{task}/children") as file:
                    children = [int(child) for child in file.read().split()]
            except FileNotFoundError:
                continue
            for child in children:
                try:
                    with open(f"/proc/{child}/comm") as file:
                        found.append((child, file.read().strip()))
                except FileNotFoundError:
                    continue
                waiting.append(child)
    return found


def run_with_pauses(oratelle, env, folder, lines, pauses):
    """Runs the UI script LINES. Each "pause NAME" line waits for the check: the program is paused
    there while pauses[NAME](pid) runs. Returns (exit code, output)."""
    script_lines = []
    for line in lines:
        if line.startswith("pause "):
            name = line.split(" ", 1)[1]
            script_lines += [f"dump {os.path.join(folder, name + '.reached')}",
                             f"await {os.path.join(folder, name + '.go')}"]
        else:
            script_lines.append(line)
    script = os.path.join(folder, "script.txt")
    with open(script, "w") as out:
        out.write("\n".join(script_lines) + "\n")
    log = open(os.path.join(folder, "output.log"), "w+")
    program = subprocess.Popen([oratelle], env=dict(env, ORATELLE_UI_SCRIPT=script), stdout=log,
                               stderr=subprocess.STDOUT)
    deadline = time.monotonic() + RUN_LIMIT_S
    waiting = list(pauses)
    while program.poll() is None and time.monotonic() < deadline:
        if waiting and os.path.exists(os.path.join(folder, waiting[0] + ".reached")):
            name = waiting.pop(0)
            pauses[name](program.pid)
            open(os.path.join(folder, name + ".go"), "w").close()
        time.sleep(0.1)
    if program.poll() is None:
        program.kill()
        program.wait()
        code = "timeout"
    else:
        code = program.returncode
    log.seek(0)
    return code, log.read()


def check_cancel(oratelle, display, work, shots, failures):
    """From the library and from the editor: progress with the page count, Cancel, nothing changed."""
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    write_settings(home, language="en-US", themeMode="light")
    pdf = os.path.join(folder, "long-talk.pdf")
    write_long_pdf(pdf, PAGES)
    step = lambda name: os.path.join(folder, name)
    readers_left = {}
    readers_running = []

    def while_reading(pid):
        readers_running.extend(entry for entry in descendants(pid) if entry[1].startswith(READER[:15]))

    def after_cancel(name):
        def check(pid):
            # The reader is stopped by the time Cancel returns, or very soon after.
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                readers_left[name] = [entry for entry in descendants(pid) if entry[1].startswith(READER[:15])]
                if not readers_left[name]:
                    break
                time.sleep(0.1)
        return check

    code, output = run_with_pauses(oratelle, program_env(display, home), folder, [
        "resize 1100 760", "wait 300", f"dump {step('before.json')}",
        "click desktop-script-import", "wait 800", f"type {pdf}", "key Return",
        "waitfor import-progress 30000", "wait 1500",
        f"screens {shots}/import-progress-en.png", f"dump {step('library-progress.json')}", "pause library-reading",
        "click import-progress-cancel", "wait 300", "pause library-cancelled",
        "wait 1000", f"dump {step('library-after.json')}",
        "click desktop-script-new", "wait 500", "click desktop-editor-title", "type Talk",
        "click desktop-editor-content", "type My own words", "key Ctrl+S", "wait 500",
        "click desktop-editor-import", "wait 800", f"type {pdf}", "key Return",
        "waitfor import-progress 30000", "wait 1500", f"dump {step('editor-progress.json')}",
        "click import-progress-cancel", "wait 300", "pause editor-cancelled",
        "wait 1000", f"dump {step('editor-after.json')}",
    ], {"library-reading": while_reading, "library-cancelled": after_cancel("library"),
        "editor-cancelled": after_cancel("editor")})
    if code != 0:
        failures.append(f"import run: exit {code}: {output[-2000:]}")
        return
    if not readers_running:
        failures.append("while the import showed its progress no PDF reader process was found")
    rows_before = [r["key"] for r in elements_starting(load(step("before.json")), "desktop-script-row-")]
    for where in ("library", "editor"):
        dump = load(step(f"{where}-progress.json"))
        label = element(dump, "import-progress-label")
        shown = re.fullmatch(r"Importing long-talk\.pdf…\nPage (\d+) of (\d+)", label["text"]) if label else None
        if ([d["title"] for d in dump["dialogs"]] != ["Import File"] or not shown or
                not 1 <= int(shown.group(1)) < PAGES or int(shown.group(2)) != PAGES):
            failures.append(f"{where}: the import's progress reads {label and label['text']!r}, "
                            f"dialogs {[d['title'] for d in dump['dialogs']]}")
        if not element(dump, "import-progress-cancel"):
            failures.append(f"{where}: the import's progress offers no Cancel")
        if readers_left.get(where):
            failures.append(f"{where}: after Cancel the PDF reader still runs: {readers_left[where]}")
        dump = load(step(f"{where}-after.json"))
        if dump["dialogs"]:
            failures.append(f"{where}: after Cancel dialogs {[d['title'] for d in dump['dialogs']]} are open")
    dump = load(step("library-after.json"))
    if elements_starting(dump, "desktop-editor"):
        failures.append("a cancelled import from the library opened the editor")
    if [r["key"] for r in elements_starting(dump, "desktop-script-row-")] != rows_before:
        failures.append("a cancelled import from the library changed the list")
    dump = load(step("editor-after.json"))
    content = element(dump, "desktop-editor-content")
    title = element(dump, "desktop-editor-title")
    if not content or content["text"] != "My own words" or not title or title["value"] != "Talk":
        failures.append(f"a cancelled import changed the editor: {content and content['text'][:80]!r}, "
                        f"title {title and title['value']!r}")
    if any("Import" in text and "fail" in text.lower() for text in dump["texts"]):
        failures.append(f"a cancelled import says it failed: {dump['texts']}")


def check_share_that_ends_its_reader(oratelle, display, work, failures):
    """A share queued with a PDF that ends the reader: one notice, then gone from the queue."""
    home = tempfile.mkdtemp(dir=work)
    folder = tempfile.mkdtemp(dir=work)
    write_settings(home, language="en-US", themeMode="light")
    reader = os.path.join(folder, "aborting-reader")
    with open(reader, "w") as file:
        file.write("#!/bin/sh\ncat >/dev/null\nkill -ABRT $$\n")
    os.chmod(reader, 0o700)
    queue = os.path.join(home, ".local", "share", "Oratelle", "ServiceImports")
    os.makedirs(queue)
    pdf = os.path.join(queue, "TALK.pdf")
    write_long_pdf(pdf, 1)
    with open(os.path.join(queue, "TALK.json"), "w") as file:
        json.dump({"id": "TALK", "createdAt": "2026-01-05T09:00:00Z",
                   "items": [{"kind": "file", "path": pdf, "fileName": "talk.pdf", "mimeType": "application/pdf"}]},
                  file)
    env = program_env(display, home, ORATELLE_PDF_READER=reader)
    notices = []
    for start in ("first", "second"):
        shown = os.path.join(folder, f"{start}.json")
        lines = ["waitfor snack-bar-text 30000"] if start == "first" else ["wait 4000"]
        code, output = run_with_pauses(oratelle, env, folder, lines + [f"dump {shown}"], {})
        if code != 0:
            failures.append(f"share queue, {start} start: exit {code}: {output[-2000:]}")
            return
        notices.append([t for t in load(shown)["texts"] if t.startswith("Share import")])
    if notices[0] != ["Share import failed: PDF could not be read: the reader stopped on it"]:
        failures.append(f"a share whose PDF ends the reader: the first start says {notices[0]}")
    if notices[1]:
        failures.append(f"the share was tried again at the next start: {notices[1]}")
    if os.path.exists(os.path.join(queue, "TALK.json")):
        failures.append("the share whose PDF ends the reader is still queued")


def main():
    oratelle, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="oratelle-import-")
    failures = []
    server, display = start_xvfb(work, [(1440, 900)])
    try:
        check_cancel(oratelle, display, work, shots, failures)
        check_share_that_ends_its_reader(oratelle, display, work, failures)
    finally:
        server.terminate()
        server.wait(timeout=10)
    if failures:
        print("\n".join(failures))
        print(f"(runs kept in {work})")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
