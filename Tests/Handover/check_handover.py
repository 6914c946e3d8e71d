#!/usr/bin/env python3
"""check_handover.py - the main job's workbook and report, opened with the programs their readers use.

Runs the main job on the sample building, then: openpyxl finds the formulas in place and the sheets set up
for work and print; LibreOffice recalculates the workbook headless, and every unit's total by every profile
equals the CSV's and the report's; a room's area changed in the workbook moves its unit's total; pdfinfo
counts a page per unit and the cover, pdftotext finds every TOP ID and figure on its page, pdftoppm draws a
page. Usage: check_handover.py --host HOST --source DIR --out DIR
"""
import argparse
import csv
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

RECALC_ALWAYS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">
<value>0</value></prop></item>
</oor:items>
"""

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def recalculated(xlsx, work):
    """The workbook as LibreOffice recalculates it on load (a profile of its own that always does)."""
    profile = os.path.join(work, "lo-profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write(RECALC_ALWAYS)
    out = os.path.join(work, "recalculated")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                    "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", out, xlsx],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
    return openpyxl.load_workbook(os.path.join(out, os.path.basename(xlsx)), data_only=True)


def unit_totals(book):
    """{(profile column title, TOP ID): value} of the units sheet."""
    ws = book["Units"]
    header = [c.value for c in ws[1]]
    out = {}
    for row in ws.iter_rows(min_row=2, values_only=True):
        if row[0] and str(row[0]).startswith("TOP"):
            for title, value in zip(header, row):
                if title and title.endswith(", m²"):
                    out[(title, row[0])] = value
    return out


def check_workbook(path, work, csv_rows):
    book = openpyxl.load_workbook(path)
    check(book.sheetnames[:5] == ["Units", "Rooms", "Storeys", "Unit mix", "Profiles"], "the sheets")
    units, rooms = book["Units"], book["Rooms"]
    for ws in (units, rooms, book["Storeys"]):
        check(ws.freeze_panes == "A2", ws.title + ": header frozen")
        check(bool(ws.auto_filter.ref), ws.title + ": filter on")
        # One page wide (fitToWidth left out means 1), as many pages down as it takes.
        check(ws.page_setup.orientation == "landscape" and ws.sheet_properties.pageSetUpPr.fitToPage
              and ws.page_setup.fitToWidth in (None, 1) and ws.page_setup.fitToHeight == 0,
              ws.title + ": printed landscape, fitted to the width")
        check(ws.print_title_rows == "$1:$1", ws.title + ": header repeated on every page")
    weighted = [c for c in rooms[2] if isinstance(c.value, str) and c.value.startswith("=ROUND(")]
    check(len(weighted) == 3, "a weighted area per profile is a formula of the row's cells")
    last = units.max_row
    check(str(units.cell(last, 1).value) == "Total" and str(units.cell(last, 6).value).startswith("=SUM("),
          "the units' total is a SUM over the rows")
    check(str(units.cell(2, 6).value).startswith("=SUMPRODUCT("), "a unit's figure is a formula over its rooms")
    check(rooms.cell(2, 2).data_type == "s", "texts are stored as text")

    cached = unit_totals(openpyxl.load_workbook(path, data_only=True))
    fresh = recalculated(path, work)
    recalc = unit_totals(fresh)
    check(len(recalc) > 0 and set(recalc) == set(cached), "LibreOffice reads every unit's figures")
    for key, value in cached.items():
        check(recalc.get(key) is not None and abs(recalc[key] - value) < 0.005,
              f"{key}: recalculated {recalc.get(key)} equals the stored {value}")
    titles = {r["Profile"]: None for r in csv_rows}
    profile_titles = {}
    for row in fresh["Profiles"].iter_rows(min_row=2, values_only=True):
        if row[1] == "(profile)":
            profile_titles[row[0]] = row[7].split(":")[0]
    for r in (r for r in csv_rows if r["Figure"] == "total"):
        title = next((t for (t, top) in recalc if top == r["TOP ID"]
                      and t.startswith(profile_titles.get(r["Profile"], "?") + ": ")
                      and "enclosure" not in t and "(apart)" not in t), None)
        key = (title, r["TOP ID"])
        check(title is not None and abs(recalc[key] - float(r["Area (m²)"])) < 0.005,
              f"{r['Profile']} {r['TOP ID']}: the workbook's total equals the CSV's {r['Area (m²)']}")
    check(len(titles) == 3, "three profiles side by side")
    return book


def check_edit_follows(path, work):
    """A user raises a room's area1 by 10 m²: its unit's total follows after recalculation."""
    book = openpyxl.load_workbook(path)
    rooms = book["Rooms"]
    header = [c.value for c in rooms[1]]
    area1 = header.index("area1 (m²)") + 1
    for r in range(2, rooms.max_row + 1):
        if rooms.cell(r, 3).value == "TOP 2" and rooms.cell(r, 5).value == "Bedroom":
            rooms.cell(r, area1).value = rooms.cell(r, area1).value + 10
            break
    edited = os.path.join(work, "edited.xlsx")
    book.save(edited)
    before = unit_totals(openpyxl.load_workbook(path, data_only=True))
    after = unit_totals(recalculated(edited, os.path.join(work, "edit")))
    changed = {k: after[k] - v for k, v in before.items() if k[1] == "TOP 2" and abs(after[k] - v) > 0.001}
    check(any(abs(d - 10) < 0.005 for d in changed.values()), f"the unit's totals follow the edit: {changed}")


def check_report(path, work, csv_rows):
    info = subprocess.run(["pdfinfo", path], check=True, capture_output=True, text=True).stdout
    pages = int(next(l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")))
    tops = sorted({r["TOP ID"] for r in csv_rows})
    check(pages == len(tops) + 1, f"a page per unit and the cover: {pages} pages for {len(tops)} units")
    for page in range(2, pages + 1):
        text = subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), path, "-"],
                              check=True, capture_output=True, text=True).stdout
        top = text.split()[0] + " " + text.split()[1]
        check(top in tops, f"page {page} heads with a TOP ID: {top}")
        for r in (r for r in csv_rows if r["TOP ID"] == top and r["Figure"] == "total"):
            check(f" {r['Area (m²)']} m²" in text, f"page {page}: {r['Profile']} total {r['Area (m²)']} of {top}")
    prefix = os.path.join(work, "page")
    subprocess.run(["pdftoppm", "-r", "40", "-png", "-f", "1", "-l", "2", path, prefix], check=True)
    for n in ("1", "2"):
        png = next((os.path.join(work, f) for f in os.listdir(work) if f.startswith("page-") and
                    f.rstrip(".png").endswith(n)), None)
        check(png is not None and os.path.getsize(png) > 5000, f"page {n} drawn as a picture")


def check_texts_stay_texts(host, source, work):
    """TOP IDs, numbers, names and storey names that look like formulas are stored and read as texts."""
    script = os.path.join(work, "open.fcs")
    with open(script, "w") as f:
        f.write("open\n")
    out = os.path.join(work, "texts")
    run = subprocess.run([host, "--project", os.path.join(source, "Tests/Handover/fixtures/formula-names.json"),
                          "--script", script, "--out", out, "--render", "plans"],
                         capture_output=True, text=True, timeout=120)
    check(run.returncode == 0, f"the run on formula-like names: status {run.returncode}: " + run.stdout[-1500:]
          + run.stderr[-1500:])
    path = os.path.join(out, "plans", "schedule.xlsx")
    for book in (openpyxl.load_workbook(path), recalculated(path, os.path.join(work, "texts-recalc"))):
        rooms, units = book["Rooms"], book["Units"]
        for cell, text in ((rooms["B2"], "=cmd|' /C calc'!A0"), (rooms["C2"], "=1+1"), (rooms["D2"], "-2"),
                           (rooms["D3"], "@SUM(1)"), (rooms["E3"], "+Living"), (units["A2"], "=1+1")):
            check(cell.data_type == "s" and cell.value == text, f"{cell.coordinate} is the text {text}: {cell.value!r}")
    # The unit's figure still finds its rooms: 20 m² and half of 6 m² under the project's setting.
    recalc = recalculated(path, os.path.join(work, "texts-recalc2"))
    check(abs((recalc["Units"]["F2"].value or 0) - 23.0) < 0.005, f"the unit's total: {recalc['Units']['F2'].value}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    work = tempfile.mkdtemp(dir=args.out)
    try:
        run = subprocess.run([args.host, "--project", os.path.join(args.source, "Examples/apartment-block.json"),
                              "--script", os.path.join(args.source, "Examples/apartment-block.fcs"),
                              "--out", os.path.join(work, "job"), "--render", "plans"],
                             capture_output=True, text=True, timeout=300)
        check(run.returncode == 0, f"the main job runs: status {run.returncode}: " + run.stdout[-2000:]
              + run.stderr[-2000:])
        plans = os.path.join(work, "job", "plans")
        with open(os.path.join(plans, "unit-areas.csv"), encoding="utf-8") as f:
            csv_rows = list(csv.DictReader(f))
        check_workbook(os.path.join(plans, "schedule.xlsx"), work, csv_rows)
        check_edit_follows(os.path.join(plans, "schedule.xlsx"), work)
        check_report(os.path.join(plans, "report.pdf"), work, csv_rows)
        check_texts_stay_texts(args.host, args.source, work)
    finally:
        shutil.rmtree(args.out, ignore_errors=True)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
