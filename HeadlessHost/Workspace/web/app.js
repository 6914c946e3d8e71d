// app.js - the workspace page: the host's state drawn live, every user action sent as its script line.
"use strict";
var FC = window.FC || {};
window.FC = FC;

// The grammar's words, as the server reads them off the action table (state.grammar).
FC.grammar = { keywords: [], queries: [], queryPrefixes: [], literal: "element:" };

// A script word: bare when it is a plain word and no keyword of the grammar, else in quotes with \" and \\.
FC.quote = function (text) {
  text = String(text);
  if (/^[A-Za-z0-9_.:\-{}]+$/.test(text) && FC.grammar.keywords.indexOf(text) < 0) return text;
  return '"' + text.replace(/\\/g, "\\\\").replace(/"/g, '\\"').replace(/\n/g, "\\n").replace(/\t/g, "\\t") + '"';
};

// A reference to one element by its id: an id that reads as a query ("rooms", "stamps:TOP 1") or already
// starts with the literal prefix is written behind that prefix, so it names the element and nothing else.
FC.ref = function (id) {
  id = String(id);
  var g = FC.grammar;
  var query = g.queries.indexOf(id) >= 0 || id.indexOf(g.literal) === 0 ||
    g.queryPrefixes.some(function (p) { return id.indexOf(p) === 0; });
  return FC.quote(query ? g.literal + id : id);
};

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var state = null, eventsSeen = 0, loading = false, again = false, question = null, noticesShown = "";
  var scriptLines = []; // the recorded script: the state sends only the lines after these
  // Questions answered (here, in another page or by default): a state read before the answer may arrive
  // after it with the question still waiting, and must not open it again.
  var answeredIds = {};

  function status(text, error, busy) {
    $("status").textContent = text || "";
    $("status").className = error ? "error" : busy ? "busy" : "";
    $("plan-area").setAttribute("aria-busy", busy ? "true" : "false");
  }

  // This page's own id: its selection is its own (two people work on two rooms).
  var pageId = (window.crypto && crypto.getRandomValues ?
    Array.from(crypto.getRandomValues(new Uint8Array(12))).map(function (b) { return (b + 256).toString(16).slice(1); }).join("") :
    String(Math.random()).slice(2));
  FC.pageId = pageId;

  // The server's reply as {ok, error, ...}; never throws.
  function post(path, body) {
    return fetch(path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) })
      .then(function (r) {
        return r.json().then(function (j) { j.ok = r.ok; j.status = r.status; return j; });
      })
      .catch(function (e) { return { ok: false, error: e.message }; });
  }

  // One user action: the script line that does it. options.base: the revisions an edit was made on.
  function act(line, options) {
    status("working: " + line, false, true);
    var body = { line: line, page: pageId };
    if (options && options.base) body.base = options.base;
    return post("/api/action", body).then(function (reply) {
      if (reply.ok) status("done: " + line + (reply.message ? " (" + reply.message + ")" : ""));
      else status(reply.error || "refused", true);
      load();
      return reply;
    });
  }
  FC.act = act;

  function load() {
    if (loading) { again = true; return; }
    loading = true;
    var links = $("links").checked ? 1 : 0;
    var have = plan.key && plan.links === links ? "&have=" + encodeURIComponent(plan.key) : "";
    fetch("/api/state?since=" + eventsSeen + "&links=" + links + "&page=" + pageId + have +
      "&scriptFrom=" + scriptLines.length)
      .then(function (r) { return r.json(); })
      .then(function (s) { s.links = links; draw(s); })
      .catch(function (e) { status("cannot load the state: " + e.message, true); })
      .finally(function () {
        loading = false;
        if (again) { again = false; load(); }
      });
  }

  // "compare with…": the units that changed, each a button that selects its rooms (the plan marks the rest).
  function drawCompare(s) {
    var area = $("compare-area"), list = $("compare-units");
    area.hidden = !s.compare;
    list.textContent = "";
    if (!s.compare) return;
    $("compare-with").textContent = s.compare.with;
    $("compare-summary").textContent = s.compare.summary;
    s.compare.units.forEach(function (u) {
      var item = document.createElement("li"), unit = u.after || u.before;
      item.className = "compare-" + u.change;
      item.dataset.top = unit;
      item.textContent = (u.change === "renamed" ? u.before + " → " + u.after : unit) + ": " + u.change +
        ", area0 " + (u.area0.charAt(0) === "-" || u.area0 === "0.00" ? "" : "+") + u.area0 + " m²";
      item.title = u.rooms.join("\n");
      if (u.after) item.addEventListener("click", function () { act("select rooms:" + FC.quote(u.after)); });
      list.appendChild(item);
    });
  }
  function compare(query, body) {
    return fetch("/api/compare?" + query, body ? { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: body } : { method: "POST" })
      .then(function (r) { return r.json().then(function (j) { if (!r.ok) throw new Error(j.error); }); })
      .then(function () { status(query === "kind=none" ? "done: comparing no more" : "done: compared"); load(); })
      .catch(function (e) { status(e.message, true); });
  }

  var drawn = "";
  function draw(s) {
    // The script's lines after those held; a state that starts elsewhere (a workspace started again under an
    // open page) is asked for again from the first line.
    if (s.scriptFrom === scriptLines.length) Array.prototype.push.apply(scriptLines, s.script);
    else if (s.scriptFrom === 0) scriptLines = s.script.slice();
    else { scriptLines = []; again = true; return; }
    // The same state twice (the answer to an action and the event of its change) is drawn once.
    var key = s.version + "/" + s.eventsTotal + "/" + s.links;
    if (key === drawn) return;
    drawn = key;
    state = s;
    if (s.grammar) FC.grammar = s.grammar;
    document.body.dataset.version = s.version;
    drawTabs(s);
    if (plan.show(s.plan, s.frame, s.selection, s.story, s.planKey, s.links, s.planPatch) === false) {
      drawn = "";
      load();
      return;
    }
    FC.drawBcf(s, plan, act);
    inspector.draw(s);
    rooms.show(s.rooms, s.selection);
    drawMenus(s);
    drawPalette(s);
    drawIds(s);
    drawLayers(s);
    drawTeam(s);
    drawCompare(s);
    $("undo").disabled = s.undo.undo.length === 0;
    $("undo").title = s.undo.undo.length ? "Undo " + s.undo.undo[s.undo.undo.length - 1] : "Nothing to undo";
    $("redo").disabled = s.undo.redo.length === 0;
    $("plan-svg").href = "/api/plan?story=" + s.story + "&links=" + ($("links").checked ? 1 : 0);
    $("plan-svg").download = "plan-" + s.story + ".svg";
    $("ifc-download").hidden = !s.imported;
    $("report-download").hidden = !s.reportLines;
    var log = $("transcript");
    if (s.eventsFrom < eventsSeen || s.eventsFrom > eventsSeen) log.textContent = "";
    s.events.forEach(function (e) {
      var line = document.createElement("div");
      line.className = e.kind;
      line.textContent = e.text;
      log.appendChild(line);
    });
    eventsSeen = s.eventsTotal;
    // Scrolled at the next frame, whose layout it reads, rather than forcing one in the middle of the drawing.
    if (s.events.length) requestAnimationFrame(function () { log.scrollTop = log.scrollHeight; });
    var script = scriptLines.join("\n");
    if ($("script").textContent !== script) $("script").textContent = script;
    // A note is shown once it comes (here or in another page); a click puts it away.
    if (s.notices.length && s.notices.join("\n") !== noticesShown) {
      noticesShown = s.notices.join("\n");
      showNotice(s.notices[s.notices.length - 1]);
    }
    // A state read while a question waited may arrive after its answer: an answered question stays closed.
    if (s.pending && !settledQuestions[s.pending.id] && (!question || question.id !== s.pending.id)) ask(s.pending);
  }

  function drawTabs(s) {
    var tabs = $("tabs");
    tabs.innerHTML = "";
    s.stories.forEach(function (st) {
      var b = document.createElement("button");
      b.type = "button";
      b.textContent = st.index + ": " + st.name;
      b.dataset.story = st.index;
      if (st.index === s.story) b.className = "current";
      b.addEventListener("click", function () { if (st.index !== s.story) act("story " + st.index); });
      tabs.appendChild(b);
    });
  }

  function drawMenus(s) {
    var list = $("menu-list");
    list.innerHTML = "";
    // The menu picture scripts read too: keyed by command id; the page lists what the add-on installed.
    Object.keys(s.menus).filter(function (id) { return s.menus[id].registered; }).forEach(function (id) {
      var m = { id: id, text: s.menus[id].text, checked: s.menus[id].checked };
      var li = document.createElement("li");
      li.setAttribute("role", "none");
      var b = document.createElement("button");
      b.type = "button";
      b.setAttribute("role", m.checked !== undefined ? "menuitemcheckbox" : "menuitem");
      b.setAttribute("aria-checked", m.checked ? "true" : "false");
      b.textContent = m.text;
      li.textContent = "";
      li.appendChild(b);
      li.dataset.menu = m.id;
      if (m.checked) li.className = "checked";
      b.addEventListener("click", function () { list.hidden = true; $("menu-button").setAttribute("aria-expanded", "false"); act("menu " + m.id); });
      list.appendChild(li);
    });
  }

  function drawPalette(s) {
    var area = $("palette");
    area.innerHTML = "";
    if (!s.palette) { area.textContent = "Not open (Add-on menu)."; return; }
    area.appendChild(FC.drawPanel(s.palette, {
      button: function (item) { act("palette click " + item); },
      // The row is selected in the palette, and what it lists is selected on the plan.
      select: function (item, row) {
        fetch("/api/palette-row?item=" + item + "&row=" + row).then(function (r) { return r.json(); })
          .then(function (ids) {
            return act("palette select " + item + " " + row).then(function () {
              if (ids.length) return act("select " + ids.map(FC.ref).join(" "));
            });
          });
      },
      resize: function (dh, dv) { act("palette resize " + dh + " " + dv); },
      close: s.palette.visible ? function () { act("palette close"); } : null,
    }));
  }

  // The last IDS check's failing elements (docs/ids.md): their rooms marked on the plan and listed; a click
  // on one selects its room, on its own story.
  function drawIds(s) {
    var findings = s.ids || [], list = $("ids-list"), marked = new Set();
    $("ids-area").hidden = findings.length === 0;
    list.innerHTML = "";
    findings.forEach(function (f) {
      var li = document.createElement("li");
      li.textContent = (f.name || f.globalId) + " (" + f.entity + "): " + f.requirement;
      li.title = f.specification + ", " + f.globalId;
      if (f.id) {
        li.dataset.id = f.id;
        li.className = "ids-room";
        if (f.story === s.story) marked.add(f.id);
        li.addEventListener("click", function () {
          var onStory = f.story === state.story ? Promise.resolve() : act("story " + f.story);
          onStory.then(function () { act("select " + FC.quote(f.id)); });
        });
      }
      list.appendChild(li);
    });
    $("plan").querySelectorAll("g.room[data-id]").forEach(function (g) {
      if (marked.has(g.dataset.id)) g.classList.add("ids-failed");
    });
  }

  function drawLayers(s) {
    var box = $("layers");
    box.innerHTML = "<h3>Layers</h3>";
    s.layers.forEach(function (l) {
      var row = document.createElement("div");
      row.className = "row";
      row.dataset.layer = l.name;
      var name = document.createElement("span");
      name.textContent = l.name + (l.hidden ? " (hidden)" : "") + (l.locked ? " (locked)" : "");
      row.appendChild(name);
      [[l.hidden ? "show" : "hide"], [l.locked ? "unlock" : "lock"]].forEach(function (w) {
        var b = document.createElement("button");
        b.type = "button";
        b.textContent = w[0];
        b.addEventListener("click", function () { act("layer " + FC.quote(l.name) + " " + w[0]); });
        row.appendChild(b);
      });
      box.appendChild(row);
    });
    $("suspend-groups").checked = s.suspendGroups;
  }

  function drawTeam(s) {
    $("team").hidden = !s.teamwork.shared;
    var member = $("member"), chosen = member.value;
    member.innerHTML = "";
    s.teamwork.members.forEach(function (m) {
      var o = document.createElement("option");
      o.value = o.textContent = m;
      member.appendChild(o);
    });
    if (chosen) member.value = chosen;
    var held = Object.keys(s.holders).map(function (id) { return id + ": " + s.holders[id]; });
    $("holders").textContent = held.length ? "Held on this story: " + held.join(", ") : "Nothing held on this story.";
  }

  function showNotice(text) {
    $("notice").textContent = text;
    $("notice").hidden = false;
  }

  // An alert or the add-on's dialog, modal until answered here, in another page, or by default.
  function ask(q) {
    if (answeredIds[q.id]) return;
    question = q;
    var box = $("modal-box");
    box.innerHTML = "";
    box.dataset.question = q.id;
    box.dataset.type = q.type;
    var answer = function (body) {
      body.question = q.id;
      post("/api/answer", body).catch(function (e) { status(e.message, true); });
    };
    if (q.type === "alert") {
      box.dataset.alert = q.alertId;
      var large = document.createElement("div");
      large.className = "large";
      large.textContent = q.largeText;
      box.appendChild(large);
      var small = document.createElement("div");
      small.className = "small";
      small.textContent = q.smallText;
      box.appendChild(small);
      var buttons = document.createElement("div");
      buttons.className = "buttons";
      q.buttons.forEach(function (label, k) {
        var b = document.createElement("button");
        b.type = "button";
        b.textContent = label;
        b.dataset.button = k + 1;
        b.addEventListener("click", function () { answer({ button: k + 1 }); });
        buttons.appendChild(b);
      });
      box.appendChild(buttons);
    } else {
      // The dialog's rows are picked here; the choice goes to the add-on with the button pressed.
      var picked = null;
      var handlers = {
        select: function (item, row) {
          picked = { kind: "select", item: item, row: row };
          box.querySelectorAll("tr.selected").forEach(function (tr) { tr.classList.remove("selected"); });
          var tr = box.querySelector('[data-item="' + item + '"] tr[data-row="' + row + '"]');
          if (tr) tr.classList.add("selected");
        },
        button: function (item) {
          var actions = picked ? [picked] : [];
          actions.push(item === 1 ? { kind: "ok" } : item === 2 ? { kind: "cancel" } : { kind: "click", item: item });
          answer({ actions: actions });
        },
        resize: null,
        close: function () { answer({ actions: [{ kind: "cancel" }] }); },
      };
      if (q.panel) box.appendChild(FC.drawPanel(q.panel, handlers));
      else {
        var b = document.createElement("button");
        b.textContent = "Cancel";
        b.addEventListener("click", handlers.close);
        box.appendChild(b);
      }
    }
    box.setAttribute("aria-label", q.type === "alert" ? (q.largeText || "Alert") : (q.panel && q.panel.title) || "Dialog");
    openModal(function () {
      // Escape: the alert's last button (its cancel, when it has several), the dialog's Cancel.
      if (q.type === "alert") answer({ button: q.buttons.length });
      else answer({ actions: [{ kind: "cancel" }] });
    });
  }
  var settledQuestions = {};
  function answered(id) {
    if (id !== null && id !== undefined) answeredIds[id] = true;
    settledQuestions[id] = true;
    if (question && question.id === id) {
      question = null;
      closeModal();
    }
  }

  // The modal box: focus inside while it is open, Tab kept within, Escape its cancel; focus back after.
  var modalEscape = null, focusBefore = null;
  function openModal(onEscape) {
    focusBefore = focusBefore || document.activeElement;
    modalEscape = onEscape;
    $("modal").hidden = false;
    var first = $("modal-box").querySelector("button:not([disabled]), [tabindex='0']");
    if (first) first.focus(); else $("modal-box").focus();
  }
  function closeModal() {
    $("modal").hidden = true;
    $("modal-box").innerHTML = "";
    modalEscape = null;
    if (focusBefore && document.contains(focusBefore)) focusBefore.focus();
    focusBefore = null;
  }
  $("modal").addEventListener("keydown", function (e) {
    if (e.key === "Escape" && modalEscape) { e.preventDefault(); e.stopPropagation(); modalEscape(); }
    else if (e.key === "Tab") {
      var all = Array.from($("modal-box").querySelectorAll("button:not([disabled]), [tabindex='0'], input, select"));
      if (!all.length) return;
      var at = all.indexOf(document.activeElement);
      var next = e.shiftKey ? (at <= 0 ? all.length - 1 : at - 1) : (at < 0 || at === all.length - 1 ? 0 : at + 1);
      all[next].focus();
      e.preventDefault();
    }
  });
  // A question of the page's own, as a modal dialog: answers a promise of the button's index.
  FC.choose = function (title, text, buttons) {
    return new Promise(function (resolve) {
      var box = $("modal-box");
      box.innerHTML = "";
      box.dataset.type = "choice";
      box.setAttribute("aria-label", title);
      var large = document.createElement("div");
      large.className = "large";
      large.textContent = title;
      box.appendChild(large);
      var small = document.createElement("div");
      small.className = "small";
      small.textContent = text;
      box.appendChild(small);
      var row = document.createElement("div");
      row.className = "buttons";
      var done = function (k) { closeModal(); resolve(k); };
      buttons.forEach(function (label, k) {
        var b = document.createElement("button");
        b.type = "button";
        b.textContent = label;
        b.addEventListener("click", function () { done(k); });
        row.appendChild(b);
      });
      box.appendChild(row);
      openModal(function () { done(buttons.length - 1); });
    });
  };

  var inspector = new FC.Inspector($("inspector-body"), act, status);
  var rooms = new FC.RoomTable($("rooms-box"), act);
  var plan = new FC.PlanView($("plan"), act, function () {
    return document.querySelector('input[name="tool"]:checked').value;
  }, function (text) { status(text, true); });
  plan.legendBox = $("legend-box");
  FC.plan = plan;

  // Long work's bar: what it does, how far (bytes in MB, else counted), the time left; gone when done.
  var progressHides = null;
  function showProgress(p) {
    var amount = function (n) { return p.unit === "bytes" ? (n / 1e6).toFixed(1) : String(n); };
    clearTimeout(progressHides);
    $("progress").hidden = false;
    $("progress").className = p.stopped ? "stopped" : p.finished ? "finished" : "";
    $("progress-work").textContent = p.work + (p.stage ? " (" + p.stage + ")" : "");
    $("progress-bar").value = p.total > 0 ? p.done / p.total : 0;
    var text = p.unit ? amount(p.done) + " / " + amount(p.total) + " " + (p.unit === "bytes" ? "MB" : p.unit) : "";
    if (p.stopped) text += " — stopped, nothing changed";
    else if (p.finished) text += " — done in " + p.elapsed_s.toFixed(1) + " s";
    else if (p.left_s >= 0) text += " — " + Math.round(p.left_s) + " s left";
    $("progress-text").textContent = text;
    $("progress-stop").disabled = p.finished;
    if (p.finished) progressHides = setTimeout(function () { $("progress").hidden = true; }, 4000);
  }
  $("progress-stop").addEventListener("click", function () {
    $("progress-stop").disabled = true;
    post("/api/cancel", {}).catch(function (e) { status(e.message, true); });
  });

  function connect() {
    var events = new EventSource("/api/events");
    events.addEventListener("hello", function (e) {
      $("connection").textContent = "live";
      $("connection").className = "online";
      var hello = JSON.parse(e.data);
      answeredIds = {}; // a workspace started again numbers its questions afresh
      if (!hello.pending) answered(question && question.id);
      load();
    });
    events.addEventListener("changed", load);
    events.addEventListener("ask", function (e) {
      var q = JSON.parse(e.data);
      if (!settledQuestions[q.id]) ask(q);
    });
    events.addEventListener("answered", function (e) { answered(JSON.parse(e.data).question); load(); });
    events.addEventListener("notice", function (e) { showNotice(JSON.parse(e.data).text); });
    events.addEventListener("progress", function (e) { showProgress(JSON.parse(e.data)); });
    events.onerror = function () {
      $("connection").textContent = "reconnecting…";
      $("connection").className = "offline";
    };
  }

  $("notice").addEventListener("click", function () { $("notice").hidden = true; });
  $("menu-button").addEventListener("click", function () {
    var list = $("menu-list");
    list.hidden = !list.hidden;
    $("menu-button").setAttribute("aria-expanded", list.hidden ? "false" : "true");
    if (!list.hidden) { var first = list.querySelector("button"); if (first) first.focus(); }
  });
  $("menu-list").addEventListener("keydown", function (e) {
    var items = Array.from($("menu-list").querySelectorAll("button")), at = items.indexOf(document.activeElement);
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      items[(at + (e.key === "ArrowDown" ? 1 : items.length - 1)) % items.length].focus();
    } else if (e.key === "Escape") {
      e.preventDefault();
      $("menu-list").hidden = true;
      $("menu-button").setAttribute("aria-expanded", "false");
      $("menu-button").focus();
    }
  });
  $("undo").addEventListener("click", function () { act("undo"); });
  $("redo").addEventListener("click", function () { act("redo"); });
  $("links").addEventListener("change", load);
  $("zoom-in").addEventListener("click", function () { plan.zoom(1 / 1.25); });
  $("zoom-out").addEventListener("click", function () { plan.zoom(1.25); });
  $("zoom-fit").addEventListener("click", function () { plan.fit(); });
  $("select-none").addEventListener("click", function () { act("select none"); });
  document.querySelectorAll("#tools button[data-verb]").forEach(function (b) {
    b.addEventListener("click", function () {
      if (!state || !state.selection.length) return status("select something first", true);
      act(b.dataset.verb + " " + state.selection.map(FC.ref).join(" "));
    });
  });
  $("suspend-groups").addEventListener("change", function () { act("suspend-groups " + ($("suspend-groups").checked ? "on" : "off")); });
  var selected = function () { return state.selection.map(FC.ref).join(" "); };
  $("hold").addEventListener("click", function () { if (state.selection.length) act("hold " + selected() + " by " + FC.quote($("member").value)); });
  $("hold-me").addEventListener("click", function () { if (state.selection.length) act("hold " + selected() + " by me"); });
  $("free").addEventListener("click", function () { if (state.selection.length) act("free " + selected()); });
  $("refuse").addEventListener("click", function () { if (state.selection.length) act("refuse-reservation " + selected()); });
  $("refuse-none").addEventListener("click", function () { act("refuse-reservation none"); });
  // Opening or importing over a project with unsaved changes asks first: save, discard or cancel.
  function upload(file, kind, discard) {
    status("uploading " + file.name, false, true);
    return fetch("/api/upload?kind=" + kind + "&name=" + encodeURIComponent(file.name) + (discard ? "&discard=1" : ""),
      { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: file })
      .then(function (r) { return r.json().then(function (j) { j.ok = r.ok; return j; }); })
      .then(function (j) {
        if (j.ok) {
          status("opened " + file.name + (j.message ? " (" + j.message + ")" : ""));
          if (kind !== "bcf") plan.view = null;
          load();
          return;
        }
        if (!j.unsaved) return status(j.error, true);
        FC.choose("Unsaved changes", "The project has changes that are not saved. Opening " + file.name +
          " replaces it, and its undo steps are gone.",
          ["Save, then open", "Discard changes and open", "Cancel"]).then(function (k) {
          if (k === 0) { $("save").click(); upload(file, kind, true); }
          else if (k === 1) upload(file, kind, true);
          else status("not opened: " + file.name);
        });
      })
      .catch(function (e) { status(e.message, true); });
  }
  [["open-file", "project"], ["import-file", "ifc"], ["bcf-file", "bcf"]].forEach(function (u) {
    $(u[0]).addEventListener("change", function () {
      var file = $(u[0]).files[0];
      if (!file) return;
      upload(file, u[1], false).finally(function () { $(u[0]).value = ""; });
    });
  });
  $("compare-file").addEventListener("change", function () {
    var file = $("compare-file").files[0];
    if (!file) return;
    status("comparing with " + file.name);
    compare("kind=" + (/\.ifc$/i.test(file.name) ? "ifc" : "project") + "&name=" + encodeURIComponent(file.name), file)
      .finally(function () { $("compare-file").value = ""; });
  });
  $("compare-opened").addEventListener("click", function () { status("comparing with the saved file"); compare("kind=opened"); });
  $("compare-stop").addEventListener("click", function () { compare("kind=none"); });
  // Keys as in a drawing program, unless a field has the focus or a question is open.
  document.addEventListener("keydown", function (e) {
    if (!state || question || !$("modal").hidden || /^(INPUT|SELECT|TEXTAREA)$/.test(document.activeElement.tagName)) return;
    var ctrl = e.ctrlKey || e.metaKey, key = e.key.toLowerCase();
    if (ctrl && key === "z" && !e.shiftKey) act("undo");
    else if (ctrl && (key === "y" || (key === "z" && e.shiftKey))) act("redo");
    else if ((e.key === "Delete" || e.key === "Backspace") && state.selection.length) act("delete " + selected());
    else if (e.key === "Escape") {
      plan.polygon = [];
      plan.drawDraft();
      if (state.selection.length) act("select none");
    } else return;
    e.preventDefault();
  });
  connect();
})();
