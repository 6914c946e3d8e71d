// panels.js - palettes and dialogs drawn from the toolkit's state: their items at their rectangles.
"use strict";
var FC = window.FC || {};
window.FC = FC;

// Draws panel (the toolkit's picture of it, as scripts show it too) into a new element. An item can be used
// when it is enabled and the panel's items are (a host message may disable them all at once).
// handlers: button(itemId), select(listId, row), resize(dh, dv) or null, close() or null.
FC.drawPanel = function (panel, handlers) {
  var outer = document.createElement("div");
  outer.className = "panel-outer";
  outer.dataset.panel = panel.id;
  var title = document.createElement("div");
  title.className = "panel-title";
  var titleText = document.createElement("span");
  titleText.textContent = panel.title + (panel.visible ? "" : " (hidden)");
  title.appendChild(titleText);
  if (handlers.close) {
    var close = document.createElement("button");
    close.type = "button";
    close.textContent = "×";
    close.title = "Close";
    close.className = "panel-close";
    close.addEventListener("click", handlers.close);
    title.appendChild(close);
  }
  outer.appendChild(title);
  var body = document.createElement("div");
  body.className = "panel";
  body.style.width = panel.width + "px";
  body.style.height = panel.height + "px";
  panel.items.forEach(function (item) {
    var usable = item.enabled && panel.itemsEnabled;
    var el;
    if (item.kind === "button") {
      el = document.createElement("button");
      el.type = "button";
      el.textContent = item.text;
      el.disabled = !usable;
      el.addEventListener("click", function () { handlers.button(item.id); });
    } else if (item.kind === "listbox") {
      el = document.createElement("div");
      el.className = "listbox";
      var table = document.createElement("table");
      var headers = item.tabs.map(function (t) { return t.header; });
      if (headers.some(function (h) { return h; })) {
        var head = table.insertRow();
        headers.forEach(function (h) {
          var th = document.createElement("th");
          th.textContent = h;
          head.appendChild(th);
        });
      }
      item.rows.forEach(function (cells, index) {
        var tr = table.insertRow();
        tr.dataset.row = index + 1;
        if (item.selected === index + 1) tr.className = "selected";
        cells.forEach(function (c) { tr.insertCell().textContent = c; });
        if (usable) {
          tr.tabIndex = 0;
          tr.setAttribute("aria-selected", item.selected === index + 1 ? "true" : "false");
          tr.addEventListener("click", function () { handlers.select(item.id, index + 1); });
          tr.addEventListener("keydown", function (e) {
            if (e.key === "Enter" || e.key === " ") { e.preventDefault(); handlers.select(item.id, index + 1); }
          });
        }
      });
      el.appendChild(table);
    } else if (item.kind === "separator") {
      el = document.createElement("div");
      el.className = "separator";
    } else {
      el = document.createElement("div");
      el.textContent = item.text;
    }
    el.classList.add("item");
    el.classList.add(item.kind);
    el.dataset.item = item.id;
    el.style.left = item.x + "px";
    el.style.top = item.y + "px";
    el.style.width = item.width + "px";
    el.style.height = item.height + "px";
    body.appendChild(el);
  });
  if (handlers.resize) {
    // Dragging the corner grip resizes the panel by what it moved, in whole pixels, when let go.
    var grip = document.createElement("div");
    grip.className = "grip";
    grip.title = "Drag to resize";
    grip.addEventListener("pointerdown", function (down) {
      down.preventDefault();
      grip.setPointerCapture(down.pointerId);
      var up = function (e) {
        grip.removeEventListener("pointerup", up);
        var dh = Math.round(e.clientX - down.clientX), dv = Math.round(e.clientY - down.clientY);
        if (dh !== 0 || dv !== 0) handlers.resize(dh, dv);
      };
      grip.addEventListener("pointerup", up);
    });
    body.appendChild(grip);
  }
  outer.appendChild(body);
  return outer;
};
