// rooms.js - the table of the story's rooms and their units: searched, sorted, a row selects on the plan.
"use strict";
var FC = window.FC || {};
window.FC = FC;

FC.ROOM_COLUMNS = [["Number", 1], ["Name", 2], ["TOP ID", 3], ["Net area (m²)", 4], ["Check", 5]];
FC.ROOMS_SHOWN = 300; // rows drawn at most; the search narrows a large story down

// box: the element to draw into; act(line) selects.
FC.RoomTable = function (box, act) {
  this.box = box;
  this.act = act;
  this.rooms = [];
  this.sortBy = 1;
  this.descending = false;
  var self = this;
  box.innerHTML = "";
  var label = document.createElement("label");
  label.textContent = "Search rooms ";
  label.setAttribute("for", "room-search");
  this.search = document.createElement("input");
  this.search.type = "search";
  this.search.id = "room-search";
  this.search.placeholder = "number, name or TOP ID";
  this.search.addEventListener("input", function () { self.draw(); });
  label.appendChild(this.search);
  box.appendChild(label);
  this.count = document.createElement("div");
  this.count.className = "count";
  this.count.setAttribute("aria-live", "polite");
  box.appendChild(this.count);
  var wrap = document.createElement("div");
  wrap.className = "room-table";
  this.table = document.createElement("table");
  this.table.id = "rooms";
  var caption = document.createElement("caption");
  caption.textContent = "Rooms of this story";
  caption.className = "visually-hidden";
  this.table.appendChild(caption);
  var head = this.table.createTHead().insertRow();
  FC.ROOM_COLUMNS.forEach(function (c) {
    var th = document.createElement("th");
    th.scope = "col";
    var b = document.createElement("button");
    b.type = "button";
    b.textContent = c[0];
    b.dataset.sort = c[1];
    b.addEventListener("click", function () {
      self.descending = self.sortBy === c[1] ? !self.descending : false;
      self.sortBy = c[1];
      self.draw();
    });
    th.appendChild(b);
    head.appendChild(th);
  });
  this.body = this.table.createTBody();
  wrap.appendChild(this.table);
  box.appendChild(wrap);
};

// rooms: [id, number, name, top, net area, passes] of each room; null: as before. Only the rows that changed
// are touched: a state that changes no room marks the selection anew, one whose rows stand in the same order
// writes the changed cells, and only a new order or search draws the rows again.
FC.RoomTable.prototype.show = function (rooms, selection) {
  this.selection = new Set(selection);
  if (!rooms) return this.mark();
  this.rooms = rooms;
  this.draw();
};

FC.RoomTable.prototype.mark = function () {
  var selection = this.selection;
  Array.prototype.forEach.call(this.body.rows, function (tr) {
    var on = selection.has(tr.dataset.room);
    if ((tr.getAttribute("aria-selected") === "true") !== on) {
      tr.setAttribute("aria-selected", on ? "true" : "false");
      tr.className = on ? "selected" : "";
    }
  });
};

FC.collator = new Intl.Collator(undefined, { numeric: true });

FC.RoomTable.cells = function (r) {
  return [r[1], r[2], r[3] == null ? "(none)" : r[3], Number(r[4]).toFixed(2), r[5] ? "passes" : "fails"];
};

FC.RoomTable.prototype.draw = function () {
  var self = this, q = this.search.value.trim().toLowerCase(), k = this.sortBy, sign = this.descending ? -1 : 1;
  var found = this.rooms.filter(function (r) {
    return !q || [r[1], r[2], r[3] || ""].some(function (t) { return String(t).toLowerCase().indexOf(q) >= 0; });
  });
  found.sort(function (a, b) {
    var x = a[k], y = b[k];
    if (typeof x === "number" || typeof x === "boolean") return sign * ((x > y) - (x < y));
    return sign * FC.collator.compare(String(x == null ? "" : x), String(y == null ? "" : y));
  });
  this.table.querySelectorAll("th").forEach(function (th, i) {
    th.setAttribute("aria-sort", FC.ROOM_COLUMNS[i][1] === k ? (self.descending ? "descending" : "ascending") : "none");
  });
  var shown = found.slice(0, FC.ROOMS_SHOWN), rows = this.body.rows;
  var same = rows.length === shown.length && shown.every(function (r, i) { return rows[i].dataset.room === r[0]; });
  if (same) {
    shown.forEach(function (r, i) {
      var cells = rows[i].cells;
      FC.RoomTable.cells(r).forEach(function (t, c) { if (cells[c].textContent !== t) cells[c].textContent = t; });
    });
    this.mark();
  } else {
    this.rebuild(shown);
  }
  this.count.textContent = found.length + " of " + this.rooms.length + " rooms" +
    (found.length > FC.ROOMS_SHOWN ? ", the first " + FC.ROOMS_SHOWN + " shown: search to narrow" : "");
};

FC.RoomTable.prototype.rebuild = function (shown) {
  var self = this;
  var focusedId = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.room : null;
  this.body.innerHTML = "";
  shown.forEach(function (r) {
    var tr = self.body.insertRow();
    tr.dataset.room = r[0];
    tr.tabIndex = 0;
    tr.setAttribute("aria-selected", self.selection.has(r[0]) ? "true" : "false");
    if (self.selection.has(r[0])) tr.className = "selected";
    FC.RoomTable.cells(r).forEach(function (t) { tr.insertCell().textContent = t; });
    var pick = function (e) {
      self.act((e.shiftKey ? "select add " : "select ") + FC.ref(r[0])).then(function () {
        if (FC.plan) FC.plan.reveal(r[0]); // the room chosen in the table shown on the plan
      });
    };
    tr.addEventListener("click", pick);
    tr.addEventListener("keydown", function (e) {
      if (e.key === "Enter" || e.key === " ") { e.preventDefault(); pick(e); }
      else if (e.key === "ArrowDown" && tr.nextElementSibling) { e.preventDefault(); tr.nextElementSibling.focus(); }
      else if (e.key === "ArrowUp" && tr.previousElementSibling) { e.preventDefault(); tr.previousElementSibling.focus(); }
    });
    if (r[0] === focusedId) setTimeout(function () { tr.focus(); }, 0);
  });
};
