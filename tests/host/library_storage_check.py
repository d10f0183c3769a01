#!/usr/bin/env python3
"""Where the library lives and what a user meets when it is damaged, on the real program (a
virtual X server, a home of its own, UI scripts). Every run must end with exit code 0.

Checks (pick with --check, default all):
  move      a library an earlier version left in ~/Documents, its scripts in the -wal only, moves
            to ~/.local/share/Oratelle at the next start with every script; nothing is left in
            Documents; the library and the preferences are 0600 in 0700 folders;
  damaged   a library file that is no database: the failure view names the file kept aside in
            the data folder, offers Retry and the recovery, and has the menu bar; the recovery
            opens the home and keeps the damaged bytes;
  runtime   a library whose list pages were overwritten (the start-up check passes): the home
            offers the same recovery; afterwards the library is new and empty;
  zh-TW     LANG=zh_TW.UTF-8 with the language left to the system shows traditional Chinese.

Usage: library_storage_check.py ORATELLE SCREENSHOTS [--check move|damaged|runtime|zh-TW]
"""
import argparse
import json
import os
import random
import shutil
import sqlite3
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from program_end_check import RUN_LIMIT_S, fresh_home, load, problems_of, program_start  # noqa: E402

DB = "oratelle_db.sqlite"
TRANSLATIONS = os.path.join(HERE, "..", "..", "translations")


def run(oratelle, home, lines, extra_env=None):
    command, env = program_start(oratelle, home, lines)
    env.update(extra_env or {})
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT_S)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired:
        return "timed out", ""


def data_folder(home):
    return os.path.join(home, ".local", "share", "Oratelle")


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def first_start(oratelle, home):
    """Lets the program make its library (demo scripts included) and quit."""
    code, output = run(oratelle, home, ["wait 2000"])
    return problems_of("first start", code, output)


def add_scripts(path, titles, content="Words kept by the library. ", checkpoint=True):
    """Adds scripts through SQLite itself; without a checkpoint they stay in the -wal only (the
    writer is ended at once, as a killed program would be)."""
    script = f"""
import json, os, sqlite3, sys
db = sqlite3.connect({path!r}, isolation_level=None)
db.execute("PRAGMA wal_autocheckpoint=0")
db.execute("BEGIN")
for n, title in enumerate(json.loads(sys.argv[1])):
    db.execute("INSERT INTO OraScript (createdAt, description, isDeleted, isPersisted, tags, title, updatedAt,"
               " uuid, wordCount, content) VALUES (?, '', 0, 1, '[]', ?, ?, ?, 10, ?)",
               (1765000000000000 + n, title, 1765000000000000 + n, "storage-check-%d" % n, {content!r} * 80))
db.execute("COMMIT")
if {checkpoint!r}:
    db.close()
else:
    os._exit(0)
"""
    subprocess.run([sys.executable, "-c", script, json.dumps(titles)], check=True)


def check_move(oratelle, parent, shots):
    home = fresh_home(parent)
    failures = first_start(oratelle, home)
    documents = os.path.join(home, "Documents")
    os.makedirs(documents)
    # The library as an earlier version kept it, in Documents, world-readable.
    for name in os.listdir(data_folder(home)):
        if name.startswith(DB):
            shutil.move(os.path.join(data_folder(home), name), os.path.join(documents, name))
    titles = [f"Kept in the journal {n}" for n in range(3)]
    add_scripts(os.path.join(documents, DB), titles, checkpoint=False)
    main_only = sqlite3.connect(f"file:{os.path.join(documents, DB)}?mode=ro&immutable=1", uri=True)
    if main_only.execute("SELECT COUNT(*) FROM OraScript WHERE title LIKE 'Kept%'").fetchone()[0]:
        failures.append("move: the scripts reached the main file; the check needs them in the -wal only")
    main_only.close()
    # As an earlier version left them: readable by every user.
    for name in os.listdir(documents):
        os.chmod(os.path.join(documents, name), 0o644)
    os.chmod(data_folder(home), 0o755)
    os.chmod(os.path.join(home, ".config", "oratelle"), 0o755)
    os.chmod(os.path.join(home, ".config", "oratelle", "preferences.json"), 0o644)

    shown = os.path.join(home, "moved.json")
    code, output = run(oratelle, home, ["wait 1500", f"shot {shots}/library-moved.png", f"dump {shown}"])
    failures += problems_of("move", code, output)
    dump = json.dumps(load(shown) or {}, ensure_ascii=False)
    for title in titles:
        if title not in dump:
            failures.append(f"move: '{title}' is not in the library after the move")
    left = [name for name in os.listdir(documents) if name.startswith(DB)]
    if left:
        failures.append(f"move: left in Documents: {left}")
    folders = [data_folder(home), os.path.join(home, ".config", "oratelle")]
    files = [os.path.join(data_folder(home), name) for name in os.listdir(data_folder(home)) if name.startswith(DB)]
    files.append(os.path.join(home, ".config", "oratelle", "preferences.json"))
    for folder in folders:
        if mode(folder) != 0o700:
            failures.append(f"move: {folder} has mode {oct(mode(folder))}, not 0700")
    for path in files:
        if mode(path) != 0o600:
            failures.append(f"move: {path} has mode {oct(mode(path))}, not 0600")
    print(f"library moved from Documents: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def kept_aside(home):
    return [name for name in os.listdir(data_folder(home)) if name.startswith(DB + ".damaged-")]


def check_damaged(oratelle, parent, shots):
    home = fresh_home(parent)
    os.makedirs(data_folder(home))
    damaged = random.Random(5).randbytes(64 * 1024)
    with open(os.path.join(data_folder(home), DB), "wb") as out:
        out.write(damaged)
    failed, after = os.path.join(home, "failed.json"), os.path.join(home, "after.json")
    code, output = run(oratelle, home, ["waitfor startup-recovery", f"shot {shots}/startup-damaged-library.png",
                                        f"dump {failed}", "click startup-recovery", "wait 2000", f"dump {after}"])
    failures = problems_of("damaged library", code, output)
    screen = load(failed) or {}
    keys = {element["key"] for element in screen.get("elements", [])}
    texts = " ".join(screen.get("texts", []))
    if "startup-retry" not in keys:
        failures.append("damaged library: no Retry")
    if os.path.join(data_folder(home), DB + ".damaged-") not in texts:
        failures.append(f"damaged library: the screen does not name the file in the data folder ({texts[:400]})")
    menus = [menu.get("title") for menu in screen.get("menus", [])]
    if "Window" not in menus or "Oratelle" not in menus:
        failures.append(f"damaged library: no menu bar (menus {menus})")
    home_keys = {element["key"] for element in (load(after) or {}).get("elements", [])}
    if "startup-recovery" in home_keys or not any(key.startswith("desktop-") for key in home_keys):
        failures.append("damaged library: the recovery did not open the home")
    kept = kept_aside(home)
    if len(kept) != 1 or open(os.path.join(data_folder(home), kept[0]), "rb").read() != damaged:
        failures.append(f"damaged library: the damaged bytes were not kept ({kept})")
    print(f"damaged library at start-up: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def check_runtime(oratelle, parent, shots):
    home = fresh_home(parent)
    failures = first_start(oratelle, home)
    path = os.path.join(data_folder(home), DB)
    add_scripts(path, [f"Script {n}" for n in range(400)])
    db = sqlite3.connect(path)
    page_size = db.execute("PRAGMA page_size").fetchone()[0]
    pages = [row[0] for row in db.execute("SELECT pageno FROM dbstat WHERE name = 'OraScript_list'")]
    db.close()
    with open(path, "r+b") as out:
        for page in pages:
            out.seek((page - 1) * page_size)
            out.write(b"\x5a" * page_size)
    offered, after = os.path.join(home, "offered.json"), os.path.join(home, "after.json")
    code, output = run(oratelle, home, ["waitfor desktop-script-load-recovery",
                                        f"shot {shots}/library-damaged-while-open.png", f"dump {offered}",
                                        "click desktop-script-load-recovery", "waitfor desktop-script-empty-create",
                                        f"dump {after}"])
    failures += problems_of("damage found after opening", code, output)
    texts = " ".join((load(offered) or {}).get("texts", []))
    if os.path.join(data_folder(home), DB + ".damaged-") not in texts:
        failures.append(f"damage found after opening: the offer does not name the kept file ({texts[:400]})")
    if load(after) is None:
        failures.append("damage found after opening: no new library")
    if len(kept_aside(home)) != 1:
        failures.append(f"damage found after opening: kept files {kept_aside(home)}")
    print(f"damage found after opening: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def translations(language):
    tree = ElementTree.parse(os.path.join(TRANSLATIONS, f"oratelle_{language}.ts"))
    return {message.findtext("translation") for message in tree.iter("message")} - {None, ""}


def check_traditional(oratelle, parent, shots):
    home = fresh_home(parent)
    # The language left to the system.
    os.remove(os.path.join(home, ".config", "oratelle", "preferences.json"))
    shown = os.path.join(home, "shown.json")
    environment = {"LANG": "zh_TW.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}
    code, output = run(oratelle, home, ["wait 1500", f"shot {shots}/home-zh_TW-system.png", f"dump {shown}"],
                       environment)
    failures = problems_of("zh_TW", code, output)
    texts = set((load(shown) or {}).get("texts", []))
    traditional, simplified = translations("zh_TW"), translations("zh_CN")
    if not texts & (traditional - simplified):
        failures.append(f"zh_TW: no traditional Chinese text shows ({sorted(texts)[:20]})")
    if texts & (simplified - traditional):
        failures.append(f"zh_TW: simplified Chinese texts show: {sorted(texts & (simplified - traditional))}")
    print(f"zh_TW system language: {'ok' if not failures else 'FAILED'}", flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("oratelle")
    parser.add_argument("screenshots")
    parser.add_argument("--check", choices=["move", "damaged", "runtime", "zh-TW"], action="append")
    options = parser.parse_args()
    os.makedirs(options.screenshots, exist_ok=True)
    parent = tempfile.mkdtemp(prefix="oratelle-storage-")
    runs = {"move": check_move, "damaged": check_damaged, "runtime": check_runtime, "zh-TW": check_traditional}
    failures = []
    for name, check in runs.items():
        if name in (options.check or runs):
            failures += check(options.oratelle, parent, options.screenshots)
    if failures:
        print("\n".join(failures))
        print(f"files in {parent}")
        return 1
    shutil.rmtree(parent, ignore_errors=True)
    print("every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
