"""A heavy single-page application for the memory benchmark: a large DOM,
many images, data fetched per view, and an hour of in-app navigation (one
view every 10 s) compressed into a loop of at most one view every 120 ms. When the loop has run, the page
POSTs {"loop_done": ...} to /report; memory is read after that.

Everything is served by the mock service: the page at "/" and at every
"/app/..." path (so a reload lands on the page again), images at
"/img/<n>.png" and view data at "/api/<view>"."""
import json
import re
import struct
import zlib

NAVIGATIONS = 360  # one every 10 s for an hour
IMAGES = 400  # distinct images across the catalogue
IMAGE_SIZE = 128

PAGE_TEMPLATE = """<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Vidrana</title>
<style>
body { font-family: sans-serif; margin: 0; }
header { background: #1d3557; color: white; padding: 8px 24px; display: flex; gap: 16px; }
header a { color: white; }
#app { padding: 16px; }
.grid { display: grid; grid-template-columns: repeat(6, 1fr); gap: 12px; }
.card { border: 1px solid #ccc; border-radius: 6px; padding: 8px; }
.card img { width: 128px; height: 128px; display: block; }
table { border-collapse: collapse; width: 100%; }
td, th { border-bottom: 1px solid #ddd; padding: 2px 6px; font-size: 13px; }
form { display: grid; grid-template-columns: repeat(4, 1fr); gap: 8px; }
svg { border: 1px solid #999; margin: 2px; }
</style></head>
<body><header><strong>Vidrana</strong><nav id="nav"></nav></header><main id="app"></main>
<script>
"use strict";
const NAVIGATIONS = @NAVIGATIONS@, IMAGES = @IMAGES@, PACE_MS = @PACE_MS@;
const VIEWS = ["catalogo", "pedidos", "cliente", "presupuesto", "factura"];
const app = document.getElementById("app");
const nav = document.getElementById("nav");
for (const view of VIEWS) {
  const link = document.createElement("a");
  link.href = "/app/" + view;
  link.textContent = view;
  nav.appendChild(link);
  nav.appendChild(document.createTextNode(" "));
}
const store = new Map();  // the app keeps the last answer of each view, as apps do

function report(data) {
  return fetch("/report", {method: "POST", body: JSON.stringify(data)});
}

function el(tag, attrs, children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs || {})) node.setAttribute(key, value);
  for (const child of children || []) {
    node.appendChild(typeof child === "string" ? document.createTextNode(child) : child);
  }
  return node;
}

function frame(width, height, panes) {
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("width", 120);
  svg.setAttribute("height", 160);
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  for (let i = 0; i < panes; i++) {
    const rect = document.createElementNS(ns, "rect");
    rect.setAttribute("x", 5 + i * (width - 10) / panes);
    rect.setAttribute("y", 5);
    rect.setAttribute("width", (width - 10) / panes - 4);
    rect.setAttribute("height", height - 10);
    rect.setAttribute("fill", "#a8dadc");
    rect.setAttribute("stroke", "#1d3557");
    svg.appendChild(rect);
  }
  return svg;
}

function render(view, n, data) {
  const images = [];
  let content;
  if (view === "catalogo") {
    content = el("div", {class: "grid"}, data.items.map((item, i) => {
      const img = el("img", {src: `/img/${(n * 48 + i) % IMAGES}.png`, alt: item.name});
      images.push(img);
      return el("div", {class: "card"}, [img, el("p", {}, [item.name]), el("p", {}, [item.price])]);
    }));
  } else if (view === "pedidos" || view === "factura") {
    content = el("table", {}, [el("tr", {}, ["Pedido", "Cliente", "Modelo", "Medidas",
                                              "Unidades", "Importe"].map(h => el("th", {}, [h])))]
      .concat(data.items.map(row => el("tr", {}, row.map(cell => el("td", {}, [String(cell)]))))));
  } else if (view === "cliente") {
    const fields = data.items.map(item => el("label", {}, [item.name, el("input", {value: item.value})]));
    const photos = [];
    for (let i = 0; i < 12; i++) {
      const img = el("img", {src: `/img/${(n * 12 + i) % IMAGES}.png`, width: 128, height: 128});
      images.push(img);
      photos.push(img);
    }
    content = el("div", {}, [el("form", {}, fields), el("div", {}, photos)]);
  } else {
    content = el("div", {}, data.items.map(item =>
      el("div", {class: "card"}, [frame(item.width, item.height, item.panes),
                                  el("span", {}, [item.name])])));
  }
  app.replaceChildren(el("h1", {}, [view + " " + n]), content);
  return images;
}

let stalls = 0;
// A step that has not settled in 10 s is counted and left behind, so that one
// lost answer cannot hold the loop for ever.
function within(promise) {
  let timer;
  const late = new Promise(resolve => {
    timer = setTimeout(() => { stalls++; resolve(null); }, 10000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function navigate(n) {
  const view = VIEWS[n % VIEWS.length];
  history.pushState({n}, "", `/app/${view}/${n}`);
  const data = await within(fetch(`/api/${view}?n=${n}`).then(answer => answer.json()));
  if (!data) return;
  store.set(view, data);
  const images = render(view, n, data);
  await within(Promise.all(images.map(img => img.decode().catch(() => null))));
  await within(new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0))));
}

addEventListener("load", async () => {
  await report({loaded: performance.now(), width: innerWidth, height: innerHeight});
  const started = performance.now();
  for (let n = 0; n < NAVIGATIONS; n++) {
    // The engine refuses more than 100 history entries in 10 s: keep below.
    const due = started + n * PACE_MS - performance.now();
    if (due > 0) await new Promise(resolve => setTimeout(resolve, due));
    await navigate(n);
    if (n % 60 === 59) report({navigated: n + 1, stalls});
  }
  await report({loop_done: performance.now() - started, navigations: NAVIGATIONS, stalls,
                nodes: document.getElementsByTagName("*").length});
});
addEventListener("resize", () => report({width: innerWidth, height: innerHeight}));
@TICKER@</script></body></html>"""

# A clock in the header, as applications keep one: a timer every second.
TICKER = """const clock = document.createElement("time");
document.querySelector("header").appendChild(clock);
setInterval(() => { clock.textContent = new Date().toLocaleTimeString("es-ES"); }, 1000);
"""


def page(navigations=NAVIGATIONS, pace_ms=120, ticker=False):
    """The page with its loop of `navigations` views, one at most every
    `pace_ms`, and a ticking clock if asked."""
    return (PAGE_TEMPLATE.replace("@NAVIGATIONS@", str(navigations))
            .replace("@IMAGES@", str(IMAGES)).replace("@PACE_MS@", str(pace_ms))
            .replace("@TICKER@", TICKER if ticker else ""))


PAGE = page()

_images = {}


def _png(n):
    """A distinct IMAGE_SIZE square PNG per number: a gradient in its own colours."""
    if n not in _images:
        r, g, b = (n * 37) % 256, (n * 91) % 256, (n * 53) % 256
        rows = []
        for y in range(IMAGE_SIZE):
            row = bytearray([0])
            for x in range(IMAGE_SIZE):
                row += bytes(((r + x) % 256, (g + y) % 256, (b + x + y) % 256))
            rows.append(bytes(row))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", IMAGE_SIZE, IMAGE_SIZE, 8, 2, 0, 0, 0)
        _images[n] = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
    return _images[n]


def _view_data(view, n):
    if view == "catalogo":
        items = [{"name": f"Ventana {n}-{i}", "price": f"{100 + (n * i) % 900} EUR"}
                 for i in range(48)]
    elif view in ("pedidos", "factura"):
        rows = 400 if view == "pedidos" else 200
        items = [[f"P-{n}-{i}", f"Cliente {i % 97}", f"Modelo {i % 13}",
                  f"{60 + i % 90} x {90 + i % 120}", i % 7 + 1, f"{(i * 37) % 2000}.00"]
                 for i in range(rows)]
    elif view == "cliente":
        items = [{"name": f"Campo {i}", "value": f"valor {n} {i}"} for i in range(60)]
    else:
        items = [{"name": f"Hueco {i}", "width": 60 + i % 80, "height": 100 + i % 120,
                  "panes": 1 + i % 4} for i in range(40)]
    return {"view": view, "n": n, "items": items}


def _json(body):
    return 200, [("Content-Type", "application/json")], json.dumps(body).encode()


def install(service, content=PAGE):
    """Serves the page (`content`, one made by page()), its images and its
    data on the mock service."""
    service.page = content

    def route(request):
        path = request["path"].split("?", 1)[0]
        image = re.fullmatch(r"/img/(\d+)\.png", path)
        if image and int(image.group(1)) < IMAGES:
            return 200, [("Content-Type", "image/png"),
                         ("Cache-Control", "max-age=86400")], _png(int(image.group(1)))
        if path.startswith("/api/"):
            query = request["path"].split("?n=", 1)
            n = int(query[1]) if len(query) == 2 and query[1].isdigit() else 0
            return _json(_view_data(path[len("/api/"):], n))
        return 200, [("Content-Type", "text/html; charset=utf-8")], content.encode()

    service.fallback = route
