#!/usr/bin/python3
"""run_bcf_story.py - the workspace's BCF in headless Chromium: the check's findings downloaded as an archive,
uploaded again and found as markers on the plan, and another tool's archive listed as not in the project.

Uses the stories' harness of run_browser_tests.py (its server, browser and helpers); the same arguments, and
exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_browser_tests as stories  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402  (run_browser_tests reports when it is missing)


class BcfStory(stories.WorkspaceStory):
    project = "Tests/Bcf/fixtures/checked.json"

    def upload_bcf(self, path):
        before = self.version()
        field = self.browser.find_element(By.ID, "bcf-file")
        self.browser.execute_script("arguments[0].style.display = 'block'", field)  # the label hides it
        field.send_keys(path)
        self.browser.execute_script("arguments[0].style.display = ''", field)
        self.settled(before)

    def marker_inside_room(self, ref):
        """True when the point of ref's marker stands inside the room's outline as drawn on the screen."""
        return self.browser.execute_script("""
            var m = document.querySelector('#plan .bcf-marker[data-ref="' + arguments[0] + '"] line');
            var room = document.querySelector('#plan g[data-id="' + arguments[0] + '"] path');
            if (!m || !room) return false;
            var p = new DOMPoint(+m.getAttribute("x1"), +m.getAttribute("y1")).matrixTransform(m.getScreenCTM());
            var b = room.getBoundingClientRect(), x = p.x, y = p.y;
            return x > b.x && x < b.x + b.width && y > b.y && y < b.y + b.height;""", ref)

    def test_the_checks_topics_go_out_as_bcf_and_come_back_as_markers_on_their_rooms(self):
        self.menu("Check All Rooms")
        self.wait_for(lambda: self.css("#plan g.room.inconsistent"), "the failing rooms")
        self.click("#bcf-download")
        archive = os.path.join(self.downloads, "topics.bcf")
        self.wait_for(lambda: os.path.exists(archive) and os.path.getsize(archive) > 0, "the BCF download")
        self.upload_bcf(archive)
        self.wait_for(lambda: len(self.css("#bcf-topics .bcf-topic")) == 2, "the two topics in the list")
        self.assertIn("Inconsistent room 1.2 Bathroom (TOP 1)", self.browser.find_element(By.ID, "bcf-topics").text)
        # The ground floor shows the bathroom's marker on the bathroom.
        self.wait_for(lambda: [g.get_attribute("data-ref") for g in self.css("#plan .bcf-marker")] == ["Z2"],
                      "the bathroom's marker")
        self.assertTrue(self.marker_inside_room("Z2"))
        # Its head is 20 pixels across on the screen, whatever the plan's size.
        head = self.css('#plan .bcf-marker[data-ref="Z2"] circle')[0].rect
        self.assertAlmostEqual(head["width"], 20, delta=1.5)
        self.shot("workspace-bcf.png")
        # The upstairs topic's row takes the plan to its story and selects its room.
        self.click('#bcf-topics .bcf-topic', "2. Inconsistent room 2.1 Living room (TOP 2)\nError · Open · TOP 2 · "
                   "First floor · Inconsistent rooms\nat Z3 (story 1)")
        self.wait_for(lambda: self.server.state()["story"] == 1 and self.server.state()["selection"] == ["Z3"],
                      "the first floor with the room selected")
        self.wait_for(lambda: self.marker_inside_room("Z3"), "the living room's marker upstairs")
        self.assertIn('bcf-in "topics.bcf"', self.server.state()["script"])

    def test_another_tools_topics_are_listed_as_not_in_the_project(self):
        self.upload_bcf(os.path.join(ARGS_SHARED(), "testcases", "Visualization", "Component selection",
                                     "component selection.bcf"))
        self.wait_for(lambda: self.css("#bcf-topics .bcf-topic.absent"), "the topic of another model")
        text = self.browser.find_element(By.ID, "bcf-topics").text
        self.assertIn("Component Selection", text)
        self.assertIn("not in the project", text)
        self.assertFalse(self.css("#plan .bcf-marker"))


def ARGS_SHARED():
    return os.path.abspath(os.path.join(stories.ARGS.source, "..", "shared", "data", "bcf"))


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--docs", default=os.environ.get("FC_DOCS_SCREENSHOTS", ""))
    stories.ARGS, _ = parser.parse_known_args()
    missing = [p for p in (stories.CHROMIUM, stories.DRIVER) if not os.path.exists(p)]
    if stories.webdriver is None or missing:
        print("skipped: needs chromium, chromium-driver and python3-selenium (scripts/deps.sh)")
        return 77
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(BcfStory)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
