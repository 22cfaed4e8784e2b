// The page runtime: renders the page's element tree and runs the server's handlers when
// their input properties change. No build step, no network beyond this server.
"use strict";

(() => {
  // A handler whose outputs keep firing its own inputs stops after this many runs per batch.
  const MAX_RUNS_PER_BATCH = 25;
  const UNITLESS = new Set(["font-weight", "opacity", "z-index", "flex", "flex-grow", "flex-shrink",
    "order", "line-height", "zoom"]);

  const elements = new Map();      // id -> {type, props, node, ...}
  let handlers = [];               // [{name, inputs: [[id, prop]], outputs: [[id, prop]]}]
  const pending = new Set();       // handler indices fired and not yet started
  const inFlight = new Map();      // handler index -> sequence number of its running request
  const lastApplied = new Map();   // "id.prop" -> sequence number of the result it shows
  const runsThisBatch = new Map();
  let sequence = 0;
  let pageId = "";                 // issued with the page; the server keeps this tab's state under it
  let localeName = null;           // registered with plotly and flatpickr when the page names one
  let loaded = false;
  let pumpQueued = false;

  const clone = (value) => (value === undefined ? null : JSON.parse(JSON.stringify(value)));
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  const isElement = (value) => value !== null && typeof value === "object" && !Array.isArray(value) &&
    typeof value.type === "string";

  // ---- rendering

  function kebab(name) {
    return name.includes("-") ? name : name.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
  }

  function applyStyle(node, style, previous) {
    for (const key of Object.keys(previous || {})) node.style.removeProperty(kebab(key));
    for (const [key, value] of Object.entries(style || {})) {
      if (value === null || value === undefined) continue;
      const name = kebab(key);
      const text = typeof value === "number" && !UNITLESS.has(name) ? value + "px" : String(value);
      node.style.setProperty(name, text);
    }
  }

  function renderChildren(host, children, created) {
    const list = Array.isArray(children) ? children : [children];
    for (const child of list) {
      if (child === null || child === undefined || child === false) continue;
      if (isElement(child)) host.appendChild(renderElement(child, created));
      else host.appendChild(document.createTextNode(String(child)));
    }
  }

  // Removes the records of every element inside `host`, freeing timers, pickers and charts.
  function forgetInside(host) {
    for (const [id, record] of [...elements]) {
      if (record.node !== host && host.contains(record.node)) {
        record.kind.dispose?.(record);
        elements.delete(id);
      }
    }
  }

  function replaceChildren(record, children, created) {
    forgetInside(record.childHost);
    record.childHost.replaceChildren();
    renderChildren(record.childHost, children, created);
  }

  function renderElement(element, created) {
    const kind = KINDS[element.type] || KINDS.Div;
    const props = clone(element.props) || {};
    const record = { type: element.type, kind, props, style: null };
    record.node = kind.create(record, created);
    record.childHost = record.childHost || record.node;
    if (props.id !== undefined && props.id !== null) {
      record.node.id = String(props.id);
      if (elements.has(props.id)) console.warn("zuna page: duplicate element id", props.id);
      elements.set(props.id, record);
      created.push(props.id);
    }
    if (props.className) record.node.className = props.className;
    syncStyle(record);
    return record.node;
  }

  function syncStyle(record) {
    const style = record.props.style;
    applyStyle(record.node, style, record.style);
    record.style = style;
  }

  function plain(tag) {
    return {
      create(record, created) {
        const node = document.createElement(tag);
        renderChildren(node, record.props.children, created);
        return node;
      },
    };
  }

  const KINDS = {
    Div: plain("div"), H1: plain("h1"), H2: plain("h2"), H3: plain("h3"), P: plain("p"),
    Img: {
      create(record) {
        const node = document.createElement("img");
        this.update(record, node);
        return node;
      },
      update(record, node = record.node) {
        if (record.props.src) node.src = record.props.src;
        if (record.props.alt !== undefined) node.alt = record.props.alt;
      },
    },
    Button: {
      create(record, created) {
        const node = document.createElement("button");
        node.type = "button";
        node.className = "zuna-button";
        renderChildren(node, record.props.children, created);
        node.addEventListener("click", () => {
          if (record.props.disabled) return;
          record.props.n_clicks = (record.props.n_clicks || 0) + 1;
          userChanged(record, ["n_clicks"]);
        });
        this.update(record, node);
        return node;
      },
      update(record, node = record.node) { node.disabled = !!record.props.disabled; },
    },
    Interval: {
      create(record) {
        const node = document.createElement("div");
        node.hidden = true;
        record.timer = null;
        queueMicrotask(() => this.update(record));
        return node;
      },
      update(record) {
        this.dispose(record);
        if (record.props.disabled || !record.node.isConnected) return;
        const period = Number(record.props.interval) > 0 ? Number(record.props.interval) : 1000;
        record.timer = setInterval(() => {
          if (!record.node.isConnected) return this.dispose(record);
          record.props.n_intervals = (record.props.n_intervals || 0) + 1;
          userChanged(record, ["n_intervals"]);
        }, period);
      },
      dispose(record) {
        if (record.timer) clearInterval(record.timer);
        record.timer = null;
      },
    },
    Dropdown: {
      create(record) {
        const node = document.createElement("select");
        node.className = "zuna-dropdown";
        node.addEventListener("change", () => {
          const option = (record.props.options || [])[Number(node.value)];
          record.props.value = option ? option.value : null;
          userChanged(record, ["value"]);
        });
        this.update(record, node);
        return node;
      },
      update(record, node = record.node) {
        const options = record.props.options || [];
        const height = Number(record.props.optionHeight);
        node.replaceChildren();
        options.forEach((option, index) => {
          const item = document.createElement("option");
          item.value = String(index);
          item.textContent = String(option.label ?? option.value);
          if (option.disabled) item.disabled = true;
          if (height > 0) item.style.setProperty("padding", Math.max(0, (height - 20) / 2) + "px 4px");
          node.appendChild(item);
        });
        node.selectedIndex = options.findIndex((option) => same(option.value, record.props.value));
      },
    },
    Tabs: {
      create(record) {
        const node = document.createElement("div");
        node.className = "zuna-tabs";
        node.style.setProperty("display", "flex");
        node.style.setProperty("flex-wrap", "wrap");
        this.update(record, node);
        return node;
      },
      // The Tab elements are drawn by their Tabs, which owns the selection.
      update(record, node = record.node) {
        forgetInside(node);
        node.replaceChildren();
        const tabs = (Array.isArray(record.props.children) ? record.props.children : [record.props.children])
          .filter(isElement);
        for (const tab of tabs) {
          const props = tab.props || {};
          const item = document.createElement("div");
          item.className = "zuna-tab";
          item.setAttribute("role", "tab");
          item.style.setProperty("cursor", "pointer");
          item.style.setProperty("text-align", "center");
          item.style.setProperty("box-sizing", "border-box");
          const selected = same(props.value, record.props.value);
          if (selected) item.classList.add("zuna-tab--selected");
          item.setAttribute("aria-selected", String(selected));
          item.textContent = String(props.label ?? props.value ?? "");
          applyStyle(item, selected ? { ...props.style, ...props.selected_style } : props.style);
          if (props.id !== undefined) item.id = String(props.id);
          item.addEventListener("click", () => {
            if (same(record.props.value, props.value) || props.disabled) return;
            record.props.value = clone(props.value);
            this.update(record);
            userChanged(record, ["value"]);
          });
          node.appendChild(item);
        }
      },
      childrenRendered(record) { this.update(record); },
    },
    Checklist: {
      create(record) {
        const node = document.createElement("div");
        node.className = "zuna-checklist";
        this.update(record, node);
        return node;
      },
      update(record, node = record.node) {
        node.replaceChildren();
        const options = record.props.options || [];
        const checked = Array.isArray(record.props.value) ? record.props.value : [];
        for (const option of options) {
          const label = document.createElement("label");
          label.style.setProperty("display", "inline-block");
          label.style.setProperty("margin-right", "1em");
          label.style.setProperty("cursor", "pointer");
          const box = document.createElement("input");
          box.type = "checkbox";
          box.checked = checked.some((value) => same(value, option.value));
          box.disabled = !!option.disabled;
          box.style.setProperty("margin-right", "0.4em");
          box.addEventListener("change", () => {
            const boxes = [...node.querySelectorAll("input")];
            record.props.value = options.filter((_, i) => boxes[i].checked).map((o) => clone(o.value));
            userChanged(record, ["value"]);
          });
          label.append(box, String(option.label ?? option.value));
          node.appendChild(label);
        }
      },
    },
    DatePickerRange: {
      create(record) {
        const node = document.createElement("div");
        node.className = "zuna-date-picker-range";
        const input = document.createElement("input");
        input.type = "text";
        input.className = "zuna-date-input";
        input.readOnly = true;
        node.appendChild(input);
        record.input = input;
        if (typeof flatpickr !== "function") {
          this.showPlain(record);
          return node;
        }
        const props = record.props;
        record.picker = flatpickr(input, {
          mode: "range",
          dateFormat: "Y-m-d",
          altInput: true,
          altFormat: toFlatpickrFormat(props.display_format || "YYYY-MM-DD"),
          shorthandCurrentMonth: /(^|[^M])MMM([^M]|$)/.test(props.month_format || ""),
          minDate: dayOf(props.min_date_allowed),
          maxDate: dayOf(props.max_date_allowed),
          defaultDate: [dayOf(props.start_date), dayOf(props.end_date)].filter(Boolean),
          locale: { ...(localeName && flatpickr.l10ns?.[localeName] || {}), rangeSeparator: " – " },
          onChange: (dates, _text, picker) => {
            if (dates.length !== 2) return;
            record.props.start_date = picker.formatDate(dates[0], "Y-m-d");
            record.props.end_date = picker.formatDate(dates[1], "Y-m-d");
            userChanged(record, ["start_date", "end_date"]);
          },
          // A range left half chosen shows the last complete one again.
          onClose: (dates) => {
            if (dates.length !== 2) this.showRange(record);
          },
        });
        return node;
      },
      update(record) {
        if (!record.picker) return this.showPlain(record);
        const picker = record.picker;
        picker.set("minDate", dayOf(record.props.min_date_allowed));
        picker.set("maxDate", dayOf(record.props.max_date_allowed));
        picker.set("altFormat", toFlatpickrFormat(record.props.display_format || "YYYY-MM-DD"));
        this.showRange(record);
      },
      showRange(record) {
        const dates = [dayOf(record.props.start_date), dayOf(record.props.end_date)].filter(Boolean);
        record.picker.setDate(dates, false);
      },
      showPlain(record) {
        record.input.value = [dayOf(record.props.start_date), dayOf(record.props.end_date)].filter(Boolean).join(" – ");
      },
      dispose(record) {
        record.picker?.destroy();
        record.picker = null;
      },
    },
    Graph: {
      create(record) {
        const node = document.createElement("div");
        node.className = "zuna-graph";
        record.plot = document.createElement("div");
        record.plot.className = "zuna-plot";
        record.drawn = Symbol("not drawn");
        node.appendChild(record.plot);
        queueMicrotask(() => this.update(record));
        return node;
      },
      update(record) {
        // Only a new figure is drawn again; other properties leave the chart as it is.
        if (typeof Plotly !== "object" || !record.plot.isConnected || record.drawn === record.props.figure) return;
        record.drawn = record.props.figure;
        const figure = record.props.figure || {};
        Plotly.react(record.plot, figure.data || [], figure.layout || {},
          { displaylogo: false, responsive: true, ...(localeName ? { locale: plotlyLocale() } : {}) }).then(() => {
          if (record.clickBound) return;
          record.clickBound = true;
          record.plot.on("plotly_click", (event) => {
            record.props.clickData = { points: (event.points || []).map(clickPoint) };
            userChanged(record, ["clickData"]);
          });
        }).catch((error) => console.warn("zuna page: chart not drawn:", record.props.id, error.message));
      },
      dispose(record) {
        if (typeof Plotly === "object") Plotly.purge(record.plot);
      },
    },
  };

  function clickPoint(point) {
    const trace = point.data || {};
    const isBar = trace.type === "bar";
    const label = isBar ? (trace.orientation === "h" ? point.y : point.x) : point.label;
    const value = point.value !== undefined ? point.value : trace.orientation === "h" ? point.x : point.y;
    const plainValue = (v) => (v === undefined ? null : v instanceof Date ? v.toISOString() : v);
    return {
      label: plainValue(label), value: plainValue(value), x: plainValue(point.x), y: plainValue(point.y),
      curveNumber: point.curveNumber ?? null, pointNumber: point.pointNumber ?? null,
    };
  }

  function dayOf(value) {
    return typeof value === "string" && value.length >= 10 ? value.slice(0, 10) : null;
  }

  // Date formats are written with the tokens YYYY, MM, DD, MMM, ...; the picker has its own.
  function toFlatpickrFormat(format) {
    const TOKENS = [["YYYY", "Y"], ["MMMM", "F"], ["dddd", "l"], ["MMM", "M"], ["ddd", "D"],
      ["YY", "y"], ["MM", "m"], ["DD", "d"], ["Do", "J"], ["M", "n"], ["D", "j"]];
    let out = "";
    for (let i = 0; i < format.length;) {
      const token = TOKENS.find(([from]) => format.startsWith(from, i));
      if (token) {
        out += token[1];
        i += token[0].length;
      } else {
        const c = format[i++];
        out += /[A-Za-z\\]/.test(c) ? "\\" + c : c;
      }
    }
    return out;
  }

  // ---- properties and handlers

  function handlersWithInput(id, props) {
    const fired = [];
    handlers.forEach((handler, index) => {
      if (handler.inputs.some(([inputId, prop]) => inputId === id && (!props || props.includes(prop)))) {
        fired.push(index);
      }
    });
    return fired;
  }

  function fire(indices) {
    for (const index of indices) pending.add(index);
    if (indices.length) schedule();
  }

  function fireNewElements(ids) {
    for (const id of ids) fire(handlersWithInput(id));
  }

  function userChanged(record, props) {
    if (record.props.id === undefined || !elements.has(record.props.id)) return;
    fire(handlersWithInput(record.props.id, props));
  }

  function setProperty(id, prop, value) {
    const record = elements.get(id);
    if (!record) return;
    if (prop === "children") {
      record.props.children = clone(value);
      const created = [];
      if (record.kind.childrenRendered) record.kind.childrenRendered(record, created);
      else replaceChildren(record, record.props.children, created);
      fire(handlersWithInput(id, ["children"]));
      fireNewElements(created);
      return;
    }
    const changed = !same(record.props[prop], value);
    record.props[prop] = clone(value);
    if (prop === "style") syncStyle(record);
    else if (prop === "className") record.node.className = value || "";
    else if (record.kind.update) record.kind.update(record);
    if (changed) fire(handlersWithInput(id, [prop]));
  }

  function busyWith(index) {
    return pending.has(index) || inFlight.has(index);
  }

  // Ready, or waiting for another handler that will replace or create one of its input
  // elements, or dropped because its inputs cannot appear any more.
  function readiness(index) {
    const handler = handlers[index];
    const others = handlers.map((_, i) => i).filter((i) => i !== index && busyWith(i));
    const childOutputs = others.flatMap((i) => handlers[i].outputs
      .filter(([id, prop]) => prop === "children" && elements.has(id)).map(([id]) => elements.get(id).node));
    const inputNodes = [];
    for (const [id] of handler.inputs) {
      const record = elements.get(id);
      if (!record) return childOutputs.length ? "wait" : "drop";
      inputNodes.push(record.node);
    }
    const replaced = childOutputs.some((host) => inputNodes.some((node) => host.contains(node)));
    return replaced ? "wait" : "ready";
  }

  function schedule() {
    setIdle(false);
    if (pumpQueued) return;
    pumpQueued = true;
    queueMicrotask(() => {
      pumpQueued = false;
      pump();
    });
  }

  function pump() {
    if (!loaded) return;
    let started = 0;
    for (const index of [...pending]) {
      if (inFlight.has(index) || !pending.has(index)) continue;
      const state = readiness(index);
      if (state === "drop") pending.delete(index);
      if (state !== "ready") continue;
      pending.delete(index);
      start(index);
      started += 1;
    }
    if (!started && !inFlight.size && pending.size) breakDeadlock();
    setIdle(!pending.size && !inFlight.size);
  }

  // Handlers that wait for each other: run the first whose inputs are all there.
  function breakDeadlock() {
    const runnable = [...pending].find((index) => handlers[index].inputs.every(([id]) => elements.has(id)));
    if (runnable === undefined) {
      pending.clear();
      return;
    }
    pending.delete(runnable);
    start(runnable);
  }

  function start(index) {
    const handler = handlers[index];
    const runs = (runsThisBatch.get(index) || 0) + 1;
    runsThisBatch.set(index, runs);
    if (runs > MAX_RUNS_PER_BATCH) {
      console.error("zuna page: handler keeps firing itself, stopped:", handler.name);
      return;
    }
    const seq = ++sequence;
    inFlight.set(index, seq);
    const inputs = handler.inputs.map(([id, prop]) => clone(elements.get(id).props[prop]));
    fetch("/_handler/" + encodeURIComponent(handler.name), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ page_id: pageId, inputs }),
    })
      .then((response) => response.json().catch(() => ({})).then((body) => {
        if (!response.ok || !Array.isArray(body.outputs)) {
          throw new Error(body.error || "status " + response.status);
        }
        applyOutputs(handler, seq, body.outputs);
      }))
      .catch((error) => console.warn("zuna page: handler failed:", handler.name, error.message))
      .finally(() => {
        inFlight.delete(index);
        schedule();
      });
  }

  // An older run that answers late never overwrites a newer run's result.
  function applyOutputs(handler, seq, outputs) {
    handler.outputs.forEach(([id, prop], i) => {
      const key = id + "\u0000" + prop;
      if ((lastApplied.get(key) || 0) > seq) return;
      lastApplied.set(key, seq);
      setProperty(id, prop, outputs[i]);
    });
  }

  function setIdle(idle) {
    const value = idle && loaded ? "1" : "0";
    if (document.body.dataset.zunaIdle !== value) document.body.dataset.zunaIdle = value;
    if (value === "1") runsThisBatch.clear();
  }

  // ---- start

  // plotly takes the keys the page does not give from its own "en"; registered under a name of
  // our own, so that an English page does not replace that "en" by a part of it.
  function useLocale(locale) {
    if (!locale || typeof locale.name !== "string") return;
    localeName = locale.name;
    if (typeof Plotly !== "object") return;
    const format = {};
    for (const key of ["months", "shortMonths", "decimal", "thousands"]) {
      if (locale[key] !== undefined) format[key] = locale[key];
    }
    Plotly.register({ moduleType: "locale", name: plotlyLocale(), dictionary: {}, format });
  }

  const plotlyLocale = () => "zuna-" + localeName;

  // The server sends the page with its HTML, usually drawn as it is after its first handlers;
  // without it the page is fetched.
  async function pageDescription() {
    const embedded = document.getElementById("zuna-page");
    if (embedded) return JSON.parse(embedded.textContent);
    const response = await fetch("/_page", { cache: "no-store" });
    if (!response.ok) throw new Error("status " + response.status);
    return response.json();
  }

  async function load() {
    setIdle(false);
    const root = document.getElementById("zuna-root") || document.body;
    let description;
    try {
      description = await pageDescription();
    } catch (error) {
      root.textContent = "The page could not be loaded: " + error.message;
      return;
    }
    if (description.title) document.title = description.title;
    pageId = typeof description.page_id === "string" ? description.page_id : "";
    useLocale(description.locale);
    handlers = (description.handlers || []).map((h) => ({ name: h.name, inputs: h.inputs || [], outputs: h.outputs || [] }));
    const created = [];
    renderChildren(root, description.layout, created);
    loaded = true;
    if (!description.settled) {
      handlers.forEach((handler, index) => {
        if (handler.inputs.every(([id]) => elements.has(id))) pending.add(index);
      });
    }
    schedule();
  }

  window.zunaPage = {
    props: (id) => (elements.has(id) ? clone(elements.get(id).props) : null),
    ids: () => [...elements.keys()],
  };

  // A page kept for the back button may come back and keep its state; any other page is gone.
  window.addEventListener("pagehide", (event) => {
    if (event.persisted || !pageId) return;
    fetch("/_page/close", {
      method: "POST", keepalive: true, headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ page_id: pageId }),
    }).catch(() => {});
  });

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", load);
  else load();
})();
