#!/usr/bin/env python3
"""Runs the test scoreboard service (native, HTTPS on 127.0.0.1, a free port)
and checks what it answers: a run verified chunk by chunk by its own replay is
published and listed; forged or broken requests are refused.

    scoreboard_service_test.py SERVICE
"""
import base64
import http.client
import json
import os
import pathlib
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

SERVICE = None
HERE = pathlib.Path(__file__).resolve().parent
HOST = "scores.brasswick.example"
# Seed 12345: 2038 frames, score 100, level 1, game over.
MEMORY_LOG = bytes.fromhex((HERE / "runs" / "memory-short.hex").read_text().strip())


def records(log):
    return [log[i:i + 3] for i in range(0, len(log), 3)]


class ScoreboardService(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="scoreboard-test.")
        folder = pathlib.Path(cls.folder.name)
        openssl = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                   "-keyout", str(folder / "key.pem"), "-out", str(folder / "cert.pem"),
                   "-subj", "/CN=" + HOST, "-addext", "subjectAltName=DNS:" + HOST]
        subprocess.run(openssl, check=True, capture_output=True, timeout=60)
        ready = folder / "ready"
        cls.service = subprocess.Popen([SERVICE, "--cert", str(folder / "cert.pem"), "--key", str(folder / "key.pem"),
                                        "--port", "0", "--ready", str(ready), "--date", "2031-05-17"])
        deadline = time.monotonic() + 20
        while not ready.exists() and cls.service.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        if not ready.exists():
            cls.service.kill()
            cls.service.wait()
            raise RuntimeError("the service did not start")
        cls.port = int(ready.read_text())
        cls.context = ssl.create_default_context(cafile=str(folder / "cert.pem"))
        cls.context.check_hostname = False  # reached by address; the chain is still verified

    @classmethod
    def tearDownClass(cls):
        cls.service.terminate()
        cls.service.wait(timeout=20)
        cls.folder.cleanup()

    def call(self, method, path, body=None):
        connection = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.context, timeout=20)
        data = None if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
        connection.request(method, path, body=data, headers={"Content-Type": "application/json"})
        response = connection.getresponse()
        text = response.read()
        connection.close()
        return response.status, json.loads(text) if text else None

    def start(self, game="memory", seed=12345):
        status, reply = self.call("POST", f"/{game}/v1/start", {"protocol": 1, "replay": True, "seed": seed})
        self.assertEqual(status, 200)
        return reply

    def checkpoint(self, ticket, chunk, game="memory"):
        return self.call("POST", f"/{game}/v1/checkpoint", {"inputs": base64.b64encode(chunk).decode(),
                                                            "level": 1, "score": 0, "ticket": ticket})

    def verify(self, log, per_chunk):
        ticket = self.start()["ticket"]
        parts = records(log)
        reply = None
        for i in range(0, len(parts), per_chunk):
            status, reply = self.checkpoint(ticket, b"".join(parts[i:i + per_chunk]))
            self.assertEqual(status, 200, reply)
            ticket = reply["ticket"]
        return ticket, reply

    def test_start_reply_holds_the_protocol_constants_and_a_ticket(self):
        reply = self.start(seed=4294967295)
        ticket = reply.pop("ticket")
        self.assertEqual(reply, {"game": "nuvoma-memory", "protocol": 1, "seed": 4294967295, "chunkFrames": 1920,
                                 "framesPerSecond": 60, "maxFrames": 216000})
        self.assertTrue(100 <= len(ticket) <= 8192)
        self.assertTrue(set(ticket) <= set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._"))
        self.assertEqual(self.start(game="lander")["game"], "nuvoma2-lander")

    def test_a_replayed_run_is_published_and_listed(self):
        # The replay continues across chunks of any size, here 5 records each.
        ticket, last = self.verify(MEMORY_LOG, 5)
        self.assertEqual({k: last[k] for k in ("frames", "score", "level", "terminal")},
                         {"frames": 2038, "score": 100, "level": 1, "terminal": True})
        status, reply = self.call("POST", "/memory/v1/finish", {"nick": "Zo\u00eb", "ticket": ticket})
        self.assertEqual(status, 200, reply)
        entry = {"nick": "Zo\u00eb", "date": "2031-05-17", "score": 100, "level": 1, "seconds": 33}
        self.assertEqual(reply, {"game": "nuvoma-memory", "ok": True, "entry": entry})
        status, scores = self.call("GET", "/memory/v1/scores")
        self.assertEqual(status, 200)
        self.assertEqual(scores["protocol"], 1)
        self.assertIn(entry, scores["scores"])
        # The ticket is spent.
        self.assertEqual(self.call("POST", "/memory/v1/finish", {"nick": "A", "ticket": ticket})[0], 403)

    def test_checkpoint_answers_from_the_replay_not_from_the_claims(self):
        ticket = self.start()["ticket"]
        status, reply = self.checkpoint(ticket, MEMORY_LOG[:6])  # start, 600 frames
        self.assertEqual(status, 200)
        self.assertEqual((reply["frames"], reply["score"], reply["level"], reply["terminal"]), (600, 0, 1, False))

    def test_refused_requests(self):
        ticket = self.start()["ticket"]
        old = ticket
        status, reply = self.checkpoint(ticket, MEMORY_LOG[:3])
        ticket = reply["ticket"]
        cases = [
            # (what, method, path, body, status)
            ("an earlier ticket", "POST", "/memory/v1/checkpoint",
             {"inputs": "AAEA", "level": 1, "score": 0, "ticket": old}, 403),
            ("the other game's ticket", "POST", "/lander/v1/checkpoint",
             {"inputs": "AAEA", "level": 1, "score": 0, "ticket": ticket}, 403),
            ("inputs not Base64", "POST", "/memory/v1/checkpoint",
             {"inputs": "AAE*", "level": 1, "score": 0, "ticket": ticket}, 400),
            ("inputs not whole records", "POST", "/memory/v1/checkpoint",
             {"inputs": "AAE=", "level": 1, "score": 0, "ticket": ticket}, 400),
            ("more than 1920 frames", "POST", "/memory/v1/checkpoint",
             {"inputs": base64.b64encode(bytes.fromhex("005802") * 4).decode(), "level": 1, "score": 0,
              "ticket": ticket}, 400),
            ("a finish before the run is over", "POST", "/memory/v1/finish", {"nick": "A", "ticket": ticket}, 409),
            ("a nickname over 128 bytes", "POST", "/memory/v1/finish", {"nick": "A" * 129, "ticket": ticket}, 400),
            ("a start without replay", "POST", "/memory/v1/start", {"protocol": 1, "seed": 5}, 400),
            ("a start with seed 0", "POST", "/memory/v1/start", {"protocol": 1, "replay": True, "seed": 0}, 400),
            ("a body that is not JSON", "POST", "/memory/v1/start", b"{protocol:1}", 400),
            ("an unknown game", "GET", "/snake/v1/scores", None, 404),
            ("a GET of start", "GET", "/memory/v1/start", None, 404),
        ]
        for what, method, path, body, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.call(method, path, body)[0], expected)

    def test_a_record_that_the_replay_refuses_ends_the_verification(self):
        ticket = self.start()["ticket"]
        status, _ = self.checkpoint(ticket, MEMORY_LOG[:3] + bytes.fromhex("012800"))  # start, pick card 40
        self.assertEqual(status, 422)
        self.assertEqual(self.checkpoint(ticket, MEMORY_LOG[3:6])[0], 403)


if __name__ == "__main__":
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit("usage: scoreboard_service_test.py SERVICE")
    SERVICE = sys.argv.pop(1)
    unittest.main(verbosity=2)
