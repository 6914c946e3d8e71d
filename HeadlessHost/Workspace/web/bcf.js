// bcf.js - the BCF topics read onto the plan: a numbered marker at each topic's elements on the story shown,
// and the list of topics, whose rows (and markers) select the topic's elements.
"use strict";
var FC = window.FC || {};
window.FC = FC;

(function () {
  var chosen = null; // the guid of the topic last picked

  function pick(topic, s, act) {
    chosen = topic.guid;
    var here = topic.elements.filter(function (e) { return e.story === s.story; });
    var on = here.length ? here : topic.elements.filter(function (e) { return e.story === topic.elements[0].story; });
    var select = function () { return act("select " + on.map(function (e) { return FC.quote(e.ref); }).join(" ")); };
    if (!on.length) return act("select none");
    return on[0].story !== s.story ? act("story " + on[0].story).then(select) : select();
  }

  function text(tag, cls, content) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    e.textContent = content;
    return e;
  }

  function drawList(s, act) {
    var box = document.getElementById("bcf-topics");
    if (!box) return;
    box.innerHTML = "";
    if (!s.bcf || !s.bcf.file) { box.textContent = "No archive read (Read BCF…)."; return; }
    var name = s.bcf.file.split("/").pop().replace(/^[0-9]+-/, "");
    box.appendChild(text("div", "bcf-file", name + ": BCF " + s.bcf.version + ", " + s.bcf.topics.length + " topics"));
    s.bcf.topics.forEach(function (t, k) {
      var row = document.createElement("div");
      row.className = "bcf-topic" + (t.guid === chosen ? " selected" : "") + (t.elements.length ? "" : " absent");
      row.dataset.topic = t.guid;
      row.title = t.description || "";
      row.appendChild(text("div", "bcf-title", (k + 1) + ". " + t.title));
      row.appendChild(text("div", "bcf-status", [t.type, t.status].concat(t.labels).filter(Boolean).join(" · ")));
      row.appendChild(text("div", "bcf-where", t.elements.length
        ? "at " + t.elements.map(function (e) { return e.ref + " (story " + e.story + ")"; }).join(", ") : "not in the project"));
      if (t.missing.length && t.elements.length) row.appendChild(text("div", "bcf-where", "not in the project: " + t.missing.join(", ")));
      t.comments.forEach(function (c) { row.appendChild(text("div", "bcf-comment", (c.author || "?") + ": " + c.text)); });
      row.addEventListener("click", function () { pick(t, s, act); });
      box.appendChild(row);
    });
  }

  // The markers go into the plan's picture, at the metres the frame maps (the same frame the tools use).
  function drawMarkers(s, plan, act) {
    var svg = plan.svg, f = s.frame;
    if (!svg || !s.bcf || !f || !f.scale) return;
    // Sized in the screen's pixels as the story is shown (px1: the picture's units in one of them), so that a
    // marker reads at any plan size.
    var box = svg.getBoundingClientRect(), v = plan.view || plan.size;
    var px1 = v && box.width > 0 && box.height > 0 ? Math.max(v[2] / box.width, v[3] / box.height) : 1;
    var ns = "http://www.w3.org/2000/svg", layer = document.createElementNS(ns, "g");
    layer.setAttribute("id", "bcf-markers");
    s.bcf.topics.forEach(function (t, k) {
      t.elements.forEach(function (e) {
        if (e.story !== s.story) return;
        var g = document.createElementNS(ns, "g");
        g.setAttribute("class", "bcf-marker" + (t.guid === chosen ? " selected" : ""));
        g.dataset.topic = t.guid;
        g.dataset.ref = e.ref;
        // A pin: its point at the element, its numbered head up and to the right, off the room's label.
        var px = f.x0 + f.scale * e.x, py = f.y0 - f.scale * e.y, x = px + 22 * px1, y = py - 22 * px1;
        var stem = document.createElementNS(ns, "line");
        stem.setAttribute("x1", px);
        stem.setAttribute("y1", py);
        stem.setAttribute("x2", x);
        stem.setAttribute("y2", y);
        var c = document.createElementNS(ns, "circle");
        c.setAttribute("cx", x);
        c.setAttribute("cy", y);
        c.setAttribute("r", 10 * px1);
        var label = document.createElementNS(ns, "text");
        label.setAttribute("x", x);
        label.setAttribute("y", y + 4 * px1);
        label.setAttribute("font-size", 12 * px1);
        label.setAttribute("text-anchor", "middle");
        label.textContent = String(k + 1);
        var title = document.createElementNS(ns, "title");
        title.textContent = t.title + " [" + t.status + "]";
        g.appendChild(title);
        g.appendChild(stem);
        g.appendChild(c);
        g.appendChild(label);
        // A marker picks its topic; the plan's own tools do not see the click.
        g.addEventListener("pointerdown", function (ev) { ev.stopPropagation(); pick(t, s, act); });
        layer.appendChild(g);
      });
    });
    svg.appendChild(layer);
  }

  FC.drawBcf = function (s, plan, act) {
    drawList(s, act);
    drawMarkers(s, plan, act);
  };
})();
