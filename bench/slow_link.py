"""A TCP relay on loopback that behaves like a link across the internet: half
a round trip of delay in each direction, a round trip before a connection is
open (the TCP handshake), and a bandwidth limit towards the client shared by
every connection, as one access line is. TLS passes through untouched, so its
handshake pays its round trips too."""
import asyncio
import socket
import threading


class SlowLink:
    def __init__(self, listen_port, target_port, rtt_ms=40.0, mbit=20.0):
        self.listen_port = listen_port
        self.target_port = target_port
        self.one_way = rtt_ms / 2000.0
        self.bytes_per_second = mbit * 1_000_000 / 8
        self.line_free = 0.0  # when the shared downlink has sent all it was given
        self.lock = threading.Lock()
        self.opened = []  # time.monotonic() of each connection a browser opened
        self.downstream_bytes = 0  # sent towards the browsers since forget()
        self.loop = asyncio.new_event_loop()
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        self.ready.wait(10)

    def _run(self):
        asyncio.set_event_loop(self.loop)
        sockets = []
        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            s = socket.socket(family, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            if family == socket.AF_INET6:
                s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
            s.bind((host, self.listen_port))
            sockets.append(s)
        self.servers = [self.loop.run_until_complete(
            asyncio.start_server(self._connection, sock=s)) for s in sockets]
        self.ready.set()
        self.loop.run_forever()

    def _due(self, size, downstream):
        now = self.loop.time()
        if not downstream:
            return now + self.one_way
        start = max(now, self.line_free)
        self.line_free = start + size / self.bytes_per_second
        with self.lock:
            self.downstream_bytes += size
        return self.line_free + self.one_way

    async def _pump(self, source, sink, downstream):
        """Reads as data comes and hands it on when the link would deliver it."""
        queue = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await queue.get()
                wait = due - self.loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if data is None:
                    if sink.can_write_eof():
                        sink.write_eof()
                    return
                sink.write(data)
                await sink.drain()

        delivering = asyncio.ensure_future(deliver())
        try:
            while True:
                # Small reads keep the pacing of the line fine-grained.
                data = await source.read(8192)
                queue.put_nowait((self._due(len(data), downstream), data or None))
                if not data:
                    break
            await delivering
        except (ConnectionError, OSError):
            delivering.cancel()

    async def _connection(self, client_reader, client_writer):
        with self.lock:
            self.opened.append(self.loop.time())
        try:
            await asyncio.sleep(2 * self.one_way)  # SYN, SYN-ACK
            server_reader, server_writer = await asyncio.open_connection(
                "127.0.0.1", self.target_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(self._pump(client_reader, server_writer, False),
                             self._pump(server_reader, client_writer, True),
                             return_exceptions=True)
        for writer in (client_writer, server_writer):
            writer.close()

    def forget(self):
        with self.lock:
            self.opened.clear()
            self.downstream_bytes = 0

    def busy_seconds(self):
        """How long the line was sending since forget()."""
        with self.lock:
            return self.downstream_bytes / self.bytes_per_second

    async def _shut(self):
        for server in self.servers:
            server.close()
        others = [t for t in asyncio.all_tasks() if t is not asyncio.current_task()]
        for task in others:
            task.cancel()
        await asyncio.gather(*others, return_exceptions=True)

    def stop(self):
        asyncio.run_coroutine_threadsafe(self._shut(), self.loop).result(10)
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(10)
