#!/usr/bin/env python3
"""apartment-block.py - writes apartment-block.json, the sample building: a residential block of five storeys.

A stair and lift core in the middle with a flat on either side and a third behind, on three upper floors; a
shop and the cellar compartments on the ground floor; two flats in the attic, whose rooms are split into parts
by clear height under the sloping roof. Rooms are drawn on the wall axes and set back to the walls' faces, so
their areas are clear areas. Run it again after changing the plan: python3 Examples/apartment-block.py
"""
import json
import os

DEPTH, WIDTH = 13.0, 24.0
KNEE, ROOF_ONE_M, ROOF_TWO_M = 0.6, 0.4, 1.4  # attic: knee wall 0.6 m, 45 degrees: 1 m at 0.4, 2 m at 1.4
CATEGORIES = [
    ("LK", "Living room with kitchen"), ("LIV", "Living room"), ("BED", "Bedroom"), ("KIT", "Kitchen"),
    ("BATH", "Bathroom"), ("WC", "Toilet"), ("HALL", "Hallway"), ("STOR", "Storage"), ("BAL", "Balcony"),
    ("LOG", "Loggia"), ("TER", "Roof terrace"), ("CEL", "Cellar compartment"), ("ATT", "Attic compartment"),
    ("SHOP", "Shop"), ("STAIR", "Stair"), ("LIFT", "Lift"), ("CORR", "Corridor"), ("TECH", "Plant room"),
    ("LAUN", "Laundry"),
]
CATEGORY = {code: i + 1 for i, (code, _) in enumerate(CATEGORIES)}
OUTDOOR = {"BAL", "LOG", "TER"}
STORIES = [(0, "Ground floor", 0.0), (1, "1st floor", 3.4), (2, "2nd floor", 6.3), (3, "3rd floor", 9.2),
           (4, "Attic storey", 12.1)]


def outline(rects):
    """The outline of a union of axis-aligned rectangles (x0, y0, x1, y1), counter-clockwise."""
    xs = sorted({v for r in rects for v in (r[0], r[2])})
    ys = sorted({v for r in rects for v in (r[1], r[3])})
    inside = lambda i, j: 0 <= i < len(xs) - 1 and 0 <= j < len(ys) - 1 and any(
        r[0] <= xs[i] and xs[i + 1] <= r[2] and r[1] <= ys[j] and ys[j + 1] <= r[3] for r in rects)
    edges = {}
    for i in range(len(xs) - 1):
        for j in range(len(ys) - 1):
            if not inside(i, j):
                continue
            if not inside(i, j - 1): edges[(xs[i], ys[j])] = (xs[i + 1], ys[j])
            if not inside(i + 1, j): edges[(xs[i + 1], ys[j])] = (xs[i + 1], ys[j + 1])
            if not inside(i, j + 1): edges[(xs[i + 1], ys[j + 1])] = (xs[i], ys[j + 1])
            if not inside(i - 1, j): edges[(xs[i], ys[j + 1])] = (xs[i], ys[j])
    start = min(edges)
    loop, p = [start], edges[start]
    while p != start:
        loop.append(p)
        p = edges[p]
    pts = [q for k, q in enumerate(loop)
           if not (loop[k - 1][0] == q[0] == loop[(k + 1) % len(loop)][0]
                   or loop[k - 1][1] == q[1] == loop[(k + 1) % len(loop)][1])]
    return pts


def wall_thickness(axis, value, story):
    if (axis == "x" and value in (0.0, WIDTH)) or (axis == "y" and value in (0.0, DEPTH)):
        return 0.30  # outer walls
    if axis == "x" and value in (10.0, 14.0):
        return 0.25  # the core's walls, between flats and stair
    if axis == "y" and value == 6.5 and story in (1, 2, 3):
        return 0.25  # between the two flats of the east side
    return 0.12  # partitions


class Storey:
    def __init__(self, index):
        self.index, self.rooms = index, []

    def room(self, top, code, name, rects, height):
        self.rooms.append({"top": top, "code": code, "name": name, "rects": rects, "height": height})

    def walls(self):
        """The walls on the axes of every indoor room's outline, overlapping pieces merged."""
        lines = {}
        for r in self.rooms:
            if r["code"] in OUTDOOR:
                continue
            pts = outline(r["rects"])
            for a, b in zip(pts, pts[1:] + pts[:1]):
                if a[0] == b[0]:
                    lines.setdefault(("x", a[0]), []).append(tuple(sorted((a[1], b[1]))))
                else:
                    lines.setdefault(("y", a[1]), []).append(tuple(sorted((a[0], b[0]))))
        walls = []
        for (axis, value), spans in sorted(lines.items()):
            spans.sort()
            merged = [list(spans[0])]
            for lo, hi in spans[1:]:
                if lo <= merged[-1][1] + 1e-9:
                    merged[-1][1] = max(merged[-1][1], hi)
                else:
                    merged.append([lo, hi])
            for lo, hi in merged:
                walls.append((axis, value, lo, hi, wall_thickness(axis, value, self.index)))
        return walls


def set_back(pts, walls):
    """Moves each edge of a counter-clockwise rectilinear outline inwards to its wall's face."""
    def half(a, b):
        axis, value = ("x", a[0]) if a[0] == b[0] else ("y", a[1])
        lo, hi = sorted((a[1], b[1])) if axis == "x" else sorted((a[0], b[0]))
        for w in walls:
            if w[0] == axis and abs(w[1] - value) < 1e-9 and w[2] < hi - 1e-9 and w[3] > lo + 1e-9:
                return w[4] / 2
        return 0.0
    n = len(pts)
    out = []
    for k in range(n):
        prev, here, nxt = pts[k - 1], pts[k], pts[(k + 1) % n]
        shift = [0.0, 0.0]
        for a, b in ((prev, here), (here, nxt)):
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = abs(dx) + abs(dy)
            nx, ny = -dy / length, dx / length  # inward for a counter-clockwise outline
            d = half(a, b)
            shift[0] += nx * d
            shift[1] += ny * d
        out.append([round(here[0] + shift[0], 4), round(here[1] + shift[1], 4)])
    return out


def area(pts):
    s = 0.0
    for a, b in zip(pts, pts[1:] + pts[:1]):
        s += (a[0] - pts[0][0]) * (b[1] - pts[0][1]) - (b[0] - pts[0][0]) * (a[1] - pts[0][1])
    return abs(s) / 2


def core(st, landing_to=7.5):
    st.room(None, "LIFT", "Lift", [(10, 0, 12, 2.5)], 2.5)
    st.room(None, "TECH", "Service shaft", [(12, 0, 14, 2.5)], 2.5)
    st.room(None, "CORR", "Landing" if st.index else "Entrance hall", [(10, 2.5, 14, landing_to)], 2.6)
    st.room(None, "STAIR", "Stair", [(10, landing_to, 14, DEPTH)], 2.6)


def ground_floor():
    st = Storey(0)
    core(st)
    st.room("TOP 1", "SHOP", "Sales room", [(0, 0, 10, 7.5), (0, 7.5, 5, DEPTH)], 3.2)
    st.room("TOP 1", "SHOP", "Stockroom", [(5, 7.5, 10, DEPTH)], 3.2)
    st.room(None, "CORR", "Cellar corridor", [(14, 5.5, 24, 7.0)], 2.4)
    st.room(None, "TECH", "Plant room", [(14, 0, 18, 5.5)], 2.4)
    st.room(None, "STOR", "Pram and bicycle room", [(18, 0, 24, 2.5)], 2.4)
    st.room(None, "STOR", "Bicycle room", [(14, 7.0, 17, DEPTH)], 2.4)
    st.room(None, "LAUN", "Laundry", [(17, 10.0, 24, DEPTH)], 2.4)
    tops = [f"TOP {n}" for n in range(2, 11)]
    for k in range(4):
        st.room(tops[k], "CEL", f"Cellar compartment {tops[k]}", [(18 + 1.5 * k, 2.5, 19.5 + 1.5 * k, 5.5)], 2.4)
    for k in range(5):
        st.room(tops[4 + k], "CEL", f"Cellar compartment {tops[4 + k]}",
                [(17 + 1.4 * k, 7.0, 18.4 + 1.4 * k, 10.0)], 2.4)
    return st


def typical_floor(index, first_top):
    st = Storey(index)
    core(st)
    a, b, c = (f"TOP {first_top + k}" for k in range(3))
    # West: four rooms on a hallway along the flat's depth; an L-shaped living room with the kitchen.
    st.room(a, "LK", "Living room with kitchen", [(0, 0, 10, 3.4), (0, 3.4, 4.2, 5.6)], 2.6)
    st.room(a, "HALL", "Hallway", [(4.2, 3.4, 5.6, DEPTH), (5.6, 3.4, 10, 4.8)], 2.6)
    st.room(a, "BATH", "Bathroom", [(5.6, 4.8, 8.6, 7.4)], 2.6)
    st.room(a, "WC", "Toilet", [(8.6, 4.8, 10, 7.4)], 2.6)
    st.room(a, "BED", "Bedroom", [(0, 5.6, 4.2, 9.2)], 2.6)
    st.room(a, "BED", "Bedroom", [(0, 9.2, 4.2, DEPTH)], 2.6)
    st.room(a, "BED", "Bedroom", [(5.6, 7.4, 10, 11.0), (7.6, 11.0, 10, DEPTH)], 2.6)
    st.room(a, "STOR", "Storage", [(5.6, 11.0, 7.6, DEPTH)], 2.6)
    st.room(a, "BAL", "Balcony", [(1.0, -1.6, 6.0, 0)], None)
    # East, to the street: two rooms and a loggia.
    st.room(b, "HALL", "Hallway", [(14, 2.5, 15.6, 6.5), (15.6, 5.0, 19.4, 6.5)], 2.6)
    st.room(b, "BATH", "Bathroom", [(14, 0, 15.6, 2.5)], 2.6)
    st.room(b, "LK", "Living room with kitchen", [(15.6, 0, 21.4, 5.0), (21.4, 2.0, 22.6, 3.2)], 2.6)
    st.room(b, "BED", "Bedroom", [(22.6, 2.0, 24, 3.2), (21.4, 3.2, 24, 6.5), (19.4, 5.0, 21.4, 6.5)], 2.6)
    st.room(b, "LOG", "Loggia", [(21.4, 0, 24, 2.0)], 2.6)
    # East, to the court: one room with a kitchen beside it and a balcony.
    st.room(c, "HALL", "Hallway", [(14, 6.5, 15.6, 9.5)], 2.6)
    st.room(c, "BATH", "Bathroom", [(14, 9.5, 15.6, DEPTH)], 2.6)
    st.room(c, "LIV", "Living room", [(15.6, 9.0, 24, DEPTH), (15.6, 6.5, 18.6, 9.0)], 2.6)
    st.room(c, "KIT", "Kitchen", [(18.6, 6.5, 21.0, 9.0)], 2.6)
    st.room(c, "STOR", "Storage", [(21.0, 6.5, 24, 9.0)], 2.6)
    st.room(c, "BAL", "Balcony", [(17.0, DEPTH, 22.0, DEPTH + 1.6)], None)
    return st


def attic_parts(st, top, code, name, rects):
    """A room under the roof as parts by clear height: under 1 m, 1 m to under 2 m, and the rest."""
    bands = [(0.0, ROOF_ONE_M, 0.8, " (under 1 m)"), (ROOF_ONE_M, ROOF_TWO_M, 1.5, " (1 to 2 m)")]
    rest = list(rects)
    for side in ("front", "back"):
        for lo, hi, height, suffix in bands:
            y0, y1 = (lo, hi) if side == "front" else (DEPTH - hi, DEPTH - lo)
            part = [(r[0], max(r[1], y0), r[2], min(r[3], y1)) for r in rects if r[1] < y1 and r[3] > y0]
            if part:
                st.room(top, code, name + suffix, part, height)
    cut = []
    for r in rest:
        y0, y1 = max(r[1], ROOF_TWO_M), min(r[3], DEPTH - ROOF_TWO_M)
        if y1 > y0:
            cut.append((r[0], y0, r[2], y1))
    if cut:
        st.room(top, code, name, cut, 2.5)


def attic():
    st = Storey(4)
    core(st)
    d, e = "TOP 11", "TOP 12"
    attic_parts(st, d, "LK", "Living room with kitchen", [(0, 0, 10, 3.4), (0, 3.4, 4.2, 5.6)])
    attic_parts(st, d, "HALL", "Hallway", [(4.2, 3.4, 5.6, DEPTH), (5.6, 3.4, 10, 4.8)])
    st.room(d, "BATH", "Bathroom", [(5.6, 4.8, 8.6, 7.4)], 2.5)
    st.room(d, "WC", "Toilet", [(8.6, 4.8, 10, 7.4)], 2.5)
    st.room(d, "BED", "Bedroom", [(0, 5.6, 4.2, 9.2)], 2.5)
    attic_parts(st, d, "BED", "Bedroom", [(0, 9.2, 4.2, DEPTH)])
    st.room(d, "STOR", "Storage", [(5.6, 7.4, 10, 9.0)], 2.5)
    st.room(d, "TER", "Roof terrace", [(5.6, 9.0, 10, DEPTH)], None)
    attic_parts(st, e, "BATH", "Bathroom", [(14, 0, 15.6, 2.5)])
    st.room(e, "HALL", "Hallway", [(14, 2.5, 15.6, 9.5), (15.6, 7.5, 19, 9.5)], 2.5)
    attic_parts(st, e, "LK", "Living room with kitchen", [(15.6, 0, 24, 4.5), (15.6, 4.5, 19, 7.5)])
    st.room(e, "BED", "Bedroom", [(19, 4.5, 24, 9.5)], 2.5)
    attic_parts(st, e, "STOR", "Storage", [(14, 9.5, 17, DEPTH)])
    attic_parts(st, d, "ATT", "Attic compartment TOP 11", [(17, 9.5, 20.5, DEPTH)])
    attic_parts(st, e, "ATT", "Attic compartment TOP 12", [(20.5, 9.5, 24, DEPTH)])
    return st


def project():
    storeys = [ground_floor(), typical_floor(1, 2), typical_floor(2, 5), typical_floor(3, 8), attic()]
    zones, walls = [], []
    for st in storeys:
        st_walls = st.walls()
        counters = {}
        for r in st.rooms:
            key = r["top"] or "core"
            counters[key] = counters.get(key, 0) + 1
            unit = r["top"].split()[-1].zfill(2) if r["top"] else "00"
            number = f"{st.index}.{unit}.{counters[key]:02d}"
            pts = set_back(outline(r["rects"]), st_walls)
            x0, y0, x1, y1 = r["rects"][0]
            # Common parts carry no TOP ID at all: the add-on warns of them, and they belong to no unit.
            params = {"stApartmentId": r["top"]} if r["top"] else {}
            if r["height"] is not None:
                params["stRoomHeight"] = r["height"]
            zones.append({"id": f"Z{number}", "story": st.index, "layer": "Zones", "number": number,
                          "name": r["name"], "category": CATEGORY[r["code"]],
                          "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)],
                          "polygon": pts, "params": params})
            assert area(pts) > 0.1, (number, pts)
        for k, (axis, value, lo, hi, thick) in enumerate(st_walls):
            begin, end = ([value, lo], [value, hi]) if axis == "x" else ([lo, value], [hi, value])
            walls.append({"id": f"W{st.index}-{k + 1}", "story": st.index, "layer": "Walls", "begin": begin,
                          "end": end, "thickness": thick})
    return {
        "format": "flatcard-project", "version": 1,
        "teamwork": {"shared": False, "me": "me", "members": []},
        "stories": [{"index": i, "name": n, "level": lv} for i, n, lv in STORIES],
        "currentStory": 0,
        "layers": [{"index": 1, "name": "Zones"}, {"index": 2, "name": "Stamps"}, {"index": 3, "name": "Walls"}],
        "zoneCategories": [{"index": i + 1, "code": c, "name": n} for i, (c, n) in enumerate(CATEGORIES)],
        "defaults": {"zone": {"layer": "Zones", "category": CATEGORY["LIV"], "params": {"stApartmentId": "TOP 13"}},
                     "label": {"layer": "Stamps", "class": "text"}},
        "areaProfiles": {"use": ["oenorm-b1800", "woflv", "din277"], "settings": {"woflv.balcony-weight": 0.25}},
        "zones": zones,
        "walls": walls,
    }


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "apartment-block.json"), "w", encoding="utf-8") as f:
        json.dump(project(), f, ensure_ascii=False, indent=1)
        f.write("\n")
