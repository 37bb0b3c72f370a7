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


class Service:
    """One service process on a free port with the given switches."""

    def __init__(self, options):
        self.folder = tempfile.TemporaryDirectory(prefix="scoreboard-test.")
        folder = pathlib.Path(self.folder.name)
        openssl = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                   "-keyout", str(folder / "key.pem"), "-out", str(folder / "cert.pem"),
                   "-subj", "/CN=" + HOST, "-addext", "subjectAltName=DNS:" + HOST]
        subprocess.run(openssl, check=True, capture_output=True, timeout=60)
        ready = folder / "ready"
        self.process = subprocess.Popen([SERVICE, "--cert", str(folder / "cert.pem"), "--key", str(folder / "key.pem"),
                                         "--port", "0", "--ready", str(ready), "--date", "2031-05-17"] + options)
        deadline = time.monotonic() + 20
        while not ready.exists() and self.process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        if not ready.exists():
            self.stop()
            raise RuntimeError("the service did not start")
        self.port = int(ready.read_text())
        self.context = ssl.create_default_context(cafile=str(folder / "cert.pem"))
        self.context.check_hostname = False  # reached by address; the chain is still verified

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)
        self.folder.cleanup()

    def call(self, method, path, body=None):
        """(status, headers, body bytes) of one request."""
        connection = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.context, timeout=20)
        data = None if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
        connection.request(method, path, body=data, headers={"Content-Type": "application/json"})
        response = connection.getresponse()
        text = response.read()
        connection.close()
        return response.status, response.headers, text


class ServiceTest(unittest.TestCase):
    options = []

    @classmethod
    def setUpClass(cls):
        cls.service = Service(cls.options)

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def call(self, method, path, body=None):
        status, _, text = self.service.call(method, path, body)
        return status, json.loads(text) if text else None

    def start(self, game="memory", seed=12345):
        status, reply = self.call("POST", f"/{game}/v1/start", {"protocol": 1, "replay": True, "seed": seed})
        self.assertEqual(status, 200)
        return reply

    def checkpoint(self, ticket, chunk, game="memory"):
        return self.call("POST", f"/{game}/v1/checkpoint", {"inputs": base64.b64encode(chunk).decode(),
                                                            "level": 1, "score": 0, "ticket": ticket})

    def verify(self, log, per_chunk, ticket=None):
        """Sends the log in chunks of per_chunk records; the last ticket and reply."""
        ticket = ticket or self.start()["ticket"]
        parts = records(log)
        reply = None
        for i in range(0, len(parts), per_chunk):
            status, reply = self.checkpoint(ticket, b"".join(parts[i:i + per_chunk]))
            self.assertEqual(status, 200, reply)
            ticket = reply["ticket"]
        return ticket, reply


class ScoreboardService(ServiceTest):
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


class ScoreboardFaults(ServiceTest):
    """Each switch, limited to its first request, spoils exactly what it names."""
    options = ["--fault", "body-16384@/v1/scores:1", "--fault", "body-16385@/v1/scores:1",
               "--fault", "status-429@/v1/scores:1", "--fault", "status-500@/v1/scores:1",
               "--fault", "status-302@/v1/scores:1", "--fault", "other-game@/v1/scores:1",
               "--fault", "ticket-short:1", "--fault", "ticket-long:1", "--fault", "ticket-char:1",
               "--fault", "frames-off:1", "--fault", "terminal-int", "--fault", "not-ok:1"]

    def test_reply_faults_of_the_scores_list(self):
        sizes = []
        for expected_status in (200, 200, 429, 500, 302, 200, 200):
            status, headers, text = self.service.call("GET", "/memory/v1/scores")
            self.assertEqual(status, expected_status)
            sizes.append(len(text))
            if status == 302:
                self.assertTrue(headers["Location"])
            reply = json.loads(text)
            self.assertEqual(reply["game"], "nuvoma2-lander" if len(sizes) == 6 else "nuvoma-memory")
        self.assertEqual(sizes[:2], [16384, 16385])
        self.assertLess(sizes[6], 100)

    def test_ticket_frame_terminal_and_publication_faults(self):
        tickets = [self.start()["ticket"] for _ in range(4)]
        self.assertEqual(len(tickets[0]), 99)
        self.assertEqual(len(tickets[1]), 8193)
        self.assertIn("/", tickets[2])
        self.assertNotIn("/", tickets[3])
        ticket = tickets[3]
        # frames-off on the first checkpoint only; terminal-int only where the run ends.
        status, reply = self.checkpoint(ticket, MEMORY_LOG[:6])
        self.assertEqual((reply["frames"], reply["terminal"]), (601, False))
        status, reply = self.checkpoint(reply["ticket"], MEMORY_LOG[6:9])
        self.assertEqual((reply["frames"], reply["terminal"]), (600, False))
        ticket, reply = self.verify(MEMORY_LOG[9:], 5, reply["ticket"])
        self.assertIs(type(reply["terminal"]), int)
        self.assertEqual(reply["terminal"], 1)
        # not-ok: nothing published, the ticket still valid.
        status, reply = self.call("POST", "/memory/v1/finish", {"nick": "A", "ticket": ticket})
        self.assertEqual((status, reply["ok"]), (200, False))
        self.assertEqual(self.call("GET", "/memory/v1/scores")[1]["scores"], [])
        status, reply = self.call("POST", "/memory/v1/finish", {"nick": "A", "ticket": ticket})
        self.assertEqual((status, reply["ok"]), (200, True))


if __name__ == "__main__":
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit("usage: scoreboard_service_test.py SERVICE")
    SERVICE = sys.argv.pop(1)
    unittest.main(verbosity=2)
