#!/usr/bin/env python3
"""One quorlin --lsp process against one quorlin -i- -o- run per document,
on the same documents. Usage: lsp_bench.py QUORLIN DOCS ROUNDS GOLDEN_DIR"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

quorlin, count, rounds, golden = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), pathlib.Path(sys.argv[4])
corpus = pathlib.Path("/usr/share/fpcsrc/3.2.2/packages")
names = sorted(p for p in corpus.rglob("*.pas") if p.stat().st_size <= 524288) if corpus.is_dir() else []
where = "fpc-source's units"
if len(names) < count:
    names, where = sorted(golden.glob("*.pas")), "the golden inputs, repeated"
names = [names[i % len(names)] for i in range(count)]


def text_of(path):
    # As an editor reads a file: UTF-8, else one character a byte.
    raw = path.read_bytes()
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


docs = [text_of(p) for p in names]
size = sum(len(d.encode()) for d in docs)
# No quorlin.toml of the machine counts, on either side.
env = dict(os.environ, XDG_CONFIG_HOME="/nonexistent")


class Server:
    def __init__(self):
        self.p = subprocess.Popen([quorlin, "--lsp", "--no-config"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.id = 0

    def send(self, message):
        body = json.dumps(message).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def request(self, method, params):
        self.id += 1
        self.send({"jsonrpc": "2.0", "id": self.id, "method": method, "params": params})
        length = 0
        while True:
            line = self.p.stdout.readline()
            if line in (b"\r\n", b""):
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        answer = json.loads(self.p.stdout.read(length))
        assert answer.get("id") == self.id, answer
        return answer

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})


def through_server():
    s = Server()
    s.request("initialize", {"capabilities": {}})
    s.notify("initialized", {})
    times, refused = [], 0
    start = time.perf_counter()
    for i, text in enumerate(docs):
        t = time.perf_counter()
        uri = "file:///bench/%d.pas" % i
        s.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "pascal", "version": 1, "text": text}})
        refused += "error" in s.request("textDocument/formatting", {"textDocument": {"uri": uri}, "options": {"tabSize": 2, "insertSpaces": True}})
        s.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
        times.append(time.perf_counter() - t)
    total = time.perf_counter() - start
    s.request("shutdown", None)
    s.notify("exit", None)
    s.p.wait()
    return total, times, refused


def through_filter():
    times, refused = [], 0
    start = time.perf_counter()
    for text in docs:
        t = time.perf_counter()
        r = subprocess.run([quorlin, "-i-", "-o-", "--no-config"], input=text.encode(), capture_output=True, env=env)
        refused += r.returncode != 0
        times.append(time.perf_counter() - t)
    return time.perf_counter() - start, times, refused


results = {"server": [], "filter": []}
for r in range(rounds):
    for name, run in (("server", through_server), ("filter", through_filter)) if r % 2 == 0 else (("filter", through_filter), ("server", through_server)):
        results[name].append(run())

print("%d documents (%s, %.1f MB), %d rounds" % (count, where, size / 1e6, rounds))
print("%-34s %12s %12s %12s %8s" % ("", "total (s)", "per doc (ms)", "median (ms)", "refused"))
per = {}
for name, label in (("server", "one quorlin --lsp process"), ("filter", "quorlin -i- -o- once per document")):
    totals = [t for t, _, _ in results[name]]
    medians = [statistics.median(ts) for _, ts, _ in results[name]]
    per[name] = statistics.median(totals) / count
    print("%-34s %12.3f %12.3f %12.3f %8d" % (label, statistics.median(totals), per[name] * 1e3,
                                              statistics.median(medians) * 1e3, results[name][0][2]))
print("filter / server, time per document: %.2f" % (per["filter"] / per["server"]))
