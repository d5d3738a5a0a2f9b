"""Taking turns on the mock service's fixed port with the GUI tests."""
import contextlib
import errno
import fcntl
import time

import harness

PORT_LOCK = "/tmp/vidrana-mock-port.lock"


@contextlib.contextmanager
def port_lock():
    """Held while a script uses the port. flock(1) on the same file takes the
    same lock, so do not also wrap the script in it: it would wait on itself."""
    with open(PORT_LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


@contextlib.contextmanager
def open_session(wait=120, **options):
    """A harness session; while someone who does not take the lock holds the
    port, try again for up to `wait` seconds."""
    deadline = time.monotonic() + wait
    while True:
        session = harness.Session(**options)
        try:
            session.__enter__()
            break
        except OSError as error:
            if error.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                raise
            time.sleep(2)
    try:
        yield session
    finally:
        contextlib.ExitStack.close(session)  # Session.close closes a window
