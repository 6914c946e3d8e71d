// inspector.js - the inspector's fields: each bound to its element and the revision it was read at.
//
// A redraw updates the fields in place: a field being typed into keeps its text and its focus, a field
// showing another element is made anew, and text nobody committed is never sent. An edit carries the
// revisions it was made on; when the element changed meanwhile the server refuses it, the field shows the
// new value and keeps the typed text, and Enter sends it again on the new revision.
"use strict";
var FC = window.FC || {};
window.FC = FC;

FC.AREA_FIELDS = [
  ["Gross area", "area0", "the room's gross floor area"],
  ["Net area", "area1", "net floor area, at most gross plus the addition"],
  ["Net area 2", "area2", "at most the net area"],
  ["Net area 3", "area3", "at most net area 2"],
  ["Added to gross", "area4", "counted with the gross area in the area check only"],
];

// body: the element to draw into; act(line, options) sends a line and answers a promise of the server's
// reply; say(text, error) writes the status line.
FC.Inspector = function (body, act, say) {
  this.body = body;
  this.act = act;
  this.say = say;
  this.shown = null; // what the fields show: kind and ids
  this.fields = [];
};

FC.Inspector.prototype.draw = function (s) {
  this.last = s;
  var what = s.inspect.length ? s.inspect.map(function (e) { return e.kind + ":" + e.id; }).join(" ") : "";
  if (what === this.shown && this.fields.length) return this.update(s);
  this.drop();
  this.shown = what;
  this.body.innerHTML = "";
  if (!s.inspect.length) { this.body.textContent = "Nothing selected."; return; }
  if (s.inspect.length > 1) this.drawMany(s);
  else this.drawOne(s, s.inspect[0]);
};

// The fields of the elements shown before: text typed and not sent is not sent now either.
FC.Inspector.prototype.drop = function () {
  var lost = [];
  this.fields.forEach(function (f) {
    f.dead = true;
    if (f.dirty()) lost.push(f.label + " \"" + f.el.value + "\"");
  });
  if (lost.length) this.say("not sent, as the selection changed: " + lost.join(", "), true);
  this.fields = [];
};

FC.Inspector.prototype.update = function (s) {
  var byId = {};
  s.inspect.forEach(function (e) { byId[e.id] = e; });
  this.fields.forEach(function (f) {
    var value = f.read(byId), revs = f.revsOf(byId);
    if (f.sending) return; // its reply brings what became of it
    if (!f.dirty()) {
      if (f.el.value !== value) f.el.value = value;
      f.base = value;
      f.revs = revs;
      f.note("");
    } else if (value === f.base) {
      f.revs = revs; // the element changed elsewhere, not under this field
    } else {
      f.note("now \"" + value + "\" (changed meanwhile); Enter sets your text instead");
    }
  });
  this.details(s);
};

FC.Inspector.prototype.label = function (parent, text, control, hint) {
  var id = "f-" + control.name;
  var l = document.createElement("label");
  l.setAttribute("for", id);
  l.textContent = text;
  control.id = id;
  var row = document.createElement("div");
  row.className = "field";
  row.appendChild(l);
  row.appendChild(control);
  if (hint) {
    var h = document.createElement("div");
    h.className = "hint";
    h.id = id + "-hint";
    h.textContent = hint;
    control.setAttribute("aria-describedby", h.id);
    row.appendChild(h);
  }
  var note = document.createElement("div");
  note.className = "note";
  note.setAttribute("role", "status");
  row.appendChild(note);
  parent.appendChild(row);
  return note;
};

// One field: its control, which element(s) it edits, how it reads its value and writes its line.
FC.Inspector.prototype.field = function (parent, spec) {
  var self = this, el;
  if (spec.options) {
    el = document.createElement("select");
    spec.options.forEach(function (o) {
      var opt = document.createElement("option");
      opt.value = o[0];
      opt.textContent = o[1];
      el.appendChild(opt);
    });
  } else {
    el = document.createElement("input");
    el.type = "text";
    el.autocomplete = "off";
    if (spec.decimal) el.inputMode = "decimal";
  }
  el.name = spec.name;
  var f = {
    el: el, label: spec.label, ids: spec.ids, dead: false, sending: false,
    // The value shown: read off the field's element (readAll: off all of them).
    read: function (byId) {
      var v = spec.readAll ? spec.readAll(byId) : byId[spec.ids[0]] ? spec.read(byId[spec.ids[0]]) : null;
      return v == null ? "" : String(v);
    },
    revsOf: function (byId) {
      var r = {};
      spec.ids.forEach(function (id) { if (byId[id]) r[id] = byId[id].rev; });
      return r;
    },
    dirty: function () { return el.value !== f.base; },
  };
  var note = this.label(parent, spec.label + (spec.unit ? " (" + spec.unit + ")" : ""), el, spec.hint);
  f.note = function (text) {
    note.textContent = text;
    el.classList.toggle("conflict", !!text);
    if (text) el.setAttribute("aria-invalid", "true"); else el.removeAttribute("aria-invalid");
  };
  var byId = {};
  spec.elements.forEach(function (e) { byId[e.id] = e; });
  f.base = f.read(byId);
  f.revs = f.revsOf(byId);
  el.value = f.base;
  if (spec.placeholder) el.placeholder = spec.placeholder;
  var commit = function () {
    if (f.dead || f.sending || !f.dirty()) return;
    f.sending = true;
    var typed = el.value;
    self.act(spec.line(typed.trim()), { base: f.revs }).then(function (reply) {
      f.sending = false;
      if (reply.ok) {
        f.base = typed;
        f.note("");
        if (self.last) self.update(self.last); // the value as stored, once the redraw has come
      } else if (reply.current) {
        // Changed meanwhile: show what it is now, keep the text, send it on the new revision next time.
        f.revs[reply.current.id] = reply.current.rev;
        var now = spec.read ? spec.read(reply.current) : reply.current.top;
        f.note("now \"" + (now == null ? "" : now) + "\" (changed meanwhile); Enter sets your text instead");
      } else {
        f.note(reply.error || "refused");
      }
    });
  };
  el.addEventListener("change", commit);
  el.addEventListener("keydown", function (e) {
    if (e.key === "Enter") { e.preventDefault(); commit(); }
    else if (e.key === "Escape" && f.dirty()) { e.stopPropagation(); el.value = f.base; f.note(""); }
  });
  this.fields.push(f);
  return f;
};

FC.Inspector.prototype.drawMany = function (s) {
  var body = this.body, ids = s.inspect.map(function (e) { return e.id; });
  var head = document.createElement("div");
  head.className = "title";
  head.textContent = s.selection.length + " elements: " + s.selection.slice(0, 12).join(", ") +
    (s.selection.length > 12 ? ", …" : "");
  body.appendChild(head);
  var tops = new Set(s.inspect.map(function (e) { return e.top; }));
  var quoted = ids.map(FC.ref).join(" ");
  this.field(body, {
    name: "top", label: "TOP ID", ids: ids, elements: s.inspect,
    // The TOP ID they share; empty when they have several.
    readAll: function (byId) {
      var now = new Set(ids.map(function (id) { return byId[id] ? byId[id].top : null; }));
      return now.size === 1 ? Array.from(now)[0] : "";
    },
    placeholder: tops.size === 1 ? "" : "(several)",
    line: function (v) { return "set " + quoted + " top=" + FC.quote(v); },
  });
};

FC.Inspector.prototype.drawOne = function (s, e) {
  var body = this.body, id = FC.ref(e.id), self = this;
  var title = document.createElement("div");
  title.className = "title";
  title.textContent = ({ room: "Room", stamp: "Stamp", label: "Label", wall: "Wall" }[e.kind] || "Element") + " " +
    e.id + (e.locked ? " (locked)" : "") + (e.holder ? " (held by " + e.holder + ")" : "");
  body.appendChild(title);
  var one = function (name, label, read, extra) {
    var spec = { name: name, label: label, ids: [e.id], elements: [e], read: read,
      line: function (v) { return "set " + id + " " + name + "=" + FC.quote(v); } };
    Object.keys(extra || {}).forEach(function (k) { spec[k] = extra[k]; });
    return self.field(body, spec);
  };
  if (e.kind === "room") {
    one("number", "Number", function (x) { return x.number; });
    one("name", "Name", function (x) { return x.name; });
    one("category", "Category", function (x) { return x.category; }, {
      options: s.zoneCategories.map(function (c) { return [String(c.index), c.code + " " + c.name]; }),
      line: function (v) { return "set " + id + " category=" + v; },
    });
    one("top", "TOP ID", function (x) { return x.top; });
    var group = document.createElement("fieldset");
    group.className = "areas";
    var legend = document.createElement("legend");
    legend.textContent = "Areas (m²; a decimal comma is fine)";
    group.appendChild(legend);
    body.appendChild(group);
    FC.AREA_FIELDS.forEach(function (a, k) {
      self.field(group, { name: a[1], label: a[0], unit: "m²", hint: a[2], decimal: true, ids: [e.id], elements: [e],
        read: function (x) { return x.areasNow[k]; },
        line: function (v) { return "set " + id + " " + a[1] + "=" + FC.quote(v); } });
    });
    var check = document.createElement("div");
    check.className = e.passesCheck ? "good" : "bad";
    check.id = "area-check";
    body.appendChild(check);
  } else if (e.kind === "stamp" || e.kind === "label") {
    // Another part from the project's library: a stamp that is given one stops being a stamp.
    one("part", "Part", function (x) {
      var found = s.library.filter(function (p) { return p.name === x.partName; })[0];
      return found ? found.unId : "";
    }, {
      options: s.library.map(function (p) { return [p.unId, p.name]; }),
      line: function (v) { return "set " + id + " part=" + FC.quote(v); },
    });
    if (e.kind === "stamp") one("top", "TOP ID", function (x) { return x.top; });
    var lines = document.createElement("table");
    lines.className = "stamp-lines";
    lines.id = "stamp-lines";
    body.appendChild(lines);
  }
  if (e.kind === "room" || e.kind === "stamp") {
    var figures = document.createElement("table");
    figures.className = "figures";
    figures.id = "area-figures";
    body.appendChild(figures);
  }
  var details = document.createElement("details");
  details.id = "raw";
  var summary = document.createElement("summary");
  summary.textContent = "Details: stored parameters";
  details.appendChild(summary);
  var params = document.createElement("table");
  params.className = "params";
  details.appendChild(params);
  body.appendChild(details);
  this.details(s);
};

// What is shown but not edited: the area check, the stamp's lines, the raw parameters.
FC.Inspector.prototype.details = function (s) {
  if (s.inspect.length !== 1) return;
  var e = s.inspect[0], body = this.body;
  var check = body.querySelector("#area-check");
  if (check) {
    check.className = e.passesCheck ? "good" : "bad";
    check.textContent = e.passesCheck ? "passes the area check" : "fails the area check (gross + added ≥ net ≥ net 2 ≥ net 3)";
  }
  var lines = body.querySelector("#stamp-lines");
  if (lines) {
    lines.innerHTML = "<caption>What the stamp shows</caption>";
    (e.lines || []).forEach(function (l) {
      var tr = lines.insertRow();
      tr.insertCell().textContent = l.text;
      tr.insertCell().textContent = l.area;
    });
  }
  var figures = body.querySelector("#area-figures");
  if (figures) {
    // By each area profile: the room's class and weighted area, and its unit's total.
    figures.innerHTML = "";
    figures.hidden = !(e.figures || []).length;
    figures.createCaption().textContent = "By the area profiles" + (e.top ? " (unit " + e.top + ")" : "");
    (e.figures || []).forEach(function (f) {
      var tr = figures.insertRow(), th = document.createElement("th");
      th.scope = "row";
      th.textContent = f.profile;
      tr.appendChild(th);
      tr.insertCell().textContent = [f.room, f.unit ? "unit: " + f.unit : ""].filter(Boolean).join("; ");
    });
  }
  var params = body.querySelector("#raw table");
  if (params) {
    params.innerHTML = "";
    Object.keys(e.params || {}).forEach(function (k) {
      var tr = params.insertRow();
      tr.insertCell().textContent = k;
      tr.insertCell().textContent = JSON.stringify(e.params[k]);
    });
  }
};
