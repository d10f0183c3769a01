"""scripts/get-speech-model.sh against a local HTTP server on 127.0.0.1 (port 0).

Usage: test_get_speech_model.py SOURCE_DIR BUILD_DIR SPEECH_TEST_DATA_DIR

The server publishes the tiny test models under the real file names. It can cut a file after
some bytes (once), announce a size it does not send, or publish a short file; it records every
request, so resumes show as Range requests. The app's own check runs with the built Oratelle.
"""
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

SOURCE, BUILD, TEST_DATA = (pathlib.Path(p) for p in sys.argv[1:4])
SCRIPT = SOURCE / "scripts" / "get-speech-model.sh"
MODEL_FOLDER = "assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17"
NAMES = ("model.int8.onnx", "tokens.txt")


class Publisher(http.server.BaseHTTPRequestHandler):
    # Set per test: name -> bytes, names to cut once after `cut_at` bytes, the request log.
    files = {}
    cut_once = {}
    requests = []

    def log_message(self, *args):
        pass

    def _body(self):
        name = self.path.rsplit("/", 1)[-1]
        if not self.path.startswith("/models/") or name not in self.files:
            self.send_error(404)
            return None
        return name, self.files[name]

    def do_HEAD(self):
        self.requests.append(("HEAD", self.path, None))
        found = self._body()
        if found:
            self.send_response(200)
            self.send_header("Content-Length", str(len(found[1])))
            self.send_header("Accept-Ranges", "bytes")
            self.end_headers()

    def do_GET(self):
        ranged = self.headers.get("Range")
        self.requests.append(("GET", self.path, ranged))
        found = self._body()
        if not found:
            return
        name, data = found
        start = 0
        if ranged:
            start = int(ranged.split("=", 1)[1].split("-", 1)[0])
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        else:
            self.send_response(200)
        self.send_header("Content-Length", str(len(data) - start))
        self.end_headers()
        payload = data[start:]
        cut = self.cut_once.pop(name, None)
        if cut is not None:
            # The connection drops part-way: the client has fewer bytes than announced.
            self.wfile.write(payload[:cut])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(payload)


class GetSpeechModel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Publisher)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = "http://127.0.0.1:%d/models" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def fresh(self):
        """An empty asset folder and the good model published whole."""
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="get-speech-model-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        self.base = self.work / "base"
        self.dest = self.base / MODEL_FOLDER
        Publisher.files = {name: (TEST_DATA / "good" / name).read_bytes() for name in NAMES}
        Publisher.cut_once = {}
        Publisher.requests = []

    def run_script(self, url=None):
        env = dict(os.environ)
        env.update({
            "ORATELLE_BUILD_DIR": str(BUILD),
            "ORATELLE_ASSET_BASE_DIR": str(self.base),
            "ORATELLE_SPEECH_MODEL_URL": url or self.url,
            "ORATELLE_SPEECH_MODEL_MIN_BYTES": "4000",
            "ORATELLE_SPEECH_TOKENS_MIN_BYTES": "100",
            "HOME": str(self.work / "home"),
        })
        done = subprocess.run(["bash", str(SCRIPT)], env=env, capture_output=True, text=True, timeout=400)
        return done.returncode, done.stdout + done.stderr

    def installed(self):
        return {name: (self.dest / name).read_bytes() for name in NAMES if (self.dest / name).exists()}

    def leftovers(self):
        download = self.base / ".speech-model-download"
        return sorted(p.name for p in download.iterdir()) if download.exists() else []

    def test_downloads_with_progress_resumes_and_checks(self):
        self.fresh()
        model = Publisher.files["model.int8.onnx"]
        tokens = Publisher.files["tokens.txt"]
        cases = [
            # name, cut once (file -> bytes), partial left by an earlier run (file -> bytes)
            ("fresh", {}, {}),
            ("cut mid-file, resumed in the same run", {"model.int8.onnx": 3000}, {}),
            ("partial from an earlier run", {}, {"model.int8.onnx": model[:2500], "tokens.txt": tokens[:60]}),
        ]
        for name, cut, partial in cases:
            with self.subTest(name):
                self.fresh()
                Publisher.cut_once = dict(cut)
                if partial:
                    download = self.base / ".speech-model-download"
                    download.mkdir(parents=True)
                    for file, data in partial.items():
                        (download / (file + ".part")).write_bytes(data)
                code, output = self.run_script()
                self.assertEqual(code, 0, output)
                self.assertEqual(self.installed(), Publisher.files, output)
                self.assertEqual(self.leftovers(), [], output)
                self.assertIn("100.0%", output)
                self.assertRegex(output, r"decode worker: ready")
                ranged = [r for r in Publisher.requests if r[0] == "GET" and r[2]]
                if cut:
                    self.assertIn(("GET", "/models/model.int8.onnx", "bytes=3000-"), ranged, output)
                if partial:
                    self.assertIn(("GET", "/models/model.int8.onnx", "bytes=2500-"), ranged, output)
                    self.assertIn(("GET", "/models/tokens.txt", "bytes=60-"), ranged, output)
                if not cut and not partial:
                    self.assertEqual(ranged, [])
                # A second run finds the model and asks the server nothing.
                Publisher.requests = []
                code, output = self.run_script()
                self.assertEqual((code, Publisher.requests), (0, []), output)

    def test_refuses_what_is_not_the_model(self):
        self.fresh()
        cases = [
            # name, published files, text the refusal names
            ("short tokens file (an error page)", {"tokens.txt": b"<html>Not here</html>\n"}, "tokens.txt: refused"),
            ("model the app cannot load", {n: (TEST_DATA / "missing-metadata" / n).read_bytes() for n in NAMES},
             "could not load the downloaded model"),
            ("missing on the server", {"model.int8.onnx": None}, "refused the request"),
        ]
        for name, published, refusal in cases:
            with self.subTest(name):
                self.fresh()
                for file, data in published.items():
                    if data is None:
                        del Publisher.files[file]
                    else:
                        Publisher.files[file] = data
                code, output = self.run_script()
                self.assertEqual(code, 1, output)
                self.assertIn(refusal, output)
                self.assertEqual(self.installed(), {}, output)
                self.assertNotIn("tokens.txt.part", self.leftovers())

    def test_offline_says_where_to_get_and_put_the_files(self):
        self.fresh()
        with socket_closed_port() as port:
            code, output = self.run_script("http://127.0.0.1:%d/models" % port)
        self.assertEqual(code, 3, output)
        for text in ("model.int8.onnx", "tokens.txt", str(self.dest), "tar.bz2"):
            self.assertIn(text, output)
        self.assertEqual(self.installed(), {})


class socket_closed_port:
    """A port on 127.0.0.1 that nothing listens on while the block runs."""

    def __enter__(self):
        import socket
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        return self.sock.getsockname()[1]

    def __exit__(self, *exc):
        self.sock.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
