#!/usr/bin/python3
"""A local HTTP or HTTPS server for the feed client tests.

Listens on an ephemeral port of 127.0.0.1, prints the port on the first line of
standard output, and serves one behaviour (--mode) until it is terminated.
Every accepted connection and every request is appended to the --log file as
one JSON line before the response is sent.
"""
import argparse
import json
import socket
import ssl
import sys
import threading
import time

log_lock = threading.Lock()
args = None
own_port = 0
DEFAULT_BODY = '{"success": true, "data": [{"id": 1}]}'
fetch_lock = threading.Lock()
fetches = 0  # requests for /notifications so far; redirect hops belong to the last


def repeated_text(unit, size):
    """`unit` repeated to `size` bytes of UTF-8, padded with x; tests rebuild it."""
    encoded = unit.encode("utf-8")
    return (unit * (size // len(encoded))) + "x" * (size % len(encoded))


def records_body():
    """An answer with --count records; with --text-bytes each title and body
    is that long, else short texts that name the record."""
    parts = []
    for i in range(1, args.count + 1):
        if args.text_bytes:
            title = repeated_text(f"Título {i} «ñ» ", args.text_bytes)
            body = repeated_text(f"Cuerpo {i} <b>&amp;</b> ", args.text_bytes)
        else:
            title, body = f"Aviso {i}", f"Texto {i}"
        parts.append(json.dumps({"id": i, "is_read": i % 2 == 0, "title": title, "body": body},
                                ensure_ascii=False))
    return ('{"success": true, "data": [' + ",".join(parts) + "]}").encode("utf-8")


def send_slowly(conn, data, interval, limit):
    """Sends `data` one byte per `interval` seconds, at most `limit` bytes."""
    for byte in data[:limit]:
        conn.sendall(bytes([byte]))
        time.sleep(interval)


def log(entry):
    with log_lock:
        with open(args.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def send_response(conn, status, body, content_type="application/json", extra=()):
    head = [f"HTTP/1.1 {status} X", f"Content-Type: {content_type}",
            f"Content-Length: {len(body)}"]
    head += list(extra)
    conn.sendall(("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body)


def wait_for_close(conn, conn_id, event):
    """Sends nothing more; logs `event` once the client closes the connection."""
    conn.settimeout(60)
    try:
        while conn.recv(4096):
            pass
        log({"conn": conn_id, "event": event})
    except (OSError, socket.timeout):
        pass


def tunnel(conn, conn_id, target):
    """A proxy that answers CONNECT to 127.0.0.1 by relaying bytes both ways."""
    host, _, port = target.rpartition(":")
    if args.status != 200 or host != "127.0.0.1":
        send_response(conn, args.status if args.status != 200 else 403, b"", "text/plain")
        return False
    upstream = socket.create_connection((host, int(port)), timeout=10)
    conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")

    def relay(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    threading.Thread(target=relay, args=(upstream, conn), daemon=True).start()
    relay(conn, upstream)
    return False


def respond(conn, conn_id, path, fetch):
    """Answers one request; returns False when the connection must end."""
    mode = args.first_mode if (args.first_mode and conn_id == 1) else args.mode
    body = args.body.encode("utf-8")
    if args.hostile_fetches and fetch > args.hostile_fetches:
        mode, body = "json", DEFAULT_BODY.encode("utf-8")
    if mode == "tunnel":
        return tunnel(conn, conn_id, path)
    if mode == "json":
        send_response(conn, args.status, body)
        return True
    if mode == "head-only":
        # A head that promises a body which never comes.
        conn.sendall(f"HTTP/1.1 {args.status} X\r\nContent-Type: text/plain\r\n"
                     "Content-Length: 100000\r\n\r\n".encode("latin-1"))
        wait_for_close(conn, conn_id, "closed_before_body")
        return False
    if mode == "redirects":
        hop = 0 if path == "/notifications" else int(path.rsplit("/", 1)[1])
        if hop < args.redirects:
            send_response(conn, 302, b"moved", "text/plain", [f"Location: /r/{hop + 1}"])
        else:
            send_response(conn, 200, body)
        return True
    if mode == "redirect-to":
        if path != "/notifications":
            send_response(conn, 200, body)
            return True
        send_response(conn, args.status if args.status != 200 else 302, b"", "text/plain",
                      [f"Location: {args.location.replace('{port}', str(own_port))}"])
        return True
    if mode == "html":
        if path == "/notifications":
            send_response(conn, 302, b"", "text/plain", ["Location: /welcome"])
        else:
            send_response(conn, 200, b"<!doctype html><title>Sign in</title><p>Hello</p>",
                          "text/html")
        return True
    if mode == "silent":
        wait_for_close(conn, conn_id, "closed_unanswered")
        return False
    if mode == "stall-body":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                     b"Content-Length: 1000\r\n\r\n{\"success\": true, ")
        wait_for_close(conn, conn_id, "closed_in_body")
        return False
    if mode == "endless":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[")
        chunk = b"0," * 32768
        sent = 0
        try:
            # Bounded: ten times the largest body a test allows.
            while sent < 400 * 1024 * 1024:
                conn.sendall(chunk)
                sent += len(chunk)
        except OSError:
            log({"conn": conn_id, "event": "closed_in_body", "sent": sent})
        return False
    if mode == "dribble-head":
        head = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                b"Content-Length: %d\r\n\r\n" % len(body))
        try:
            send_slowly(conn, head, args.interval, len(head))
            conn.sendall(body)
        except OSError:
            log({"conn": conn_id, "event": "closed_in_head"})
            return False
        return True
    if mode == "endless-slow":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[")
        try:
            send_slowly(conn, b"0," * 5000, args.interval, 10000)
        except OSError:
            log({"conn": conn_id, "event": "closed_in_body"})
        return False
    if mode in ("big-body", "tiny-elements"):
        # One valid JSON document of --size bytes, with its length announced:
        # one long string, or as many elements of `data` as fit.
        if mode == "big-body":
            opening, closing, unit = b'{"success": true, "data": [], "pad": "', b'"}', b"x"
        else:
            opening, closing, unit = b'{"success": true, "data": [0', b']}', b",0"
        pad = args.size - len(opening) - len(closing)
        pad -= pad % len(unit)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                     b"Content-Length: %d\r\n\r\n" % (len(opening) + pad + len(closing))
                     + opening)
        chunk = unit * (65536 // len(unit))
        try:
            while pad > 0:
                conn.sendall(chunk[:pad])
                pad -= min(pad, len(chunk))
            conn.sendall(closing)
        except OSError:
            log({"conn": conn_id, "event": "closed_in_body"})
            return False
        return True
    if mode == "redirect-loop":
        target = "/loop/b" if path == "/loop/a" else "/loop/a"
        send_response(conn, 302, b"", "text/plain", [f"Location: {target}"])
        return True
    if mode == "huge-headers":
        # Three header lines of a mebibyte each before a good answer.
        lines = [f"X-Padding-{n}: " + "a" * (1024 * 1024) for n in range(3)]
        try:
            send_response(conn, 200, body, extra=lines)
        except OSError:
            log({"conn": conn_id, "event": "closed_in_head"})
            return False
        return True
    if mode == "close-mid-body":
        # The whole document, but short of the announced length.
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                     b"Content-Length: %d\r\n\r\n" % (len(body) + 1000) + body)
        conn.shutdown(socket.SHUT_RDWR)
        return False
    if mode == "close-mid-chunks":
        # The whole document in one chunk, and no last chunk.
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                     b"Transfer-Encoding: chunked\r\n\r\n%x\r\n" % len(body) + body + b"\r\n")
        conn.shutdown(socket.SHUT_RDWR)
        return False
    if mode == "records":
        send_response(conn, 200, records_body())
        return True
    raise SystemExit(f"unknown mode {mode}")


def stall_handshake(raw, conn_id):
    """Takes the client's hello, answers with the start of a server hello
    record and sends nothing more."""
    raw.recv(65536)
    raw.sendall(b"\x16\x03\x03\x00\x7a\x02\x00\x00\x76\x03\x03")
    wait_for_close(raw, conn_id, "closed_in_handshake")


def serve(raw, conn_id, context):
    global fetches
    log({"conn": conn_id, "event": "accept"})
    conn = raw
    try:
        if context is not None and conn_id <= args.stall_tls_connections:
            stall_handshake(raw, conn_id)
            return
        # A TLS server also answers plain HTTP on its port, told apart by the
        # first byte of a TLS handshake.
        if context is not None and raw.recv(1, socket.MSG_PEEK) == b"\x16":
            try:
                conn = context.wrap_socket(raw, server_side=True)
            except (ssl.SSLError, OSError) as error:
                log({"conn": conn_id, "event": "tls_failed", "reason": str(error)})
                return
        reader = conn.makefile("rb")
        while True:
            request_line = reader.readline(65536)
            if not request_line:
                return
            headers = []
            while True:
                line = reader.readline(65536)
                if line in (b"\r\n", b"\n", b""):
                    break
                name, _, value = line.decode("latin-1").rstrip("\r\n").partition(":")
                headers.append([name, value.strip(" \t")])
            text = request_line.decode("latin-1").rstrip("\r\n")
            log({"conn": conn_id, "request_line": text, "headers": headers})
            parts = text.split(" ")
            target = parts[1] if len(parts) > 1 else "/"
            path = "/" + target.split("://", 1)[1].split("/", 1)[1] if "://" in target else target
            with fetch_lock:
                fetches += path == "/notifications"
                fetch = fetches
            if not respond(conn, conn_id, path, fetch):
                return
    except OSError:
        return
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    global args, own_port
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", default="json")
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--body", default=DEFAULT_BODY)
    parser.add_argument("--redirects", type=int, default=0)
    parser.add_argument("--location", default="")
    parser.add_argument("--first-mode", default="",
                        help="behaviour of the first connection only")
    parser.add_argument("--hostile-fetches", type=int, default=0,
                        help="only the first N fetches get --mode, later ones the json answer")
    parser.add_argument("--stall-tls-connections", type=int, default=0,
                        help="the first N connections of a TLS server stall in the handshake")
    parser.add_argument("--interval", type=float, default=1.0,
                        help="seconds between the bytes of the slow modes")
    parser.add_argument("--size", type=int, default=40 * 1000 * 1000, help="big-body length")
    parser.add_argument("--count", type=int, default=0, help="records of the records mode")
    parser.add_argument("--text-bytes", type=int, default=0,
                        help="length of each title and body of the records mode")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    own_port = listener.getsockname()[1]
    print(own_port, flush=True)

    conn_id = 0
    while True:
        raw, _ = listener.accept()
        conn_id += 1
        threading.Thread(target=serve, args=(raw, conn_id, context), daemon=True).start()


if __name__ == "__main__":
    main()
