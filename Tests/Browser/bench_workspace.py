#!/usr/bin/python3
"""bench_workspace.py - the workspace page at the size of a large building, measured in headless Chromium.

Writes the benchmarks' building of a size (L: 25 storeys of 200 TOPs, about 40,000 rooms, 1,600 a storey) as
a project file, serves it with `flatcard-host --serve`, and measures as a user meets it: opening the page
until the plan is drawn, and a click on a room, a TOP ID edit in the inspector and an undo until the plan
shows them (from the event in the page to the frame after the change is in the picture). Prints the
figures (median of --runs, and the slowest); it asserts nothing, as figures are not tests.

    /usr/bin/python3 Tests/Browser/bench_workspace.py --host build/flatcard-host --bench build/flatcard-bench
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Runs in the page: does what the user does (action), then answers the milliseconds until done() holds,
# measured at the next animation frame after it does.
MEASURE = """
var action = new Function(arguments[0]), done = new Function(arguments[1]), reply = arguments[arguments.length - 1];
var t0 = performance.now();
action();
(function poll() {
  if (done()) return requestAnimationFrame(function () { reply(performance.now() - t0); });
  if (performance.now() - t0 > 60000) return reply(-1);
  requestAnimationFrame(poll);
})();
"""

CLICK = """
var g = document.querySelector('#plan g[data-id="%s"] path');
var r = g.getBoundingClientRect(), x = r.left + 3, y = r.top + 3;
var o = {bubbles: true, clientX: x, clientY: y, button: 0, pointerId: 1, isPrimary: true};
g.dispatchEvent(new PointerEvent('pointerdown', o));
window.dispatchEvent(new PointerEvent('pointerup', o));
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--bench", required=True, help="flatcard-bench, which writes the building")
    parser.add_argument("--size", default="L")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="fc-page-bench-")
    server = None
    browser = None
    try:
        project = os.path.join(work, "building.json")
        subprocess.run([args.bench, "--fc_write_building=%s=%s" % (args.size, project)], check=True)
        server = subprocess.Popen([args.host, "--serve", "--project", project, "--prefs",
                                   os.path.join(work, "prefs.json")], stdout=subprocess.PIPE, text=True)
        line = server.stdout.readline()
        url = line[line.index("http://"):].strip()
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for a in ("--headless=new", "--disable-gpu", "--window-size=1280,800"):
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        browser.set_script_timeout(120)

        opens = []
        for _ in range(args.runs):
            start = time.monotonic()
            browser.get(url)
            while not browser.execute_script("return !!document.querySelector('#plan svg g.room')"):
                time.sleep(0.005)
            opens.append((time.monotonic() - start) * 1000)
        rooms = browser.execute_script("return document.querySelectorAll('#plan g.room[data-top]').length")

        clicks, edits, undos = [], [], []
        ids = browser.execute_script(
            "return Array.from(document.querySelectorAll('#plan g.room[data-top]')).slice(0, 200)"
            ".map(function (g) { return g.dataset.id; })")
        for k in range(args.runs):
            room = ids[k * 7 % len(ids)]
            browser.execute_script("FC.plan.reveal(arguments[0])", room)
            old = browser.execute_script("return document.querySelector('#plan g[data-id=\"%s\"]').dataset.top" % room)
            clicks.append(browser.execute_async_script(
                MEASURE, CLICK % room, "return !!document.querySelector('#plan g.sel[data-id=\"%s\"]') && "
                "document.querySelector('#inspector-body [name=\"top\"]') !== null" % room))
            edits.append(browser.execute_async_script(
                MEASURE, "var f = document.querySelector('#inspector-body [name=\"top\"]'); f.value = 'BENCH %d';"
                " f.dispatchEvent(new Event('change'));" % k,
                "return !!document.querySelector('#plan g.room[data-id=\"%s\"][data-top=\"BENCH %d\"]')" % (room, k)))
            undos.append(browser.execute_async_script(
                MEASURE, "document.getElementById('undo').click();",
                "return !!document.querySelector('#plan g.room[data-id=\"%s\"][data-top=\"%s\"]')" % (room, old)))

        print("Workspace page, size %s: %d rooms with a TOP ID on the story shown (%d runs)" % (
            args.size, rooms, args.runs))
        for name, figures in (("page open, until the plan is drawn", opens),
                              ("click on a room, until it is selected on the plan", clicks),
                              ("TOP ID edit, until the plan shows it", edits),
                              ("undo, until the plan shows it", undos)):
            print("  %-52s median %7.0f ms   slowest %7.0f ms" % (name, statistics.median(figures), max(figures)))
        return 0
    finally:
        if browser:
            browser.quit()
        if server:
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=60)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
