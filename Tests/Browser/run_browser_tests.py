#!/usr/bin/python3
"""run_browser_tests.py - the workspace page in headless Chromium, driven by Selenium: whole user stories.

Each test starts its own `flatcard-host --serve` on a free port of 127.0.0.1 and stops it at the end. A failing
test leaves a screenshot in --out; with --docs DIR the stories also leave the screenshots docs/workspace.md
shows. Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import zipfile

import openpyxl

ARGS = None

try:
    from selenium import webdriver
    from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:  # reported by main()
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


def fixture(name):
    return os.path.join(ARGS.source, "Tests", "Workspace", "fixtures", name)


class Server:
    """flatcard-host --serve on a free port, with preferences of its own."""

    def __init__(self, *args, env=None):
        self.dir = tempfile.mkdtemp(prefix="fc-browser-")
        command = [ARGS.host, "--serve", "--prefs", os.path.join(self.dir, "prefs.json")] + list(args)
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=dict(os.environ, **(env or {})))
        line = self.process.stdout.readline()
        if "http://" not in line:
            self.process.kill()
            raise RuntimeError("the workspace did not start: " + line + self.process.stderr.read())
        self.url = line[line.index("http://"):].strip()

    def get(self, path):
        with urllib.request.urlopen(self.url + path.lstrip("/"), timeout=30) as response:
            return response.read().decode("utf-8")

    def state(self):
        return json.loads(self.get("/api/state"))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
        return self.process.returncode


class WorkspaceStory(unittest.TestCase):
    project = "flat.json"
    extra = ()
    env = {}

    def setUp(self):
        project = os.path.join(ARGS.source, self.project) if self.project and "/" in self.project else \
            fixture(self.project) if self.project else None
        self.server = Server(*(["--project", project] if project else []), *self.extra, env=self.env)
        self.downloads = tempfile.mkdtemp(prefix="fc-downloads-")
        self.profiles = []
        self.browser = self.new_browser()
        self.browser.get(self.server.url)
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, "#plan svg"), "the plan")
        self.wait_for(lambda: self.browser.find_element(By.ID, "connection").text == "live", "the live stream")

    def new_browser(self):
        """A headless Chromium of its own: its profile and temporary files in a folder of the test's, removed
        with it."""
        profile = tempfile.mkdtemp(prefix="fc-chromium-")
        self.profiles.append(profile)
        options = webdriver.ChromeOptions()
        options.add_argument("--user-data-dir=" + profile)
        options.binary_location = CHROMIUM
        options.add_argument("--headless=new")
        options.add_argument("--disable-gpu")
        options.add_argument("--window-size=1280,800")  # a laptop, as the docs show the page
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        return webdriver.Chrome(service=Service(DRIVER, env=dict(os.environ, TMPDIR=profile)), options=options)

    def tearDown(self):
        failed = any(error for _, error in (self._outcome.result.errors + self._outcome.result.failures)
                     if _ is self)
        if failed:
            os.makedirs(ARGS.out, exist_ok=True)
            self.browser.save_screenshot(os.path.join(ARGS.out, self.id().split(".")[-1] + "-failed.png"))
        self.browser.quit()
        status = self.server.stop()
        shutil.rmtree(self.downloads, ignore_errors=True)
        # Chromium's last child may still write its profile a moment after quit(): removed until it stays gone.
        for profile in self.profiles:
            for _ in range(50):
                shutil.rmtree(profile, ignore_errors=True)
                if not os.path.exists(profile):
                    break
                time.sleep(0.1)
        if not failed:
            self.assertEqual(status, 0, "the workspace did not end cleanly")

    # ---- helpers ----
    def wait_for(self, condition, what, timeout=20):
        try:
            # What was found a moment ago may have been redrawn since: look again.
            return WebDriverWait(self.browser, timeout, poll_frequency=0.1,
                                 ignored_exceptions=[StaleElementReferenceException]).until(lambda _: condition())
        except TimeoutException:
            self.fail("timed out waiting for " + what)

    def css(self, selector):
        return self.browser.find_elements(By.CSS_SELECTOR, selector)

    def click(self, selector, text=None):
        """Clicks the first element of selector (whose text is text, when given), found afresh: the page
        redraws whenever the host's state changes."""
        for _ in range(50):
            try:
                found = [e for e in self.css(selector) if text is None or e.text == text]
                if found:
                    found[0].click()
                    return
            except StaleElementReferenceException:
                pass
            time.sleep(0.1)
        self.fail("nothing to click: %s %s" % (selector, text or ""))

    def value(self, selector):
        """The value of an input, read afresh."""
        return self.wait_for(lambda: self.css(selector) and self.css(selector)[0].get_attribute("value") or "",
                             selector)

    def type_into(self, selector, text):
        """Replaces an input's text as a user does (select all, type) and leaves it, which sends the edit."""
        for _ in range(50):
            try:
                field = self.browser.find_element(By.CSS_SELECTOR, selector)
                field.send_keys(Keys.CONTROL, "a")
                field.send_keys(text, Keys.TAB)
                return
            except StaleElementReferenceException:
                time.sleep(0.1)
        self.fail("cannot type into " + selector)

    def version(self):
        return int(self.browser.find_element(By.TAG_NAME, "body").get_attribute("data-version") or 0)

    def settled(self, before):
        """Waits until the page shows a state after `before` and the last action is done."""
        self.wait_for(lambda: self.version() > before and self.browser.find_element(By.ID, "status").text
                      .startswith(("done", "opened")) or "error" in self.css("#status")[0].get_attribute("class"),
                      "the page to redraw")

    def menu(self, text):
        before = self.version()
        self.click("#menu-button")
        self.click("#menu-list li", text)
        return before

    def answer(self, alert_id, button_text):
        """Answers the modal alert alert_id with the button labelled button_text."""
        self.wait_for(lambda: self.css('#modal-box[data-alert="%d"] button' % alert_id), "alert %d" % alert_id)
        self.click("#modal-box .buttons button", button_text)
        self.wait_for(lambda: not self.browser.find_element(By.ID, "modal").is_displayed(), "the alert to close")

    def click_element(self, element_id, shift=False):
        """Clicks an element of the plan where it shows: a point of it on the screen that nothing else covers
        (its stamp may stand over its middle, the view may show only part of it)."""
        before = self.version()
        self.browser.execute_script("FC.plan.reveal(arguments[0])", element_id)
        point = None
        for _ in range(50):
            point = self.browser.execute_script("""
                var id = arguments[0], g = document.querySelector('#plan g[data-id="' + id + '"]');
                if (!g) return null;
                var r = g.querySelector('path, rect').getBoundingClientRect();
                var p = document.getElementById('plan').getBoundingClientRect();
                var x0 = Math.max(r.left, p.left) + 6, y0 = Math.max(r.top, p.top) + 6;
                var x1 = Math.min(r.right, p.right) - 6, y1 = Math.min(r.bottom, p.bottom) - 6;
                for (var i = 0; i <= 4; i++) for (var j = 0; j <= 4; j++) {
                  var x = x0 + (x1 - x0) * i / 4, y = y0 + (y1 - y0) * j / 4;
                  var hit = document.elementFromPoint(x, y), at = hit && hit.closest('g[data-id]');
                  if (at && at.dataset.id === id) return [x, y];
                }
                return null;""", element_id)
            if point:
                break
            time.sleep(0.1)
        self.assertTrue(point, "no point of %s shows on the plan" % element_id)
        plan = self.browser.find_element(By.ID, "plan")
        r = self.browser.execute_script("return arguments[0].getBoundingClientRect().toJSON()", plan)
        chain = ActionChains(self.browser)
        if shift:
            chain.key_down(Keys.SHIFT)
        chain.move_to_element_with_offset(plan, int(round(point[0] - r["x"] - r["width"] / 2)),
                                          int(round(point[1] - r["y"] - r["height"] / 2))).click()
        if shift:
            chain.key_up(Keys.SHIFT)
        chain.perform()
        self.settled(before)

    def click_at(self, points, double_last=False):
        """Clicks the plan at these points of the window (CSS pixels), the last one twice when asked."""
        plan = self.browser.find_element(By.CSS_SELECTOR, "#plan svg")
        r = self.browser.execute_script("return arguments[0].getBoundingClientRect().toJSON()", plan)
        chain = ActionChains(self.browser)
        for k, (x, y) in enumerate(points):
            chain.move_to_element_with_offset(plan, int(round(x - r["x"] - r["width"] / 2)),
                                              int(round(y - r["y"] - r["height"] / 2)))
            if double_last and k == len(points) - 1:
                chain.double_click()
            else:
                chain.click()
            chain.pause(0.15)
        chain.perform()

    def screen_box(self, element_id):
        """Where a room's outline shows on the screen (the part of it in the plan's view): left, top, width
        and height."""
        return self.browser.execute_script("""
            FC.plan.reveal(arguments[0]);
            var r = document.querySelector('#plan g[data-id="' + arguments[0] + '"] path').getBoundingClientRect();
            var p = document.getElementById('plan').getBoundingClientRect();
            var x = Math.max(r.left, p.left), y = Math.max(r.top, p.top);
            return {x: x, y: y, width: Math.min(r.right, p.right) - x, height: Math.min(r.bottom, p.bottom) - y};""",
                                           element_id)

    def screen_corners(self, element_id):
        """The corners of a room's outline, as drawn, in the window's CSS pixels."""
        return self.browser.execute_script("""
            var path = document.querySelector('#plan g[data-id="' + arguments[0] + '"] path');
            var m = path.getScreenCTM();
            return path.getAttribute("d").match(/-?[0-9.]+,-?[0-9.]+/g).map(function (xy) {
              var p = xy.split(",").map(parseFloat), q = new DOMPoint(p[0], p[1]).matrixTransform(m);
              return [q.x, q.y];
            });""", element_id)

    def stamp_text(self, top):
        """What the stamps of a TOP show, in one line of words."""
        # Read from the picture, whether or not the stamp lies in the part of the plan on the screen.
        return self.wait_for(lambda: " | ".join(" ".join(t.get_attribute("textContent").strip()
                                                         for t in g.find_elements(By.TAG_NAME, "text"))
                                                for g in self.css('#plan g.stamp[data-top="%s"]' % top)) or " ",
                             "the stamps of " + top)

    def shot(self, name):
        if ARGS.docs:
            os.makedirs(ARGS.docs, exist_ok=True)
            self.browser.save_screenshot(os.path.join(ARGS.docs, name))

    def slow_state(self, ms):
        """Makes the page's state reads arrive ms late, as on a loaded machine: a read sent before an answer
        then lands after it."""
        self.browser.execute_script("""
            var fetch0 = window.fetch, ms = arguments[0];
            window.fetch = function (url, init) {
                var reply = fetch0(url, init);
                if (String(url).indexOf("/api/state") !== 0) return reply;
                return reply.then(function (r) {
                    return new Promise(function (done) { setTimeout(function () { done(r); }, ms); });
                });
            };""", ms)

    def create_stamps(self):
        self.menu("Create Flatcards")
        self.answer(31019, "OK")  # the stairs have no TOP ID
        self.wait_for(lambda: len(self.css("#plan g.stamp")) == 2, "the two stamps")


class RoomEditStory(WorkspaceStory):
    def test_a_top_id_edited_in_the_inspector_moves_the_room_to_the_other_stamp_and_undo_takes_it_back(self):
        self.create_stamps()
        self.click("#links")
        self.wait_for(lambda: self.css("#plan line.link"), "the links")
        links_before = len(self.css("#plan line.link"))
        self.click_element("Z1")
        self.assertEqual(self.server.state()["selection"], ["Z1"])
        self.assertEqual(self.value('#inspector-body input[name="top"]'), "TOP 1")
        self.assertIn("Area (Living room) 20.00", self.stamp_text("TOP 1"))
        self.assertIn("Total 16.00", self.stamp_text("TOP 2"))
        self.type_into('#inspector-body input[name="top"]', "TOP 2")
        # The room's area leaves the TOP 1 stamp's lines and joins the TOP 2 stamp's total; its link moves.
        self.wait_for(lambda: "Total 36.00" in self.stamp_text("TOP 2"), "the room on the TOP 2 stamp")
        self.assertIn("Area (Living room) 0.00", self.stamp_text("TOP 1"))
        self.assertIn("Total 12.00", self.stamp_text("TOP 1"))
        self.assertEqual(len(self.css("#plan line.link")), links_before)  # one link moved, none lost
        self.assertEqual(self.css('#plan g.room[data-id="Z1"]')[0].get_attribute("data-top"), "TOP 2")
        self.shot("workspace-room-edit.png")
        self.click("#undo")
        self.wait_for(lambda: "Total 32.00" in self.stamp_text("TOP 1"), "the undo")
        self.assertIn("Area (Living room) 20.00", self.stamp_text("TOP 1"))
        self.assertIn("Total 16.00", self.stamp_text("TOP 2"))
        self.wait_for(lambda: self.value('#inspector-body input[name="top"]') == "TOP 1", "the inspector after undo")
        script = self.server.state()["script"]
        self.assertEqual(script, ["answer alert 31019 1", "menu 32501", "select Z1", 'set Z1 top="TOP 2"', "undo"])


class CompareStory(WorkspaceStory):
    def test_compare_with_the_saved_file_lists_and_marks_the_changed_units_and_follows_edits(self):
        self.click_element("Z1")
        self.type_into('#inspector-body input[name="top"]', "TOP 2")
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z1"][data-top="TOP 2"]'), "the edited room")
        self.click("#compare-opened")
        self.wait_for(lambda: self.css("#compare-units li"), "the compared units")
        self.assertEqual([li.text for li in self.css("#compare-units li")],
                         ["TOP 1: changed, area0 -20.00 m²", "TOP 2: changed, area0 +20.00 m²"])
        self.assertIn("flat.json", self.browser.find_element(By.ID, "compare-with").text)
        # The plan is the overlay: the moved room marked, each changed unit's change written on it.
        self.assertTrue(self.css('#plan path.compare-changed[data-id="Z1"]'))
        self.assertEqual(sorted(g.get_attribute("data-top") for g in self.css("#plan g.compare-unit")),
                         ["TOP 1", "TOP 2"])
        self.shot("workspace-compare.png")
        # A unit of the list selects its rooms.
        self.click("#compare-units li", "TOP 2: changed, area0 +20.00 m²")
        self.wait_for(lambda: sorted(self.server.state()["selection"]) == ["Z1", "Z3"], "the unit's rooms selected")
        # The comparison follows an edit: undone, nothing differs any more.
        self.click("#undo")
        self.wait_for(lambda: not self.css("#compare-units li"), "the comparison after the undo")
        self.assertIn("0 room changes", self.browser.find_element(By.ID, "compare-summary").text)
        # An uploaded version: the saved file itself, so nothing changed.
        self.browser.find_element(By.ID, "compare-file").send_keys(os.path.abspath(fixture("flat.json")))
        self.wait_for(lambda: self.browser.find_element(By.ID, "compare-with").text == "flat.json", "the upload")
        self.click("#compare-stop")
        self.wait_for(lambda: not self.browser.find_element(By.ID, "compare-area").is_displayed(), "the panel to go")
        self.assertFalse(self.css("#plan g#compare"))
        self.assertEqual(self.server.state()["script"], ["select Z1", 'set Z1 top="TOP 2"', "select rooms:\"TOP 2\"",
                                                         "undo"])


class SharedProjectStory(WorkspaceStory):
    project = "shared.json"

    def test_the_reservation_alert_is_answered_in_the_page(self):
        self.menu("Create Flatcards")
        self.wait_for(lambda: self.css('#modal-box[data-alert="31010"]'), "the reservation alert")
        self.assertIn("Reserve them?", self.browser.find_element(By.ID, "modal-box").text)
        self.assertIn("2.1 - Bedroom", self.browser.find_element(By.ID, "modal-box").text)
        self.shot("workspace-alert.png")
        self.answer(31010, "Reserve")
        self.wait_for(lambda: len(self.css("#plan g.stamp")) == 2, "the stamps of the reserved rooms")
        self.wait_for(lambda: "Z1: me" in self.browser.find_element(By.ID, "holders").text, "the holders")
        self.assertEqual(self.server.state()["script"][:2], ["answer alert 31010 1", "menu 32501"])


class HandPlacedStampStory(WorkspaceStory):
    def test_a_top_is_picked_in_the_selection_dialog_for_a_stamp_placed_by_hand(self):
        self.create_stamps()
        # The state read that the dialog's answer starts sees the warning that follows it still waiting, and
        # arrives after the warning is answered: the page must not ask it again.
        self.slow_state(1500)
        self.click('input[name="tool"][value="stamp"]')
        plan = self.browser.find_element(By.CSS_SELECTOR, "#plan svg")
        ActionChains(self.browser).move_to_element_with_offset(plan, -plan.size["width"] // 2 + 20,
                                                               -plan.size["height"] // 2 + 20).click().perform()
        self.wait_for(lambda: self.css('#modal-box[data-type="dialog"] .listbox tr'), "the TOP selection dialog")
        box = self.browser.find_element(By.ID, "modal-box")
        self.assertIn("Choose a TOP", box.text)
        self.click("#modal-box .listbox tr[data-row]", "TOP 2")
        self.shot("workspace-dialog.png")
        self.click("#modal-box button.item", "OK")
        self.answer(31019, "OK")
        self.wait_for(lambda: len(self.css('#plan g.stamp[data-top="TOP 2"]')) == 2, "the hand-placed stamp")
        final = self.server.state()["version"]
        self.wait_for(lambda: self.version() == final and not self.browser.execute_script(
            "return document.querySelector('#status').textContent.startsWith('> ')"), "the last state")
        self.assertFalse(self.browser.find_element(By.ID, "modal").is_displayed(),
                         "an answered alert came back")
        script = self.server.state()["script"]
        self.assertEqual(script[2:4], ["answer dialog select 4 2 ok", "answer alert 31019 1"])
        self.assertTrue(script[4].startswith("place label part=stamp at="), script)


class PaletteStory(WorkspaceStory):
    def test_the_palette_lists_a_failing_room_selects_it_and_update_all_refreshes_stale_stamps(self):
        self.create_stamps()
        self.menu("Live Updating")  # off: edits leave the stamps as they were
        self.wait_for(lambda: not [li for li in self.css("#menu-list li.checked") if li.text == "Live Updating"],
                      "live updating off")
        self.menu("Flatcard Check Palette")
        self.wait_for(lambda: self.css("#palette .panel button"), "the palette")
        self.click_element("Z2")
        self.type_into('#inspector-body input[name="area1"]', "30")  # over area0 + area4: fails the check
        self.wait_for(lambda: self.server.state()["inspect"][0]["areasNow"][1] == 30, "the area edit")
        self.assertIn("Area (Bathroom) 12.00", self.stamp_text("TOP 1"))  # stale
        self.click("#palette button", "Check All Rooms")
        self.wait_for(lambda: [tr for tr in self.css("#palette .listbox tr[data-row]") if "1.2" in tr.text],
                      "the failing room in the palette")
        self.click_element("Z3")
        self.click('#palette .listbox[data-item="4"] tr[data-row="1"]')
        self.wait_for(lambda: self.server.state()["selection"] == ["Z2"], "the palette's row to select the room")
        self.wait_for(lambda: self.css('#plan g.sel[data-id="Z2"]'), "the selection on the plan")
        self.click("#palette button", "Update All")
        self.answer(31019, "OK")  # the stairs still have no TOP ID
        self.wait_for(lambda: "Area (Bathroom) 30.00" in self.stamp_text("TOP 1"), "the stamp brought up to date")
        self.shot("workspace-palette.png")


class RecordedScriptStory(WorkspaceStory):
    def test_the_downloaded_session_replays_to_the_same_project(self):
        self.create_stamps()
        self.click_element("Z1")
        self.click_element("Z2", shift=True)
        self.assertEqual(self.server.state()["selection"], ["Z1", "Z2"])
        # Drag the selection 40 pixels to the right: one move of both rooms.
        before = self.version()
        self.browser.execute_script("FC.plan.reveal('Z1')")
        room = self.css('#plan g[data-id="Z1"] path')[0]
        ActionChains(self.browser).move_to_element_with_offset(room, -room.size["width"] // 2 + 6, 0).click_and_hold() \
            .move_by_offset(20, 0).move_by_offset(20, 0).release().perform()
        self.settled(before)
        script = self.server.state()["script"]
        self.assertTrue(script[-1].startswith("move Z1 Z2 by "), script)
        self.type_into('#inspector-body input[name="top"]', "TOP 3")  # both rooms to a new TOP
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z2"][data-top="TOP 3"]'), "the shared edit")
        # A room drawn as a rectangle in the empty band above the plan, its areas from the outline.
        self.click('input[name="tool"][value="rect"]')
        plan = self.browser.find_element(By.CSS_SELECTOR, "#plan svg")
        before = self.version()
        ActionChains(self.browser).move_to_element_with_offset(plan, -plan.size["width"] // 2 + 300,
                                                               -plan.size["height"] // 2 + 8).click_and_hold() \
            .move_by_offset(30, 10).move_by_offset(30, 10).release().perform()
        self.settled(before)
        self.wait_for(lambda: len(self.css("#plan g.room")) == 5, "the drawn room")
        self.assertTrue(self.server.state()["script"][-1].startswith("place zone polygon="))
        self.click("#undo")
        self.wait_for(lambda: len(self.css("#plan g.room")) == 4, "the undo of the drawn room")
        self.click("#redo")
        self.wait_for(lambda: len(self.css("#plan g.room")) == 5, "the redo of the drawn room")
        self.click("#script-download")
        path = os.path.join(self.downloads, "session.fcs")
        self.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the download")
        with open(path, encoding="utf-8") as f:
            script = f.read()
        replay = tempfile.mkdtemp(prefix="fc-replay-")
        try:
            with open(os.path.join(replay, "session.fcs"), "w", encoding="utf-8") as f:
                f.write(script + "save replayed.json\n")
            run = subprocess.run([ARGS.host, "--project", fixture("flat.json"), "--strict", "--prefs",
                                  os.path.join(replay, "prefs.json"), "--script", os.path.join(replay, "session.fcs"),
                                  "--out", replay], capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            with open(os.path.join(replay, "replayed.json"), encoding="utf-8") as f:
                replayed = json.load(f)
        finally:
            shutil.rmtree(replay, ignore_errors=True)
        live = json.loads(self.server.get("/api/project"))
        replayed.pop("preferences", None)
        live.pop("preferences", None)
        self.assertEqual(replayed, live)


class SampleBuildingStory(WorkspaceStory):
    project = "Examples/residential.json"

    def test_the_sample_building_gets_its_stamps_and_its_stories_are_tabs(self):
        self.menu("Create Flatcards")
        self.answer(31019, "OK")  # the stairwells have no TOP ID
        self.wait_for(lambda: self.css("#plan g.stamp"), "the stamps of the ground floor")
        self.click("#links")
        self.wait_for(lambda: self.css("#plan line.link"), "the links")
        self.click_element("Z0-02-1")
        self.shot("workspace-sample.png")
        self.click('#tabs button[data-story="2"]')
        self.wait_for(lambda: "Story 2" in self.browser.find_element(By.CSS_SELECTOR, "#plan svg title")
                      .get_attribute("textContent"), "the second floor")
        self.assertEqual(self.server.state()["story"], 2)
        self.assertEqual(self.server.state()["script"][-1], "story 2")


class ImportedBuildingStory(WorkspaceStory):
    project = None
    extra = ("--import", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data",
                                      "duplex.ifc"))

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(cls.extra[1]):
            raise unittest.SkipTest("the sample IFC building is not on this machine: " + cls.extra[1])

    def test_an_imported_building_gets_its_stamps_and_follows_an_edit(self):
        self.menu("Create Flatcards")
        # Whatever the import leaves without a TOP ID is warned about; the stamps come either way.
        time.sleep(0.5)
        while self.css('#modal-box[data-alert] button'):
            self.answer(int(self.css("#modal-box")[0].get_attribute("data-alert")), "OK")
        self.wait_for(lambda: self.css("#plan g.stamp"), "the stamps of the imported building")
        rooms = self.css("#plan g.room[data-top]")
        self.assertTrue(rooms)
        room_id, old_top = rooms[0].get_attribute("data-id"), rooms[0].get_attribute("data-top")
        self.click_element(room_id)
        self.type_into('#inspector-body input[name="top"]', old_top + "-B")
        self.wait_for(lambda: self.css('#plan g.room[data-id="%s"][data-top="%s-B"]' % (room_id, old_top)),
                      "the edited room")
        self.shot("workspace-import.png")
        # The imported file written back with a zone per TOP, downloaded from the page.
        self.click("#ifc-download")
        path = os.path.join(self.downloads, "duplex-units.ifc")
        self.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the IFC download")
        with open(path, encoding="utf-8", errors="replace") as f:
            self.assertIn("IFCZONE", f.read())


class IdsCheckStory(WorkspaceStory):
    """The duplex checked against the IDS written from its own mapping (docs/ids.md): the roof space, whose
    unit the import cannot read, is marked on its plan and listed, and the list selects it."""
    project = None
    duplex = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data",
                          "duplex.ifc")

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(cls.duplex):
            raise unittest.SkipTest("the sample IFC building is not on this machine: " + cls.duplex)
        cls.ids_dir = tempfile.mkdtemp(prefix="fc-browser-ids-")
        mapping = os.path.join(ARGS.source, "Tests", "Ids", "fixtures", "duplex-mapping.json")
        subprocess.run([ARGS.host, "--write-ids", "duplex.ids", "--import", cls.duplex, "--mapping", mapping,
                        "--no-addon", "--out", cls.ids_dir], check=True, stdout=subprocess.DEVNULL)
        cls.extra = ("--import", cls.duplex, "--mapping", mapping, "--ids", os.path.join(cls.ids_dir, "duplex.ids"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.ids_dir, ignore_errors=True)

    def test_the_failing_space_is_listed_and_marked_and_the_list_selects_it(self):
        self.wait_for(lambda: self.css("#ids-area:not([hidden]) li.ids-room"), "the IDS check's list")
        item = self.css("#ids-list li.ids-room")[0]
        self.assertIn("R301", item.text)
        self.assertIn("PSet_Revit_Other.OccupancyZoneName", item.text)
        room = item.get_attribute("data-id")
        self.click("#ids-list li.ids-room")
        # The room is on the roof storey: the page goes there, selects it and marks it.
        self.wait_for(lambda: self.server.state()["selection"] == [room], "the listed room selected")
        self.wait_for(lambda: self.css('#plan g.room.ids-failed[data-id="%s"].sel' % room), "the marked room")
        self.assertEqual(self.server.state()["script"][-2:], ["story 2", "select " + room])
        # Only the failing room is marked.
        self.assertEqual(len(self.css("#plan g.room.ids-failed")), 1)
        self.shot("workspace-ids.png")


class PolygonToolStory(WorkspaceStory):
    def test_a_room_drawn_point_by_point_lies_where_it_was_clicked_and_takes_its_areas_from_its_outline(self):
        self.click('input[name="tool"][value="polygon"]')
        r = self.screen_box("Z1")
        clicked = [(r["x"] + r["width"] * fx, r["y"] + r["height"] * fy)
                   for fx, fy in ((0.2, 0.2), (0.8, 0.2), (0.8, 0.7), (0.5, 0.9), (0.2, 0.7))]
        before = self.version()
        self.click_at(clicked, double_last=True)
        self.settled(before)
        line = self.server.state()["script"][-1]
        self.assertTrue(line.startswith("place zone polygon="), line)
        outline = [tuple(map(float, p.split(","))) for p in line[len("place zone polygon="):].split(";")]
        self.assertEqual(len(outline), 5, line)  # the double click's second point is not a corner
        self.shot("workspace-polygon.png")
        self.wait_for(lambda: len(self.css("#plan g.room")) == 5, "the drawn room")
        new = [g.get_attribute("data-id") for g in self.css("#plan g.room")
               if g.get_attribute("data-id") not in ("Z1", "Z2", "Z3", "Z4")][0]
        # Every corner is drawn where it was clicked (to the centimetre the line is rounded to).
        for (cx, cy), (dx, dy) in zip(clicked, self.screen_corners(new)):
            self.assertAlmostEqual(cx, dx, delta=2.0)
            self.assertAlmostEqual(cy, dy, delta=2.0)
        shoelace = abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]))) / 2
        self.click('input[name="tool"][value="select"]')
        self.click_element(new)
        areas = self.server.state()["inspect"][0]["areasNow"]
        self.assertAlmostEqual(areas[1], shoelace, delta=0.01)
        self.assertAlmostEqual(float(self.value('#inspector-body input[name="area1"]')), shoelace, delta=0.01)


class MembersStampStory(WorkspaceStory):
    project = "shared.json"

    def test_another_members_stamp_arrives_where_it_was_clicked_and_its_reservation_is_asked_in_the_page(self):
        self.menu("Create Flatcards")
        self.answer(31010, "Reserve")
        self.wait_for(lambda: len(self.css("#plan g.stamp")) == 2, "the stamps of the reserved rooms")
        self.click('input[name="tool"][value="arrive"]')
        r = self.screen_box("Z1")
        self.click_at([(r["x"] + r["width"] * 0.2, r["y"] + r["height"] * 0.8)])
        prompt = WebDriverWait(self.browser, 10).until(lambda b: b.switch_to.alert)
        prompt.send_keys("TOP 2")
        prompt.accept()
        # Not in my workspace: the add-on asks to reserve it, and the page answers Cancel.
        self.answer(31011, "Cancel")
        self.wait_for(lambda: len(self.css('#plan g.stamp[data-top="TOP 2"]')) == 2, "the member's stamp")
        script = self.server.state()["script"]
        self.assertEqual(script[-2], "answer alert 31011 2")
        self.assertTrue(script[-1].startswith('arrive top="TOP 2" at='), script)
        arrived = [g.get_attribute("data-id") for g in self.css('#plan g.stamp[data-top="TOP 2"]')]
        holders = self.server.state()["holders"]
        self.assertIn("anna", [holders.get(i) for i in arrived], holders)
        self.wait_for(lambda: "anna" in self.browser.find_element(By.ID, "holders").text, "the member's hold")


class DefaultAnswerStory(WorkspaceStory):
    env = {"FC_WORKSPACE_ANSWER_TIMEOUT": "1"}

    def test_an_alert_nobody_answers_takes_its_default_and_the_page_says_so(self):
        self.menu("Create Flatcards")
        self.wait_for(lambda: self.css('#modal-box[data-alert="31019"]'), "the alert")
        self.wait_for(lambda: not self.browser.find_element(By.ID, "modal").is_displayed(), "the alert to close")
        notice = self.wait_for(lambda: self.browser.find_element(By.ID, "notice").is_displayed() and
                               self.browser.find_element(By.ID, "notice").text, "the note")
        self.assertIn("31019", notice)
        self.assertIn("no answer within 1 s", notice)
        self.assertIn("by default", notice)
        self.wait_for(lambda: len(self.css("#plan g.stamp")) == 2, "the stamps after the default")
        self.assertEqual(self.server.state()["script"], ["menu 32501"])  # the default needs no answer line
        self.shot("workspace-default.png")
        self.click("#notice")
        self.wait_for(lambda: not self.browser.find_element(By.ID, "notice").is_displayed(), "the note put away")


class TwoTabsStory(WorkspaceStory):
    def test_two_tabs_stay_in_step_and_an_alert_answered_in_one_closes_in_the_other(self):
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window("tab")
        second = self.browser.current_window_handle
        self.browser.get(self.server.url)
        self.wait_for(lambda: self.browser.find_element(By.ID, "connection").text == "live", "the second tab")
        # An alert asked in both; answered in the second, it closes in the first.
        self.menu("Create Flatcards")
        self.wait_for(lambda: self.css('#modal-box[data-alert="31019"]'), "the alert in the second tab")
        self.browser.switch_to.window(first)
        self.wait_for(lambda: self.css('#modal-box[data-alert="31019"]'), "the alert in the first tab")
        self.browser.switch_to.window(second)
        self.answer(31019, "OK")
        self.browser.switch_to.window(first)
        self.wait_for(lambda: not self.browser.find_element(By.ID, "modal").is_displayed(), "the first tab's alert")
        self.wait_for(lambda: len(self.css("#plan g.stamp")) == 2, "the stamps in the first tab")
        # An edit in the first tab is drawn in the second.
        self.click_element("Z1")
        self.type_into('#inspector-body input[name="top"]', "TOP 2")
        self.browser.switch_to.window(second)
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z1"][data-top="TOP 2"]'), "the edit in the second tab")
        self.assertFalse(self.css('#plan g.sel'), "each page keeps its own selection")
        self.wait_for(lambda: "Total 36.00" in self.stamp_text("TOP 2"), "the stamp in the second tab")
        self.wait_for(lambda: 'set Z1 top="TOP 2"' in self.browser.find_element(By.ID, "script").text,
                      "the recorded script in the second tab")


class GrammarNamedRoomsStory(WorkspaceStory):
    """Rooms named after every keyword of the script grammar, every query word, and with blanks, quotes,
    backslashes and equals signs: each is clicked, selected and renamed from the page."""
    project = None

    def setUp(self):
        probe = Server("--project", fixture("flat.json"))
        try:
            grammar = probe.state()["grammar"]
        finally:
            probe.stop()
        self.names = sorted(set(grammar["keywords"] + grammar["queries"])) + [
            p + "TOP 1" for p in grammar["queryPrefixes"]] + [
            grammar["literal"] + "Z1", "my room", 'say "hi"', "back\\slash", "a=b", "#3", "-1", "12"]
        self.workdir = tempfile.mkdtemp(prefix="fc-grammar-")
        zones = []
        for k, name in enumerate(self.names):
            x, y = (k % 8) * 5.0, (k // 8) * 5.0
            zones.append({"id": name, "number": str(k), "name": "Room", "category": 1,
                          "position": [x + 2, y + 2], "polygon": [[x, y], [x + 4, y], [x + 4, y + 4], [x, y + 4]],
                          "params": {"stApartmentId": "TOP 1"}})
        project = {"format": "flatcard-project", "version": 1,
                   "stories": [{"index": 0, "name": "Ground floor"}], "currentStory": 0,
                   "layers": [{"index": 1, "name": "Zones"}],
                   "zoneCategories": [{"index": 1, "code": "LIV", "name": "Living room"}], "zones": zones}
        self.project = os.path.join(self.workdir, "grammar.json")
        with open(self.project, "w", encoding="utf-8") as f:
            json.dump(project, f)
        super().setUp()

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def click_room(self, name):
        before = self.version()
        for _ in range(50):
            g = self.browser.execute_script("""
                var name = arguments[0];
                return Array.prototype.find.call(document.querySelectorAll('#plan g.room'),
                  function (g) { return g.dataset.id === name; });""", name)
            if g:
                shape = g.find_element(By.CSS_SELECTOR, "path, rect")
                ActionChains(self.browser).move_to_element_with_offset(
                    shape, -shape.size["width"] // 2 + 6, -shape.size["height"] // 2 + 6).click().perform()
                break
            time.sleep(0.1)
        self.settled(before)

    def test_rooms_named_after_the_grammars_words_are_clicked_selected_and_edited(self):
        self.assertIn("none", self.names)
        self.assertIn("rooms", self.names)
        self.click("#zoom-fit")  # every room in sight: the first view is zoomed for legible labels
        for k, name in enumerate(self.names):
            self.click_room(name)
            self.assertEqual(self.server.state()["selection"], [name], "clicking " + repr(name))
            before = self.version()
            self.type_into('#inspector-body input[name="name"]', "Kitchen %d" % k)
            self.settled(before)
            inspected = self.server.state()["inspect"]
            self.assertEqual([(e["id"], e["name"]) for e in inspected], [(name, "Kitchen %d" % k)],
                             "renaming " + repr(name))
        # Every room was renamed once and no other: the edits landed where they were meant.
        zones = json.loads(self.server.get("/api/project"))["zones"]
        self.assertEqual(sorted(z["name"] for z in zones), sorted("Kitchen %d" % k for k in range(len(self.names))))
def write_large_building(path, storeys=20, spaces=500):
    """A generated IFC4 building of storeys x spaces rooms (extruded rectangles with their quantities), and
    beside each room a wall of faceted faces the import never needs: some 30 MB."""
    lines = ["ISO-10303-21;", "HEADER;", "FILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');",
             "FILE_NAME('large.ifc','2027-01-01T00:00:00',(''),(''),'flatcard tests','','');",
             "FILE_SCHEMA(('IFC4'));", "ENDSEC;", "DATA;",
             "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);", "#2=IFCUNITASSIGNMENT((#1));",
             "#3=IFCPROJECT('0000000000000000000P01',$,'Large',$,$,$,$,$,#2);",
             "#4=IFCCARTESIANPOINT((0.,0.,0.));", "#5=IFCAXIS2PLACEMENT3D(#4,$,$);", "#6=IFCLOCALPLACEMENT($,#5);",
             "#7=IFCDIRECTION((0.,0.,1.));"]
    n = 100
    for s in range(storeys):
        storey = n
        n += 1
        lines.append("#%d=IFCBUILDINGSTOREY('%022d',$,'Level %d',$,$,#6,$,$,.ELEMENT.,%d.);" % (storey, storey, s, 3000 * s))
        members = []
        for k in range(spaces):
            b = n
            n += 60
            members.append("#%d" % b)
            x, y = (k % 25) * 6000.0, (k // 25) * 5000.0
            lines += ["#%d=IFCSPACE('%022d',$,'%d.%03d',$,$,#%d,#%d,'Room',.ELEMENT.,.SPACE.,$);" % (b, b, s, k, b + 1, b + 7),
                      "#%d=IFCLOCALPLACEMENT(#6,#%d);" % (b + 1, b + 2), "#%d=IFCAXIS2PLACEMENT3D(#%d,$,$);" % (b + 2, b + 3),
                      "#%d=IFCCARTESIANPOINT((%.1f,%.1f,%d.));" % (b + 3, x, y, 3000 * s),
                      "#%d=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,5000.,4000.);" % (b + 4),
                      "#%d=IFCEXTRUDEDAREASOLID(#%d,$,#7,2600.);" % (b + 5, b + 4),
                      "#%d=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#%d));" % (b + 6, b + 5),
                      "#%d=IFCPRODUCTDEFINITIONSHAPE($,$,(#%d));" % (b + 7, b + 6)]
            points = ["#%d=IFCCARTESIANPOINT((%.3f,%.3f,%.3f));" % (b + 10 + c, c * 125.5, c * 7.25, c * 330.125)
                      for c in range(40)]
            lines += points
        lines.append("#%d=IFCRELAGGREGATES('%022d',$,$,$,#%d,(%s));" % (n, n, storey, ",".join(members)))
        n += 1
    lines += ["ENDSEC;", "END-ISO-10303-21;", ""]
    with open(path, "w") as out:
        out.write("\n".join(lines))


class LongImportStory(WorkspaceStory):
    """A large building imported in the page: its bar shows how far the import is; cancelled, nothing changes;
    let run, the building opens."""

    def test_a_long_import_shows_its_progress_and_can_be_cancelled_without_a_trace(self):
        path = os.path.join(self.downloads, "large.ifc")
        write_large_building(path)
        before = self.server.state()
        # Cancel as soon as the bar shows: the page's own Cancel button, pressed by the page's first
        # progress event, so that the import cannot finish first.
        self.browser.execute_script("""
            new MutationObserver(function (changes, observer) {
              if (!document.getElementById('progress').hidden) {
                document.getElementById('progress-stop').click();
                observer.disconnect();
              }
            }).observe(document.getElementById('progress'), { attributes: true });""")
        self.browser.find_element(By.ID, "import-file").send_keys(path)
        self.wait_for(lambda: "stopped" in self.browser.find_element(By.ID, "progress").get_attribute("class"),
                      "the import to stop", timeout=60)
        self.assertIn("import (", self.browser.find_element(By.ID, "progress-work").text)
        self.assertIn("stopped, nothing changed", self.browser.find_element(By.ID, "progress-text").text)
        self.wait_for(lambda: "import was stopped" in self.browser.find_element(By.ID, "status").text,
                      "the page to say the import stopped")
        after = self.server.state()
        self.assertEqual([s["name"] for s in after["stories"]], [s["name"] for s in before["stories"]])
        self.shot("workspace-import-stopped.png")

        # Let run, the bar fills, says how long it took, and the building is open.
        self.browser.find_element(By.ID, "import-file").send_keys(path)
        self.wait_for(lambda: "done in" in self.browser.find_element(By.ID, "progress-text").text,
                      "the import to finish", timeout=120)
        self.assertEqual(self.browser.find_element(By.ID, "progress-bar").get_attribute("value"), "1")
        self.wait_for(lambda: len(self.server.state()["stories"]) == 20, "the imported storeys")
        self.shot("workspace-import-done.png")


class TwoPagesTypingStory(WorkspaceStory):
    """Two pages typing and clicking against each other: no text reaches another element, nothing is
    overwritten silently."""

    def open_second(self):
        """A second person: a browser of its own (tabs of one browser lose the focus when switched, which
        commits a field as leaving it does). The helpers work on self.browser: switch() swaps the two."""
        self.other = self.new_browser()
        self.other.get(self.server.url)
        self.addCleanup(lambda: self.other.quit())
        return "A", "B"

    def switch(self, who):
        if (who == "B") != getattr(self, "on_b", False):
            self.browser, self.other = self.other, self.browser
            self.on_b = who == "B"
        self.wait_for(lambda: self.browser.find_element(By.ID, "connection").text == "live", "page " + who)

    def field(self, name):
        return self.browser.find_element(By.CSS_SELECTOR, '#inspector-body [name="%s"]' % name)

    def test_a_click_in_one_page_leaves_the_field_being_typed_in_the_other_on_its_room(self):
        first, second = self.open_second()
        self.switch(second)
        self.click_element("Z1")  # B's room
        self.field("name").send_keys(Keys.END, " wing")  # typed, not yet committed
        self.switch(first)
        self.click_element("Z2")  # A picks another room
        self.wait_for(lambda: self.value('#inspector-body [name="number"]') == "1.2", "A's inspector on Z2")
        self.switch(second)
        self.assertEqual(self.value('#inspector-body [name="number"]'), "1.1", "B's inspector stays on Z1")
        self.assertEqual(self.field("name").get_attribute("value"), "Living room wing")
        self.assertEqual(self.browser.execute_script("return document.activeElement.name"), "name")
        self.field("name").send_keys(Keys.ENTER)
        self.wait_for(lambda: any(z["id"] == "Z1" and z["name"] == "Living room wing"
                                  for z in json.loads(self.server.get("/api/project"))["zones"]), "B's edit on Z1")
        zones = {z["id"]: z for z in json.loads(self.server.get("/api/project"))["zones"]}
        self.assertEqual(zones["Z2"]["name"], "Bathroom", "nothing typed reached A's room")
        script = self.server.state()["script"]
        self.assertEqual([l for l in script if l.startswith("set")], ['set Z1 name="Living room wing"'])

    def test_a_top_id_committed_in_one_page_is_not_overwritten_silently_by_the_other(self):
        first, second = self.open_second()
        self.switch(second)
        self.click_element("Z1")
        self.field("top").send_keys(Keys.CONTROL, "a")
        self.field("top").send_keys("TOP 7")  # B types, not committed
        self.switch(first)
        self.click_element("Z1")
        self.type_into('#inspector-body input[name="top"]', "TOP 5")  # A commits first
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z1"][data-top="TOP 5"]'), "A's TOP ID")
        self.switch(second)
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z1"][data-top="TOP 5"]'), "A's edit in B's page")
        self.assertEqual(self.field("top").get_attribute("value"), "TOP 7", "B's text is kept under its cursor")
        note = self.wait_for(lambda: self.browser.find_element(By.CSS_SELECTOR, "#inspector-body #f-top ~ .note").text,
                             "the note on B's field")
        self.assertIn("TOP 5", note)
        self.shot("workspace-conflict.png")
        # B's first Enter is refused (made on the old revision) and shows the new value; the second is taken.
        self.field("top").send_keys(Keys.ENTER)
        self.wait_for(lambda: "changed meanwhile" in self.browser.find_element(By.ID, "status").text, "the refusal")
        self.assertEqual(self.server.state()["inspect"] and
                         [z for z in json.loads(self.server.get("/api/project"))["zones"] if z["id"] == "Z1"][0]
                         ["params"]["stApartmentId"], "TOP 5")
        self.field("top").send_keys(Keys.ENTER)
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z1"][data-top="TOP 7"]'), "B's second try")
        script = [l for l in self.server.state()["script"] if l.startswith("set")]
        self.assertEqual(script, ['set Z1 top="TOP 5"', 'set Z1 top="TOP 7"'])

    def test_text_not_committed_is_not_sent_when_the_page_selects_another_room(self):
        self.click_element("Z1")
        self.field("name").send_keys(Keys.END, " X")
        self.click_element("Z2")
        self.wait_for(lambda: self.value('#inspector-body [name="number"]') == "1.2", "the inspector on Z2")
        self.assertIn("not sent", self.browser.find_element(By.ID, "status").text)
        names = {z["id"]: z["name"] for z in json.loads(self.server.get("/api/project"))["zones"]}
        self.assertEqual((names["Z1"], names["Z2"]), ("Living room", "Bathroom"))


class BadInputStory(WorkspaceStory):
    def test_each_bad_number_and_text_is_refused_with_its_field_named_and_a_decimal_comma_is_taken(self):
        self.click_element("Z1")
        before = self.server.get("/api/project")
        for typed, said in (("NaN", "not a number"), ("-5", "negative"), ("1e308", "at most 100000"),
                            ("1e-320", "too small"), ("15,5,5", "not a number")):
            self.type_into('#inspector-body input[name="area1"]', typed)
            self.wait_for(lambda: said in self.browser.find_element(By.ID, "status").text, "the refusal of " + typed)
            self.assertIn("Net area (area1)", self.browser.find_element(By.ID, "status").text)
            self.assertEqual(self.field_value("area1"), typed, "the text is kept for correcting")
        # A control character in a name (pasted; a keyboard cannot type it).
        self.browser.execute_script("""var f = document.querySelector('#inspector-body [name="name"]');
            f.value = 'Hall\u0007'; f.dispatchEvent(new Event('change'));""")
        self.wait_for(lambda: "Name: the text has a control character" in
                      self.browser.find_element(By.ID, "status").text, "the refused name")
        self.assertEqual(self.server.get("/api/project"), before, "nothing stored")
        self.type_into('#inspector-body input[name="area1"]', "15,5")
        self.wait_for(lambda: self.field_value("area1") == "15.5", "the decimal comma taken")
        self.assertEqual(self.server.state()["script"][-1], "set Z1 area1=15.5")
        labels = [l.text for l in self.css("#inspector-body fieldset.areas label")]
        self.assertEqual(labels, ["Gross area (m²)", "Net area (m²)", "Net area 2 (m²)", "Net area 3 (m²)",
                                  "Added to gross (m²)"])

    def field_value(self, name):
        return self.browser.find_element(By.CSS_SELECTOR, '#inspector-body [name="%s"]' % name).get_attribute("value")


class OpenOverChangesStory(WorkspaceStory):
    def test_opening_over_a_changed_project_asks_first(self):
        self.click_element("Z1")
        self.type_into('#inspector-body input[name="name"]', "Hall")
        self.wait_for(lambda: "Hall" in self.server.get("/api/project"), "the edit")
        chooser = self.browser.find_element(By.ID, "open-file")
        chooser.send_keys(os.path.abspath(fixture("shared.json")))
        self.wait_for(lambda: self.css('#modal-box[data-type="choice"]'), "the question")
        box = self.browser.find_element(By.ID, "modal-box")
        self.assertIn("not saved", box.text)
        self.assertEqual(box.get_attribute("role"), "dialog")
        self.assertEqual(self.browser.execute_script("return document.activeElement.textContent"), "Save, then open")
        self.shot("workspace-unsaved.png")
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()  # Escape: cancel
        self.wait_for(lambda: not self.browser.find_element(By.ID, "modal").is_displayed(), "the question closed")
        self.assertFalse(self.server.state()["teamwork"]["shared"], "the changed project is still open")
        self.assertIn("Hall", self.server.get("/api/project"))
        self.browser.find_element(By.ID, "open-file").send_keys(os.path.abspath(fixture("shared.json")))
        self.wait_for(lambda: self.css('#modal-box[data-type="choice"]'), "the question again")
        self.click("#modal-box button", "Discard changes and open")
        self.wait_for(lambda: self.server.state()["teamwork"]["shared"], "the other project opened")
        self.assertNotIn("/", " ".join(e["text"] for e in json.loads(self.server.get("/api/state"))["events"]
                                       if "shared.json" in e["text"]), "no server path shown")


class KeyboardStory(WorkspaceStory):
    def tab_to(self, script, what, limit=120):
        """Presses Tab until the focused element passes script (JavaScript on `e`)."""
        for _ in range(limit):
            if self.browser.execute_script("var e = document.activeElement; return !!(" + script + ");"):
                return
            ActionChains(self.browser).send_keys(Keys.TAB).perform()
        self.fail("Tab never reached " + what)

    def keys(self, *keys):
        ActionChains(self.browser).send_keys(*keys).perform()

    def test_a_room_chosen_from_the_table_gets_its_top_id_an_alert_is_answered_and_the_schedule_downloaded(self):
        self.tab_to("e.id === 'room-search'", "the room search")
        self.keys("Bath")
        self.wait_for(lambda: len(self.css("#rooms tbody tr")) == 1, "the search")
        self.keys(Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB)  # past the sort buttons
        self.tab_to("e.dataset && e.dataset.room === 'Z2'", "the room's row")
        self.assertTrue(self.browser.execute_script(
            "return getComputedStyle(document.activeElement).outlineStyle !== 'none'"), "visible focus")
        before = self.version()
        self.keys(Keys.ENTER)
        self.settled(before)
        self.assertEqual(self.server.state()["selection"], ["Z2"])
        self.wait_for(lambda: "unit:" in self.browser.find_element(By.ID, "area-figures").text,
                      "the room's figures by the area profiles")
        self.tab_to("e.name === 'top'", "the TOP ID field")
        ActionChains(self.browser).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
        self.keys("TOP 3", Keys.ENTER)
        self.wait_for(lambda: self.css('#plan g.room[data-id="Z2"][data-top="TOP 3"]'), "the TOP ID edit")
        # The menu by keyboard: its button, the arrows, Enter; the alert takes the focus and Enter answers it.
        self.tab_to("e.id === 'menu-button'", "the Add-on menu", limit=200)
        self.keys(Keys.ENTER)
        for _ in range(10):
            if self.browser.execute_script("return document.activeElement.textContent") == "Create Flatcards":
                break
            self.keys(Keys.ARROW_DOWN)
        self.keys(Keys.ENTER)
        self.wait_for(lambda: self.css('#modal-box[data-alert="31019"]'), "the alert")
        self.wait_for(lambda: self.browser.execute_script(
            "return document.getElementById('modal-box').contains(document.activeElement)"), "the focus in the alert")
        self.keys(Keys.ENTER)
        self.wait_for(lambda: not self.browser.find_element(By.ID, "modal").is_displayed(), "the alert answered")
        self.wait_for(lambda: len(self.css("#plan g.stamp")) == 1, "the stamp of the selected room")
        self.wait_for(lambda: "1 stamp on story 0 made" in self.browser.find_element(By.ID, "status").text,
                      "what the command did")
        self.assertEqual(self.browser.find_element(By.ID, "status").get_attribute("aria-live"), "polite")
        self.tab_to("e.id === 'schedule'", "the schedule's download", limit=200)
        self.keys(Keys.ENTER)
        path = os.path.join(self.downloads, "schedule.csv")
        self.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the schedule downloaded")
        with open(path, encoding="utf-8") as f:
            self.assertIn("TOP 3", f.read())
        # The area workbook beside it, read as its users open it.
        self.tab_to("e.id === 'workbook'", "the workbook's download")
        self.keys(Keys.ENTER)
        self.wait_for(lambda: [n for n in os.listdir(self.downloads) if n.endswith("-areas.xlsx")],
                      "the workbook downloaded")
        book = os.path.join(self.downloads, [n for n in os.listdir(self.downloads) if n.endswith("-areas.xlsx")][0])
        self.wait_for(lambda: zipfile.is_zipfile(book), "the whole workbook")
        units = openpyxl.load_workbook(book, data_only=True)["Units"]
        self.assertIn("TOP 3", [str(c.value) for row in units.iter_rows() for c in row])


class AccessibilityStory(WorkspaceStory):
    """axe-core (npm, pinned) injected into the page: no serious or critical violation on any view."""

    def axe(self, view):
        engine = os.path.join(ARGS.source, "node_modules", "axe-core", "axe.min.js")
        if not os.path.exists(engine):
            self.skipTest("axe-core is not installed (bash scripts/deps.sh)")
        with open(engine, encoding="utf-8") as f:
            self.browser.execute_script(f.read())
        result = self.browser.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations']}).then(function (r) { done(r.violations.map("
            "function (v) { return [v.impact, v.id, v.help, v.nodes.slice(0, 3).map(function (n) {"
            " return n.target.join(' '); })]; })); });")
        bad = [v for v in result if v[0] in ("serious", "critical")]
        self.assertEqual(bad, [], view + ": " + json.dumps(bad, indent=1))

    def test_every_view_passes_the_automated_accessibility_check(self):
        self.axe("the plan")
        self.click_element("Z1")
        self.axe("a room in the inspector")
        self.menu("Flatcard Check Palette")
        self.wait_for(lambda: self.css("#palette .panel button"), "the palette")
        self.axe("the palette")
        self.menu("Create Flatcards")
        self.wait_for(lambda: self.css('#modal-box[data-alert="31019"]'), "the alert")
        self.axe("an alert")
        self.answer(31019, "OK")
        self.wait_for(lambda: self.css("#plan g.stamp"), "the stamps")
        self.click_element(self.css("#plan g.stamp")[0].get_attribute("data-id"))
        self.axe("a stamp in the inspector")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--docs", default=os.environ.get("FC_DOCS_SCREENSHOTS", ""))
    ARGS, rest = parser.parse_known_args()
    missing = [p for p in (CHROMIUM, DRIVER) if not os.path.exists(p)]
    if webdriver is None or missing:
        print("skipped: needs chromium, chromium-driver and python3-selenium (scripts/deps.sh); missing: " +
              (", ".join(missing) or "selenium"))
        return 77
    loader = unittest.TestLoader()
    if rest:  # words of the stories to run, e.g. selection_dialog
        loader.testNamePatterns = ["*%s*" % word for word in rest]
    suite = loader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
