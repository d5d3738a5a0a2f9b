#!/usr/bin/python3
"""`make demo`: the test-origin build of the program against the project's own
loopback service, with a small page that signs in and a feed that brings new
unread notices on every request, so that notifications arrive without the
hosted service. Everything started here stops when the window closes.

Usage: demo.py PROGRAM ORIGIN   (ORIGIN: an http origin on loopback, which the
program is handed at run time; `make demo` gives the build's test origin)"""
import ipaddress
import json
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from http.cookies import SimpleCookie
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import harness  # noqa: E402

PAGE = """<!doctype html><html lang="es"><head><meta charset="utf-8">
<title>Vidrana — demostración</title>
<style>
body { font: 16px/1.5 sans-serif; margin: 3em auto; max-width: 40em; color: #1d2a33; }
h1 { font-size: 1.6em; } #estado { padding: .8em 1em; background: #eef4f8; border-radius: 6px; }
</style></head><body>
<h1>Vidrana — demostración local</h1>
<p id="estado">Iniciando sesión…</p>
<p>Este servicio de prueba corre en su equipo. Cada consulta de avisos del programa trae avisos
nuevos sin leer: los primeros se muestran como notificaciones de escritorio en la segunda
consulta, hacia el minuto y medio.</p>
<p>Cierre la ventana para terminar la demostración.</p>
<script>
fetch("/iniciar-sesion", {method: "POST"}).then(r => r.json()).then(d => {
  document.getElementById("estado").textContent =
    "Sesión iniciada como " + d.usuario + ". Los avisos nuevos llegarán como notificaciones.";
});
</script></body></html>"""

NOTICES = [
    ("Presupuesto aceptado", "Carpintería Ruiz aceptó el presupuesto P-{n}."),
    ("Pedido listo", "El pedido {n} de ventanas de aluminio está listo para instalar."),
    ("Pago recibido", "Se registró el pago de la factura F-{n}."),
    ("Medición programada", "Nueva medición de puertas para la obra {n}, el jueves a las 9:00."),
]
NEW_PER_REQUEST = 2
KEPT = 30


def say(text):
    print(f"demo: {text}", flush=True)


class DemoService:
    """Sign-in and feed routes on top of the tests' mock service."""

    def __init__(self, origin):
        self.tokens = set()
        self.records = []
        self.lock = threading.Lock()
        self.service = harness.MockService(origin)
        self.service.page = PAGE
        self.service.routes["/iniciar-sesion"] = self.sign_in
        self.service.routes["/notifications"] = self.feed
        for _ in range(3):
            self.add_record()
        self.records[0]["is_read"] = True

    def add_record(self):
        number = len(self.records) + 1
        title, body = NOTICES[(number - 1) % len(NOTICES)]
        self.records.append({"id": number, "is_read": False, "title": title,
                             "body": body.format(n=1000 + number)})
        del self.records[:-KEPT]

    def sign_in(self, request):
        token = secrets.token_urlsafe(24)
        with self.lock:
            self.tokens.add(token)
        say("la página ha iniciado sesión")
        return 200, [("Content-Type", "application/json"),
                     ("Set-Cookie", f"sesion={token}; Path=/; HttpOnly; SameSite=Lax")], \
            json.dumps({"usuario": "demo"}).encode()

    def signed_in(self, request):
        cookie = SimpleCookie()
        for name, value in request["headers"]:
            if name.lower() == "cookie":
                cookie.load(value)
        morsel = cookie.get("sesion")
        with self.lock:
            return morsel is not None and morsel.value in self.tokens

    def feed(self, request):
        if not self.signed_in(request):
            return 401, [("Content-Type", "application/json")], b'{"success": false}'
        with self.lock:
            for _ in range(NEW_PER_REQUEST):
                self.add_record()
            body = json.dumps({"success": True, "data": list(reversed(self.records))})
            unread = sum(1 for r in self.records if not r["is_read"])
        say(f"consulta de avisos: {NEW_PER_REQUEST} nuevos, {unread} sin leer")
        return 200, [("Content-Type", "application/json")], body.encode()

    def stop(self):
        self.service.stop()


def loopback_origin(origin):
    parts = urlsplit(origin)
    try:
        loopback = parts.hostname == "localhost" or ipaddress.ip_address(parts.hostname).is_loopback
    except ValueError:
        loopback = False
    return parts.scheme == "http" and loopback and parts.port is not None


def interrupt(signum, frame):
    raise KeyboardInterrupt


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.rsplit("\n\n", 1)[1])
    program, origin = sys.argv[1:]
    if not loopback_origin(origin):
        sys.exit(f"demo: el origen de prueba {origin} no es http en la propia máquina")

    # SIGTERM ends the demo like Ctrl+C does: through the clean-up below.
    signal.signal(signal.SIGTERM, interrupt)
    # The browser data of the demo stays apart from the user's own.
    data_home = tempfile.mkdtemp(prefix="vidrana-demo-")
    service = process = None
    try:
        service = DemoService(origin)
        say(f"servicio local en {origin}; cierre la ventana para terminar")
        env = dict(os.environ, XDG_DATA_HOME=data_home, **{harness.ORIGIN_VARIABLE: origin})
        process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
        status = process.wait()
        say("ventana cerrada; servicio local detenido")
        return status if status >= 0 else 128 - status
    except KeyboardInterrupt:
        return 130
    finally:
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if service is not None:
            service.stop()
        shutil.rmtree(data_home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
