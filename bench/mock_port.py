"""Taking turns on the mock service's port, on the origin that the program
under test was built against, with the other benchmarks and `make demo` (the
GUI tests serve free ports of their own and hand the program that origin)."""
import contextlib
import errno
import fcntl
import os
import re
import time
from urllib.parse import urlsplit

import harness


def origin_of_build(program):
    """The test origin that the build holding `program` was configured with:
    VIDRANA_TEST_ORIGIN in the CMakeCache.txt beside it (the test build lies
    at the top of its build directory), else the harness's default."""
    cache = os.path.join(os.path.dirname(os.path.abspath(program)), "CMakeCache.txt")
    try:
        with open(cache, encoding="utf-8") as f:
            for line in f:
                found = re.match(r"VIDRANA_TEST_ORIGIN:STRING=(\S+)$", line.strip())
                if found:
                    return found.group(1)
    except OSError:
        pass
    return harness.ORIGIN


def use_origin(origin):
    """Points the mock service, the programs a session starts (a current test
    build through the harness's ORIGIN_VARIABLE; an older one has it built in)
    and the reference browser at this origin."""
    harness.ORIGIN = origin
    os.environ["VIDRANA_TEST_ORIGIN"] = origin


def lock_path(origin=None):
    port = urlsplit(origin or harness.ORIGIN).port
    return f"/tmp/vidrana-mock-port-{port}.lock"


@contextlib.contextmanager
def port_lock():
    """Held while a script uses the port of the current origin. flock(1) on the
    same file takes the same lock, so do not also wrap the script in it: it
    would wait on itself."""
    with open(lock_path(), "a") as lock:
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
