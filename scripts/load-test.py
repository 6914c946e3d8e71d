#!/usr/bin/python3
"""load-test.py - the workspace server under many clients, slow clients and concurrent uploads; run by hand.

    python3 scripts/load-test.py [--host build/flatcard-host] [--clients 1000] [--seconds 60]

Starts `flatcard-host --serve` on the sample building and runs three rounds against it:
  1. slow: 200 connections send half a request head and wait; an ordinary state read must still be answered.
  2. clients: N clients for S seconds, each a page that edits (one room's name, a line of its own) and reads
     the state, then waits about --pause seconds (5: a person at work); the latencies of all requests, and
     whether every edit the server took is in the recorded script.
  3. uploads: 40 uploads of a 20 MB project at once (2,000 rooms with long notes); the server's peak memory
     (VmHWM) and the files left.
The figures go to standard output; docs/reliability.md keeps those of a run.
"""
import argparse
import http.client
import json
import os
import random
import socket
import subprocess
import sys
import tempfile
import threading
import time


def start(host, project):
    prefs = tempfile.mkdtemp(prefix="fc-load-")
    command = [host, "--serve", "--project", project, "--prefs", os.path.join(prefs, "p.json")]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    port = int(line.rsplit(":", 1)[1].strip().rstrip("/"))
    return process, port


def request(port, method, path, body=None, kind="application/json", timeout=60):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    headers = {"Host": "127.0.0.1:%d" % port}
    if body is not None:
        headers["Content-Type"] = kind
    began = time.monotonic()
    connection.request(method, path, body=body, headers=headers)
    response = connection.getresponse()
    data = response.read()
    connection.close()
    return response.status, data, time.monotonic() - began


def slow_round(port):
    held = []
    for _ in range(200):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b"GET /api/state HTTP/1.1\r\nHo")
        held.append(s)
    status, _, took = request(port, "GET", "/api/state")
    for s in held:
        s.close()
    print("slow: 200 half-sent requests held; a state read answered %d in %.3f s" % (status, took))


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))] if values else float("nan")


def counts(values):
    counts = {}
    for v in values:
        counts[str(v)] = counts.get(str(v), 0) + 1
    return counts


def clients_round(port, clients, seconds, pause):
    latencies, taken, failures = [], [], []
    lock = threading.Lock()
    stop = time.monotonic() + seconds

    def page(i):
        k, known = 0, 0
        time.sleep(random.random() * pause)  # pages open over a while, not in one instant
        while time.monotonic() < stop:
            line = 'set Z_%d name="c%d-%d"' % (i % 8, i, k)
            try:
                status, _, took = request(port, "POST", "/api/action", json.dumps({"line": line}))
                state_status, state, took_state = request(port, "GET", "/api/state?scriptFrom=%d" % known)
                if state_status == 200:
                    known = json.loads(state)["scriptTotal"]
                with lock:
                    latencies.extend([took, took_state])
                    if status == 200:
                        taken.append(line)
                    else:
                        failures.append(status)
            except OSError as e:
                with lock:
                    failures.append(str(e))
            k += 1
            time.sleep(pause * (0.8 + random.random() * 0.4))

    threads = [threading.Thread(target=page, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    _, script, _ = request(port, "GET", "/api/script")
    recorded = set(script.decode("utf-8").splitlines())
    lost = [line for line in taken if line not in recorded]
    print("clients: %d for %d s, a pause of %.1f s: %d requests, p50 %.3f s, p99 %.3f s, max %.3f s; "
          "%d edits taken, %d lost, refused or failed: %s"
          % (clients, seconds, pause, len(latencies), percentile(latencies, 0.5), percentile(latencies, 0.99),
             max(latencies or [0]), len(taken), len(lost), counts(failures)))


def peak_memory(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) // 1024
    return 0


def uploads_round(port, pid, project_text):
    body = project_text.encode("utf-8")
    statuses = []
    lock = threading.Lock()

    def upload(i):
        try:
            status, _, _ = request(port, "POST", "/api/upload?kind=project&name=big%d.json" % i, body,
                                   "application/octet-stream", timeout=300)
        except OSError as e:  # a refused upload's connection may close while its body is still on the way
            status = type(e).__name__
        with lock:
            statuses.append(status)

    before = peak_memory(pid)
    threads = [threading.Thread(target=upload, args=(i,)) for i in range(40)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    folders = [f for f in os.listdir(tempfile.gettempdir()) if f.startswith("flatcard-workspace-%d-" % pid)]
    left = sum(len(os.listdir(os.path.join(tempfile.gettempdir(), f))) for f in folders)
    print("uploads: 40 of %.1f MB at once: %s; peak memory %d MB (%d MB before); %d files left" %
          (len(body) / 1e6, counts(statuses), peak_memory(pid), before, left))


def big_project(rooms, notes=1):
    zones = []
    for i in range(rooms):
        x, y = (i % 100) * 10, (i // 100) * 10
        zones.append({"id": "Z_%d" % i, "number": str(i), "name": "Room", "position": [x + 1, y + 1],
                      "polygon": [[x, y], [x + 4, y], [x + 4, y + 4], [x, y + 4]],
                      "params": dict({"stApartmentId": "TOP %d" % (i // 4)},
                                     **{"note%d" % n: "x" * 250 for n in range(notes)})})
    return json.dumps({"format": "flatcard-project", "version": 1, "stories": [{"index": 0, "name": "G"}],
                       "zones": zones}, indent=1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="build/flatcard-host")
    parser.add_argument("--clients", type=int, default=1000)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--pause", type=float, default=5.0, help="seconds a page waits between its edits")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="fc-load-")
    project = os.path.join(work, "load.json")
    with open(project, "w") as f:
        f.write(big_project(8))
    process, port = start(args.host, project)
    try:
        slow_round(port)
        clients_round(port, args.clients, args.seconds, args.pause)
        text = big_project(2000, 40)  # 20 MB that opens in a moment: long texts, few rooms
        uploads_round(port, process.pid, text)
        status, _, took = request(port, "GET", "/api/state")
        print("after: a state read answered %d in %.3f s" % (status, took))
    finally:
        process.terminate()
        process.wait(timeout=300)
    return 0


if __name__ == "__main__":
    sys.exit(main())
