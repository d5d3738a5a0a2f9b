"""A single-page application of the service's kind, served over HTTPS: an HTML
shell, a style sheet with a web font, a dozen script bundles (about 1.5 MB),
30 images, a JSON request once the page has loaded, and a beacon when the
answer is on screen. Caching as such a service sets it: the shell is
revalidated on every start, bundles and fonts are immutable, images are kept
for a week, the API is never stored.

The page reports, in milliseconds since the epoch by the page's own clock
(performance.timeOrigin + performance.now()), its first contentful paint, its
load event and its "ready" moment, with its page area."""
import hashlib
import http.server
import json
import os
import random
import ssl
import struct
import subprocess
import threading
import time
import zlib

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf"
BUNDLES = 12
BUNDLE_BYTES = 128 * 1024
IMAGES = 30


def _bundle(index):
    """Plain functions, as a bundler leaves them; a few run at start."""
    rng = random.Random(index)
    parts = [f"(function () {{\n\"use strict\";\nconst table{index} = ["]
    parts.append(",".join(str(rng.randrange(100000)) for _ in range(2000)))
    parts.append("];\n")
    size = sum(len(p) for p in parts)
    n = 0
    while size < BUNDLE_BYTES:
        k = rng.randrange(3, 97)
        body = (f"function f{index}_{n}(a, b) {{\n  let s = b | 0;\n"
                f"  for (let i = 0; i < a; i++) s += (i * {k}) % {k + 7} + table{index}[i % 2000];\n"
                f"  return {{value: s, label: \"pedido-{n}-\" + a, ok: s > {rng.randrange(1000)}}};\n}}\n")
        parts.append(body)
        size += len(body)
        n += 1
    parts.append(f"window.__bundles = (window.__bundles || 0) + 1;\n"
                 f"window.__work = (window.__work || 0) + f{index}_0(500, 1).value"
                 f" + f{index}_{n - 1}(500, 2).value;\n}})();\n")
    return "".join(parts).encode()


def _png(seed, width=200, height=140):
    """A photo-like image: smooth colour with some grain, about 31 KB."""
    rng = random.Random(seed)
    base = [rng.randrange(256) for _ in range(3)]
    grain = [[rng.randrange(12) for _ in range(width // 4 + 1)] for _ in range(height // 4 + 1)]
    rows = []
    for y in range(height):
        raw = [(base[c] + x * (c + 1) // 3 + y // (c + 1) + grain[y // 4][x // 4] +
                rng.randrange(2)) & 0xFF for x in range(width) for c in range(3)]
        # PNG's "Sub" filter: each byte as the difference to the pixel before.
        rows.append(bytes([1] + [(raw[i] - (raw[i - 3] if i >= 3 else 0)) & 0xFF
                                 for i in range(len(raw))]))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


# Bundles, style sheet and font carry their content's hash in their names.
IMMUTABLE = "public, max-age=31536000, immutable"


class Site:
    """The files of the application, made once."""

    def __init__(self):
        self.files = {}  # path -> (content type, cache control, body)
        bundles = [self._add(f"chunk-{i:02d}", _bundle(i), "js", "text/javascript", IMMUTABLE)
                   for i in range(BUNDLES)]
        with open(FONT, "rb") as f:
            font_path = self._add("titulos", f.read(), "ttf", "font/ttf", IMMUTABLE)
        rules = [f"@font-face {{ font-family: Titulos; src: url({font_path}); "
                 "font-display: swap; }",
                 "body { font-family: sans-serif; margin: 0; background: #f4f5f7; }",
                 "header { background: #1d3557; color: white; padding: 12px 24px;"
                 " font-family: Titulos, sans-serif; }",
                 "#galeria { display: grid; grid-template-columns: repeat(6, 1fr); gap: 8px;"
                 " padding: 16px; }",
                 "#galeria img { width: 100%; height: auto; border-radius: 4px; }",
                 "#pedidos article { background: white; margin: 4px 16px; padding: 8px; }"]
        for i in range(600):
            rules.append(f".c{i} .item-{i % 37} > span:not(.x{i}) {{ margin: {i % 9}px;"
                         f" color: #{(i * 2654435761) & 0xFFFFFF:06x}; }}")
        css_path = self._add("app", "\n".join(rules).encode(), "css", "text/css", IMMUTABLE)
        images = [self._add(f"foto-{i:02d}", _png(i), "png", "image/png", "public, max-age=604800")
                  for i in range(IMAGES)]
        scripts = "\n".join(f'<script defer src="{p}"></script>' for p in bundles)
        self.shell = f"""<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Vidrana</title>
<link rel="stylesheet" href="{css_path}">
{scripts}
</head><body><header><h1>Vidrana · Pedidos</h1></header>
<p id="estado">Cargando…</p><div id="galeria"></div><section id="pedidos"></section>
<script>
const moments = {{}};
const clock = () => performance.timeOrigin + performance.now();
try {{
  new PerformanceObserver((list) => {{
    for (const entry of list.getEntries()) {{
      if (entry.name === "first-contentful-paint") moments.paint = performance.timeOrigin + entry.startTime;
    }}
  }}).observe({{type: "paint", buffered: true}});
}} catch (e) {{}}
document.addEventListener("DOMContentLoaded", () => {{
  const gallery = document.getElementById("galeria");
  for (const src of {json.dumps(images)}) {{
    const image = document.createElement("img");
    image.src = src;
    gallery.appendChild(image);
  }}
}});
addEventListener("load", async () => {{
  moments.load = clock();
  const answer = await (await fetch("/api/pedidos")).json();
  const list = document.getElementById("pedidos");
  for (const item of answer.pedidos) {{
    const article = document.createElement("article");
    article.textContent = item.cliente + " · " + item.unidades + " unidades";
    list.appendChild(article);
  }}
  document.getElementById("estado").textContent = answer.pedidos.length + " pedidos";
  requestAnimationFrame(() => setTimeout(() => {{
    moments.ready = clock();
    fetch("/report", {{method: "POST", body: JSON.stringify(Object.assign(moments, {{
      bundles: window.__bundles, width: innerWidth, height: innerHeight}}))}});
  }}, 0));
}});
</script></body></html>""".encode()
        self.etag = '"' + hashlib.sha256(self.shell).hexdigest()[:16] + '"'
        self.api = json.dumps({"pedidos": [
            {"cliente": f"Cliente {i}", "unidades": i * 3 % 17 + 1,
             "referencia": f"P-{i:05d}", "notas": "Ventana abatible " * 4}
            for i in range(200)]}).encode()
        self.total_bytes = len(self.shell) + sum(len(f[2]) for f in self.files.values())


    def _add(self, stem, body, extension, kind, cache):
        """Serves `body` under a name with its content's hash; the path."""
        path = f"/assets/{stem}.{hashlib.sha256(body).hexdigest()[:10]}.{extension}"
        self.files[path] = (kind, cache, body)
        return path

class SiteServer:
    """HTTPS on 127.0.0.1 (an ephemeral port) serving the site; records every
    request with its arrival time (time.monotonic()) and the bytes sent."""

    def __init__(self, site, certificate, key):
        self.site = site
        self.requests = []
        self.reports = []
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                server.answer(self)

            do_POST = do_HEAD = do_GET

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def answer(self, handler):
        arrived = time.monotonic()
        length = int(handler.headers.get("Content-Length") or 0)
        body = handler.rfile.read(length) if length else b""
        path = handler.path.split("?", 1)[0]
        headers = []
        if path == "/report" and handler.command == "POST":
            with self.lock:
                self.reports.append(json.loads(body or b"null"))
            status, reply = 204, b""
        elif path == "/":
            headers = [("Content-Type", "text/html; charset=utf-8"),
                       ("Cache-Control", "no-cache"), ("ETag", self.site.etag)]
            if "sesion=" not in (handler.headers.get("Cookie") or ""):
                headers.append(("Set-Cookie", "sesion=0123456789abcdef; Path=/; Max-Age=864000;"
                                              " Secure; HttpOnly; SameSite=Lax"))
            if handler.headers.get("If-None-Match") == self.site.etag:
                status, reply = 304, b""
            else:
                status, reply = 200, self.site.shell
        elif path == "/api/pedidos":
            headers = [("Content-Type", "application/json"), ("Cache-Control", "no-store")]
            status, reply = 200, self.site.api
        elif path == "/notifications":
            headers = [("Content-Type", "application/json"), ("Cache-Control", "no-store")]
            status, reply = 200, json.dumps({"success": True, "data": []}).encode()
        elif path in self.site.files:
            kind, cache, reply = self.site.files[path]
            headers = [("Content-Type", kind), ("Cache-Control", cache)]
            status = 200
        else:
            headers = [("Content-Type", "text/plain")]
            status, reply = 404, b"no existe"
        with self.lock:
            self.requests.append({"path": path, "status": status, "time": arrived,
                                  "bytes": len(reply)})
        handler.send_response(status)
        for name, value in headers:
            handler.send_header(name, value)
        handler.send_header("Content-Length", str(len(reply)))
        handler.end_headers()
        if handler.command != "HEAD" and reply:
            handler.wfile.write(reply)

    def forget(self):
        with self.lock:
            self.requests.clear()
            self.reports.clear()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def make_certificates(directory):
    """A throw-away authority and a certificate for localhost from it."""
    os.makedirs(directory, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "..", "tests", "support", "make_test_ca.sh")
    subprocess.run(["sh", script, directory, "localhost"], check=True)
    return (os.path.join(directory, "ca.pem"), os.path.join(directory, "server.pem"),
            os.path.join(directory, "server.key"))
