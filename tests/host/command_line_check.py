#!/usr/bin/env python3
"""The program's command line as a person, a packager or another program meets it, with no X
display: each case starts the real program in a home of its own and checks its exit code, what it
prints, and, where the app opens, what its editor shows (a UI-script dump on the offscreen
platform). Documents are made at test time: a one-page PDF and a DOCX holding known words.

Usage: command_line_check.py ORATELLE TEST_DATA
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_check import MODEL_FOLDER, asset_base, element, home_env  # noqa: E402

RUN_LIMIT_S = 180
TALK = ["Good morning everyone", "thank you for coming today"]
DOCX_TALK = "Welcome to the quarterly review"


def make_pdf(path, lines):
    """A one-page PDF whose text lines are LINES (Helvetica, one line each)."""
    content = "BT /F1 14 Tf 72 720 Td 18 TL " + " ".join(f"({line}) '" for line in lines) + " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        f"<< /Length {len(content)} >>\nstream\n{content}\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    data = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += f"{number} 0 obj\n{body}\nendobj\n".encode()
    table = len(data)
    data += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    data += b"".join(f"{offset:010d} 00000 n \n".encode() for offset in offsets)
    data += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{table}\n%%EOF\n".encode()
    path.write_bytes(data)


def make_docx(path, text):
    """A DOCX with one paragraph of TEXT."""
    word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("[Content_Types].xml",
                         '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                         'package/2006/content-types"><Default Extension="rels" ContentType="application/'
                         'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
                         '"application/xml"/><Override PartName="/word/document.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        package.writestr("_rels/.rels",
                         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.'
                         'org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.'
                         'openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
                         'Target="word/document.xml"/></Relationships>')
        package.writestr("word/document.xml",
                         f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{word}"><w:body>'
                         f'<w:p><w:r><w:t>{text}</w:t></w:r></w:p></w:body></w:document>')


def usage_refused(reason):
    return dict(code=2, err=[reason, "Usage: Oratelle"], out_empty=True)


# Name, arguments ({files} is the case's folder of documents), and what must hold. "assets" picks
# the asset folder: "no model" (the build's assets without the speech model) or "test model".
CASES = [
    ("--help", ["--help"], dict(code=0, out=["--import-text", "--check-installation", "docs/USER.md"],
                                err_empty=True)),
    ("--version", ["--version"], dict(code=0, out_match=r"Oratelle \d+\.\d+\.\d+ \(build \S+\)\n", err_empty=True)),
    ("an unknown option", ["--bogus"], usage_refused("Unknown option 'bogus'")),
    ("an unknown output", ["--open-output=bogus"], usage_refused("--open-output takes floating or external")),
    ("--import-text without a file", ["--import-text"], usage_refused("Missing value after '--import-text'")),
    ("--import-text= without a file", ["--import-text="], usage_refused("--import-text needs a FILE")),
    ("a PDF", ["--import-text", "{files}/talk.pdf"], dict(code=0, editor=TALK)),
    ("a DOCX", ["--import-text", "{files}/review.docx"], dict(code=0, editor=[DOCX_TALK])),
    ("a PDF that is not one", ["--import-text", "{files}/broken.pdf"],
     dict(code=1, err=['Oratelle could not read "{files}/broken.pdf": '], editor_absent=True)),
    ("a missing DOCX", ["--import-text", "{files}/missing.docx"],
     dict(code=1, err=['Oratelle could not read "{files}/missing.docx": '], editor_absent=True)),
    ("--check-installation without the model", ["--check-installation"],
     dict(code=1, assets="no model", cwd=True,
          out=["FAILED speech model: not installed. Put model.int8.onnx and tokens.txt into "
               "{absolute_assets}/assets/models/" + MODEL_FOLDER],
          absent=["Sherpa"])),
    ("--check-installation", ["--check-installation"],
     dict(code=0, assets="test model", out=["speech model: ", "decode worker: ready"], absent=["FAILED"])),
]


def run_case(oratelle, test_data, work, index, name, arguments, expect):
    folder = pathlib.Path(tempfile.mkdtemp(dir=work, prefix=f"case-{index}-"))
    home = folder / "home"
    (home / "runtime").mkdir(parents=True, mode=0o700)
    files = folder / "files"
    files.mkdir()
    make_pdf(files / "talk.pdf", TALK)
    make_docx(files / "review.docx", DOCX_TALK)
    (files / "broken.pdf").write_text("This is not a PDF but plain words.\n")
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM") and not key.startswith(("LC_", "LANG"))}
    env.update(home_env(home), LANG="C.UTF-8")
    env.pop("QT_QPA_PLATFORM")
    # Where the app opens after an import: the offscreen platform, the editor dumped.
    dump = folder / "shown.json"
    if "editor" in expect or "editor_absent" in expect:
        env["QT_QPA_PLATFORM"] = "offscreen"
        script = folder / "script.txt"
        script.write_text(f"waitfor desktop-editor-content 20000\ndump {dump}\n")
        env["ORATELLE_UI_SCRIPT"] = str(script)
    absolute_assets = ""
    if "assets" in expect:
        model = pathlib.Path(test_data) / "good" if expect["assets"] == "test model" else None
        assets = asset_base(pathlib.Path(oratelle).parent, folder, model)
        absolute_assets = str(assets)
        # A folder named relative to where the command runs: what it prints is absolute all the same.
        env["ORATELLE_ASSET_BASE_DIR"] = os.path.relpath(assets, folder) if expect.get("cwd") else str(assets)
    fill = lambda text: text.replace("{files}", str(files)).replace("{absolute_assets}", absolute_assets)  # noqa: E731
    command = [oratelle] + [fill(argument) for argument in arguments]
    try:
        done = subprocess.run(command, env=env, cwd=folder, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT_S, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return [f"{name}: did not end within {RUN_LIMIT_S} s"]
    out, err = done.stdout, done.stderr
    problems = []
    if done.returncode != expect["code"]:
        problems.append(f"exit code {done.returncode}, not {expect['code']}")
    for text in expect.get("out", []):
        if fill(text) not in out:
            problems.append(f"standard output lacks {fill(text)!r}")
    for text in expect.get("err", []):
        if fill(text) not in err:
            problems.append(f"standard error lacks {fill(text)!r}")
    for text in expect.get("absent", []):
        if text in out + err:
            problems.append(f"the output holds {text!r}")
    if "out_match" in expect and not re.fullmatch(expect["out_match"], out):
        problems.append(f"standard output is {out!r}")
    if expect.get("out_empty") and out:
        problems.append("standard output is not empty")
    if expect.get("err_empty") and err:
        problems.append("standard error is not empty")
    if "editor" in expect:
        shown = json.loads(dump.read_text()) if dump.exists() else None
        editor = element(shown, "desktop-editor-content")
        text = (editor or {}).get("value") or (editor or {}).get("text") or ""
        if editor is None:
            problems.append("the editor did not open")
        for words in expect["editor"]:
            if editor is not None and words not in text:
                problems.append(f"the editor shows {text[:200]!r}, not {words!r}")
        if "%PDF" in text or "[Content_Types]" in text:
            problems.append("the editor shows the file's raw bytes")
    if expect.get("editor_absent") and dump.exists():
        problems.append("the app opened after a refused import")
    if problems:
        problems.append(f"--- standard output ---\n{out[-1500:]}\n--- standard error ---\n{err[-1500:]}")
    return [f"{name}: {problem}" for problem in problems]


def main():
    oratelle, test_data = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp(prefix="oratelle-command-line-")
    failures = []
    for index, (name, arguments, expect) in enumerate(CASES):
        found = run_case(oratelle, test_data, work, index, name, arguments, expect)
        print(f"{name}: {'ok' if not found else 'FAILED'}", flush=True)
        failures += found
    if failures:
        print("\n".join(failures))
        print(f"files in {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("every command line answered as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
