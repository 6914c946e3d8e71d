// plan.js - the plan view: the server's picture of the story, zoom and pan, selection and the drawing tools.
"use strict";
var FC = window.FC || {};
window.FC = FC;

// host: the element to draw into; act(line) sends a script line; tool() names the current tool; say(text)
// tells the user why a click did nothing.
FC.PlanView = function (host, act, tool, say) {
  this.host = host;
  this.act = act;
  this.tool = tool;
  this.say = say;
  this.svg = null;
  this.frame = null;
  this.view = null; // [x, y, w, h] of the viewBox, kept across redraws
  this.size = null;
  this.polygon = [];
  this.selection = [];
  var self = this;
  host.addEventListener("pointerdown", function (e) { self.down(e); });
  host.addEventListener("dblclick", function (e) { self.finishPolygon(e); });
  host.addEventListener("keydown", function (e) { if (self.key(e)) e.preventDefault(); });
  // Two fingers: the distance between them zooms.
  var touches = {}, pinch = 0;
  host.addEventListener("pointerdown", function (e) { if (e.pointerType === "touch") touches[e.pointerId] = e; });
  host.addEventListener("pointermove", function (e) {
    if (e.pointerType !== "touch" || !touches[e.pointerId]) return;
    touches[e.pointerId] = e;
    var t = Object.keys(touches).map(function (k) { return touches[k]; });
    if (t.length !== 2) return;
    var d = Math.hypot(t[0].clientX - t[1].clientX, t[0].clientY - t[1].clientY);
    if (pinch) self.zoom(pinch / d, self.point({ clientX: (t[0].clientX + t[1].clientX) / 2, clientY: (t[0].clientY + t[1].clientY) / 2 }));
    pinch = d;
  });
  var lift = function (e) { delete touches[e.pointerId]; pinch = 0; };
  host.addEventListener("pointerup", lift);
  host.addEventListener("pointercancel", lift);
  host.addEventListener("wheel", function (e) {
    e.preventDefault();
    self.zoom(e.deltaY < 0 ? 1 / 1.2 : 1.2, self.point(e));
  }, { passive: false });
};

// story: which story the picture shows; a new one is fitted whole.
// svgText null: the picture shown (key) is still the story's, and only the selection is marked anew.
// patch: the groups that changed since the picture shown (the server's planPatch), taken in place; false
// when the page cannot, and asks for the whole picture.
FC.PlanView.prototype.show = function (svgText, frame, selection, story, key, links, patch) {
  var before = this.frame, storyChanged = story !== this.story;
  this.frame = frame;
  this.story = story;
  this.selection = selection;
  if (svgText == null && this.svg && key === this.key) return this.mark();
  if (svgText == null && patch) {
    if (!this.svg || storyChanged || links !== this.links || !this.patch(patch)) {
      this.key = null; // the page asks for the whole picture
      return false;
    }
    this.key = key;
    if (!FC.sameFrame(before, frame)) { if (this.fitted) this.fit(); else this.follow(before, frame); }
    this.apply();
    this.mark();
    return true;
  }
  this.key = key;
  this.links = links;
  this.host.innerHTML = (svgText || "").replace(/^<\?xml[^>]*>\s*/, "");
  this.svg = this.host.querySelector("svg");
  if (!this.svg) return;
  // The picture's own extent in its units (the plan's pixels); its width and height state the printed size
  // (millimetres) and are dropped so that the picture fills the view.
  this.size = FC.pictureExtent(this.svg);
  this.svg.removeAttribute("width");
  this.svg.removeAttribute("height");
  this.foldLegend();
  var moved = !FC.sameFrame(before, frame);
  if (!this.view || storyChanged) this.firstView();
  else if (this.fitted && moved) this.fit();
  else if (moved) this.follow(before, frame);
  this.apply();
  this.mark();
};

// Each changed room or stamp group put in place of the one shown, the legend folded anew: false (nothing
// changed) when the picture shown does not have the groups the patch counts.
FC.PlanView.prototype.patch = function (patch) {
  var groups = Array.from(this.svg.querySelectorAll("g[data-id]")).filter(function (g) {
    return !g.parentNode.closest("g[data-id]");
  });
  if (groups.length !== patch.count) return false;
  var ns = "http://www.w3.org/2000/svg", made = function (text) {
    var holder = document.createElementNS(ns, "g");
    holder.innerHTML = text;
    return holder.firstElementChild;
  };
  var fresh = patch.groups.map(function (g) { return made(g[1]); });
  if (fresh.some(function (g) { return !g; })) return false;
  patch.groups.forEach(function (g, k) { groups[g[0]].replaceWith(fresh[k]); });
  if (patch.svg) {
    var top = made(patch.svg.replace(/>\s*$/, "></svg>"));
    if (top && top.getAttribute("viewBox")) this.svg.setAttribute("viewBox", top.getAttribute("viewBox"));
    this.size = FC.pictureExtent(this.svg);
  }
  var background = this.svg.querySelector(":scope > rect");
  if (patch.background && background) background.replaceWith(made(patch.background));
  var legend = this.svg.querySelector("g#legend");
  if (patch.legend && legend) {
    legend.replaceWith(made(patch.legend));
    this.foldLegend();
  }
  return true;
};

// The selected elements outlined; the rooms and stamps reachable by keyboard.
FC.PlanView.prototype.mark = function () {
  var ids = new Set(this.selection);
  this.svg.querySelectorAll("g.sel").forEach(function (g) {
    if (!ids.has(g.dataset.id)) g.classList.remove("sel");
  });
  ids.forEach(function (id) {
    var g = this.svg.querySelector('g[data-id="' + CSS.escape(id) + '"]');
    if (g) g.classList.add("sel");
  }, this);
  this.drawDraft();
};

FC.sameFrame = function (a, b) {
  if (!a || !b) return a === b;
  return Math.abs(a.scale - b.scale) < 1e-6 && Math.abs(a.x0 - b.x0) < 0.01 && Math.abs(a.y0 - b.y0) < 0.01;
};

// The plan was drawn anew at another frame (the story's extent changed): the view moves with it, so that
// the model stays where it was on the screen.
FC.PlanView.prototype.follow = function (from, to) {
  if (!from || !to || !from.scale || !to.scale) return this.fit();
  var k = to.scale / from.scale, v = this.view;
  this.view = [to.x0 + k * (v[0] - from.x0), to.y0 + k * (v[1] - from.y0), k * v[2], k * v[3]];
};

// [x, y, width, height] of a picture in its own units: its viewBox, or else its unitless width and height.
FC.pictureExtent = function (svg) {
  var box = (svg.getAttribute("viewBox") || "").trim().split(/[\s,]+/).map(parseFloat);
  if (box.length === 4 && box.every(isFinite) && box[2] > 0 && box[3] > 0) return box;
  var w = parseFloat(svg.getAttribute("width")), h = parseFloat(svg.getAttribute("height"));
  return [0, 0, w > 0 ? w : 100, h > 0 ? h : 100];
};

// The legend is shown beside the plan (FC.PlanView.legendBox) as a list, not in it: the drawing gets the
// space. Each text of the picture's legend is an entry, with the swatch drawn on its line, if any.
FC.PlanView.prototype.foldLegend = function () {
  var legend = this.svg.querySelector("g#legend"), box = this.legendBox;
  if (!box) return;
  box.innerHTML = "";
  if (!legend) return;
  var swatches = Array.from(legend.querySelectorAll("rect, line, path"));
  var list = document.createElement("ul");
  Array.from(legend.querySelectorAll("text")).forEach(function (t) {
    var y = parseFloat(t.getAttribute("y")), li = document.createElement("li");
    if (t.getAttribute("font-weight") === "bold") return;
    var near = swatches.filter(function (r) {
      var ry = parseFloat(r.getAttribute("y") || r.getAttribute("y1") || "NaN");
      return Math.abs(ry - y) < 14;
    })[0];
    var sw = document.createElement("span");
    sw.className = "swatch";
    if (near) {
      var fill = near.getAttribute("fill") || "none", stroke = near.getAttribute("stroke") || "#404040";
      sw.style.background = /^url/.test(fill) ? "repeating-linear-gradient(45deg, #fff 0 3px, #606060 3px 4px)" : fill === "none" ? "transparent" : fill;
      sw.style.borderColor = stroke;
    } else sw.classList.add("none");
    li.appendChild(sw);
    li.appendChild(document.createTextNode(t.textContent));
    list.appendChild(li);
  });
  box.appendChild(list);
  legend.setAttribute("display", "none");
};

// The drawing's extent in the picture's units: its rooms, walls, stamps and labels, without title,
// legend, scale bar and north arrow; the whole picture when it has none of them.
FC.PlanView.prototype.drawingBox = function () {
  var box = null;
  this.svg.querySelectorAll("#rooms, #walls, #stamps, #links, #labels").forEach(function (g) {
    var b = g.getBBox();
    if (!b.width && !b.height) return;
    box = box ? [Math.min(box[0], b.x), Math.min(box[1], b.y), Math.max(box[2], b.x + b.width), Math.max(box[3], b.y + b.height)]
              : [b.x, b.y, b.x + b.width, b.y + b.height];
  });
  if (!box) return this.size.slice();
  var pad = 12;
  return [box[0] - pad, box[1] - pad, box[2] - box[0] + 2 * pad, box[3] - box[1] + 2 * pad];
};

// The whole drawing in the view.
FC.PlanView.prototype.fit = function () {
  if (!this.size) return;
  this.view = this.svg ? this.drawingBox() : this.size.slice();
  this.fitted = true;
  if (this.svg) this.apply();
};

// The first view of a story: the whole drawing, or, where its room labels would be smaller than can be
// read (MinLabelPx on the screen), zoomed in so that they can, at the drawing's top left corner.
FC.PlanView.MinLabelPx = 12;
FC.PlanView.prototype.firstView = function () {
  this.fit();
  if (!this.svg) return;
  var sizes = Array.from(this.svg.querySelectorAll("#rooms text")).map(function (t) {
    return parseFloat(t.getAttribute("font-size")) || 0;
  }).filter(function (v) { return v > 0; }).sort(function (a, b) { return a - b; });
  if (!sizes.length) return;
  var label = sizes[Math.floor(sizes.length / 2)], k = this.pxPerUnit();
  if (!k || label * k >= FC.PlanView.MinLabelPx) return;
  var factor = label * k / FC.PlanView.MinLabelPx, v = this.view;
  this.view = [v[0], v[1], v[2] * factor, v[3] * factor];
  this.fitted = false;
  this.apply();
};

// Brings an element into the view (centred on it) when its middle lies outside, at the same zoom.
FC.PlanView.prototype.reveal = function (id) {
  var g = this.svg && this.svg.querySelector('g[data-id="' + CSS.escape(id) + '"]');
  if (!g || !this.view) return;
  var b = g.getBBox(), v = this.view, cx = b.x + b.width / 2, cy = b.y + b.height / 2;
  if (cx >= v[0] + 0.1 * v[2] && cx <= v[0] + 0.9 * v[2] && cy >= v[1] + 0.1 * v[3] && cy <= v[1] + 0.9 * v[3]) return;
  this.view = [b.x + b.width / 2 - v[2] / 2, b.y + b.height / 2 - v[3] / 2, v[2], v[3]];
  this.fitted = false;
  this.apply();
};

// Screen pixels per unit of the picture at the current view.
FC.PlanView.prototype.pxPerUnit = function () {
  var r = this.host.getBoundingClientRect();
  if (!this.view || !r.width || !r.height) return 0;
  return Math.min(r.width / this.view[2], r.height / this.view[3]);
};

// Keys while the plan has the focus: + and − zoom, 0 fits, the arrows pan.
FC.PlanView.prototype.key = function (e) {
  if (!this.view) return false;
  var v = this.view, step = 0.15;
  if (e.key === "+" || e.key === "=") this.zoom(1 / 1.25);
  else if (e.key === "-" || e.key === "_") this.zoom(1.25);
  else if (e.key === "0") this.fit();
  else if (e.key.indexOf("Arrow") === 0) {
    var dx = e.key === "ArrowLeft" ? -1 : e.key === "ArrowRight" ? 1 : 0;
    var dy = e.key === "ArrowUp" ? -1 : e.key === "ArrowDown" ? 1 : 0;
    this.view = [v[0] + dx * step * v[2], v[1] + dy * step * v[3], v[2], v[3]];
    this.fitted = false;
    this.apply();
  } else return false;
  return true;
};
FC.PlanView.prototype.apply = function () {
  this.svg.setAttribute("viewBox", this.view.join(" "));
  this.svg.setAttribute("preserveAspectRatio", "xMidYMid meet");
};
FC.PlanView.prototype.zoom = function (factor, at) {
  if (!this.view) return;
  var v = this.view;
  at = at || [v[0] + v[2] / 2, v[1] + v[3] / 2];
  this.view = [at[0] - (at[0] - v[0]) * factor, at[1] - (at[1] - v[1]) * factor, v[2] * factor, v[3] * factor];
  this.fitted = false;
  this.apply();
};

// The picture's coordinates of a pointer event.
FC.PlanView.prototype.point = function (e) {
  if (!this.svg) return null;
  var p = this.svg.createSVGPoint();
  p.x = e.clientX;
  p.y = e.clientY;
  var q = p.matrixTransform(this.svg.getScreenCTM().inverse());
  return [q.x, q.y];
};
// Picture to model metres, rounded to the centimetre.
FC.PlanView.prototype.model = function (p) {
  var f = this.frame;
  var r = function (v) { return Math.round(v * 100) / 100; };
  return [r((p[0] - f.x0) / f.scale), r((f.y0 - p[1]) / f.scale)];
};
FC.PlanView.prototype.elementAt = function (target) {
  var g = target.closest && target.closest("g[data-id]");
  return g ? g.dataset.id : null;
};

FC.PlanView.prototype.down = function (e) {
  if (!this.svg) return;
  var self = this, start = this.point(e), tool = this.tool();
  if (e.button === 1 || e.button === 2 || e.altKey) return this.pan(e);
  if (e.button !== 0) return;
  e.preventDefault();
  var id = this.elementAt(e.target);
  // Without a frame (a story of walls alone) a click cannot be told in metres.
  var framed = !!(this.frame && this.frame.scale);
  if (tool !== "select" && !framed) return this.say("nothing on this story tells where its metres lie: draw on another story");
  var at = framed ? this.model(start) : null;
  if (tool === "stamp") return this.act("place label part=stamp at=" + at[0] + "," + at[1]);
  if (tool === "label") return this.act("place label at=" + at[0] + "," + at[1]);
  if (tool === "arrive") {
    var top = window.prompt("TOP ID of the other member's stamp:", "");
    if (top) this.act("arrive top=" + FC.quote(top) + " at=" + at[0] + "," + at[1]);
    return;
  }
  if (tool === "polygon") {
    this.polygon.push(start);
    this.drawDraft();
    return;
  }
  var moved = false, last = start, sx = e.clientX, sy = e.clientY;
  var move = function (ev) {
    last = self.point(ev);
    // A drag once the pointer has gone a few pixels of the screen, whatever the zoom.
    moved = moved || Math.hypot(ev.clientX - sx, ev.clientY - sy) > 3;
    if (moved) self.draft = { from: start, to: last, kind: tool === "rect" ? "rect" : id && self.selection.indexOf(id) >= 0 ? "move" : "box" };
    self.drawDraft();
  };
  var up = function (ev) {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    self.draft = null;
    self.drawDraft();
    if (tool === "rect") {
      if (!moved) return;
      var a = self.model(start), b = self.model(last);
      if (a[0] === b[0] || a[1] === b[1]) return;
      self.act("place zone polygon=" + [[a[0], a[1]], [b[0], a[1]], [b[0], b[1]], [a[0], b[1]]].map(function (p) { return p.join(","); }).join(";"));
      return;
    }
    if (!moved) {
      if (id) self.act(ev.shiftKey ? "select add " + FC.ref(id) : "select " + FC.ref(id));
      else if (!ev.shiftKey) self.act("select none");
      return;
    }
    if (id && self.selection.indexOf(id) >= 0) {
      if (!framed) return self.say("nothing on this story tells where its metres lie: move with the script line");
      var m0 = self.model(start), m1 = self.model(last);
      var dx = Math.round((m1[0] - m0[0]) * 100) / 100, dy = Math.round((m1[1] - m0[1]) * 100) / 100;
      if (dx !== 0 || dy !== 0) self.act("move " + self.selection.map(FC.ref).join(" ") + " by " + dx + " " + dy);
      return;
    }
    // A selection box: every room whose outline and every stamp whose frame lies wholly inside (a room's
    // label may stand beside it, on a leader).
    var x0 = Math.min(start[0], last[0]), x1 = Math.max(start[0], last[0]);
    var y0 = Math.min(start[1], last[1]), y1 = Math.max(start[1], last[1]);
    var inside = [];
    self.svg.querySelectorAll("g[data-id]").forEach(function (g) {
      var shape = g.querySelector(":scope > path, :scope > rect") || g;
      var b = shape.getBBox();
      if (b.x >= x0 && b.y >= y0 && b.x + b.width <= x1 && b.y + b.height <= y1 && inside.indexOf(g.dataset.id) < 0)
        inside.push(g.dataset.id);
    });
    if (inside.length) self.act("select " + (ev.shiftKey ? "add " : "") + inside.map(FC.ref).join(" "));
    else if (!ev.shiftKey) self.act("select none");
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
};

FC.PlanView.prototype.pan = function (e) {
  e.preventDefault();
  var self = this, sx = e.clientX, sy = e.clientY, v0 = this.view.slice();
  var rect = this.svg.getBoundingClientRect();
  var k = Math.max(v0[2] / rect.width, v0[3] / rect.height);
  var move = function (ev) {
    self.view = [v0[0] - (ev.clientX - sx) * k, v0[1] - (ev.clientY - sy) * k, v0[2], v0[3]];
    self.fitted = false;
    self.apply();
  };
  var up = function () {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
};

FC.PlanView.prototype.finishPolygon = function (e) {
  if (this.tool() !== "polygon") return;
  e.preventDefault();
  // The double click added its point twice.
  var pts = this.polygon;
  this.polygon = [];
  var self = this, unique = [];
  pts.forEach(function (p) {
    var m = self.model(p), prev = unique[unique.length - 1];
    if (!prev || prev[0] !== m[0] || prev[1] !== m[1]) unique.push(m);
  });
  this.drawDraft();
  if (unique.length >= 3) this.act("place zone polygon=" + unique.map(function (p) { return p.join(","); }).join(";"));
};

FC.PlanView.prototype.drawDraft = function () {
  if (!this.svg) return;
  var old = this.svg.querySelector("#draft");
  if (old) old.remove();
  var ns = "http://www.w3.org/2000/svg", g = document.createElementNS(ns, "g");
  g.setAttribute("id", "draft");
  var d = this.draft;
  if (d && (d.kind === "rect" || d.kind === "box")) {
    var r = document.createElementNS(ns, "rect");
    r.setAttribute("x", Math.min(d.from[0], d.to[0]));
    r.setAttribute("y", Math.min(d.from[1], d.to[1]));
    r.setAttribute("width", Math.abs(d.to[0] - d.from[0]));
    r.setAttribute("height", Math.abs(d.to[1] - d.from[1]));
    r.setAttribute("class", "draft");
    g.appendChild(r);
  } else if (d && d.kind === "move") {
    var l = document.createElementNS(ns, "line");
    l.setAttribute("x1", d.from[0]); l.setAttribute("y1", d.from[1]);
    l.setAttribute("x2", d.to[0]); l.setAttribute("y2", d.to[1]);
    l.setAttribute("class", "draft");
    g.appendChild(l);
  }
  if (this.polygon.length) {
    var p = document.createElementNS(ns, "polyline");
    p.setAttribute("points", this.polygon.map(function (q) { return q.join(","); }).join(" "));
    p.setAttribute("class", "draft");
    g.appendChild(p);
  }
  this.svg.appendChild(g);
};
