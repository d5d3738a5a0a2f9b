"""Reading a process and its descendants from /proc: the program's web and
network processes are its children, and what the user pays for is the sum."""
import collections
import os
import struct

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid_or_path):
    path = pid_or_path if str(pid_or_path).startswith("/") else f"/proc/{pid_or_path}"
    with open(f"{path}/stat", encoding="ascii", errors="replace") as f:
        text = f.read()
    # The command name may hold spaces and parentheses: split after the last ')'.
    name = text[text.index("(") + 1:text.rindex(")")]
    return name, text[text.rindex(")") + 2:].split()


def tree(root):
    """The root pid and every living descendant, found through each process's ppid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            _, fields = _stat_fields(entry)
        except (OSError, ValueError):
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, pending = [], [root]
    while pending:
        pid = pending.pop()
        found.append(pid)
        pending.extend(children.get(pid, []))
    return found


def name(pid):
    try:
        return _stat_fields(pid)[0]
    except OSError:
        return "?"


def cpu_seconds(pid):
    """utime + stime of the process itself, in seconds."""
    try:
        _, fields = _stat_fields(pid)
    except OSError:
        return 0.0
    return _tick_seconds(fields)


def _tick_seconds(fields):
    """utime + stime from the fields of a stat file after the name, in seconds."""
    # Fields after the name start at field 3; utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def _kilobytes(path, key):
    try:
        with open(path, encoding="ascii") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pss_kib(pid):
    return _kilobytes(f"/proc/{pid}/smaps_rollup", "Pss")


def private_kib(pid):
    """Pages no other process maps: unlike PSS, not lowered when other
    programs on the machine happen to map the same libraries."""
    path = f"/proc/{pid}/smaps_rollup"
    return _kilobytes(path, "Private_Clean") + _kilobytes(path, "Private_Dirty")


def _resident_frames(pid):
    """The page frame of every resident page the process maps, once per mapping."""
    frames, ranges, start, end = [], [], 0, 0
    with open(f"/proc/{pid}/smaps", encoding="ascii", errors="replace") as f:
        for line in f:
            head = line.split(" ", 1)[0]
            if "-" in head and not head.endswith(":"):
                start, end = (int(part, 16) for part in head.split("-"))
            elif line.startswith("Rss:") and int(line.split()[1]) > 0:
                ranges.append((start, end))
    page = os.sysconf("SC_PAGE_SIZE")
    with open(f"/proc/{pid}/pagemap", "rb", buffering=0) as pagemap:
        for start, end in ranges:
            # In slices: the engine reserves gigabytes of address space.
            for at in range(start, end, page * 65536):
                pagemap.seek(at // page * 8)
                try:
                    data = pagemap.read((min(end, at + page * 65536) - at) // page * 8)
                except OSError:
                    break
                for (entry,) in struct.iter_unpack("<Q", data):
                    frame = entry & ((1 << 55) - 1)
                    if entry >> 63 and frame:
                        frames.append(frame)
    return frames


def unique_kib(pids):
    """Resident memory that only these processes map: what the machine gets
    back when they exit. Unlike a sum of each process's private memory, it
    counts pages the processes share among themselves (the engine's library
    code run by the UI and the web process, say). Needs the page frame numbers
    and /proc/kpagecount, which only root may read; None otherwise."""
    in_tree = collections.Counter()
    try:
        for pid in pids:
            in_tree.update(_resident_frames(pid))
        if not in_tree:
            return None  # frame numbers hidden: not root
        unique = 0
        with open("/proc/kpagecount", "rb", buffering=0) as counts:
            for frame, mapped_here in in_tree.items():
                counts.seek(frame * 8)
                (mapped_anywhere,) = struct.unpack("<Q", counts.read(8))
                unique += mapped_anywhere <= mapped_here
    except OSError:
        return None
    return unique * os.sysconf("SC_PAGE_SIZE") // 1024


def rss_kib(pid):
    return _kilobytes(f"/proc/{pid}/status", "VmRSS")


def threads(pid):
    return _kilobytes(f"/proc/{pid}/status", "Threads")


def open_descriptors(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return 0


def thread_counters(pid):
    """{tid: (thread name, voluntary context switches, CPU seconds)} for every
    thread of the process. A voluntary switch is the thread going to sleep
    to wait for something: at idle, one per wake-up."""
    found = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            thread_name, fields = _stat_fields(base)
        except (OSError, ValueError):
            continue
        switches = _kilobytes(f"{base}/status", "voluntary_ctxt_switches")
        found[int(tid)] = (thread_name, switches, _thread_cpu_seconds(base, fields))
    return found


def _thread_cpu_seconds(base, fields):
    """Time on the CPU, in nanoseconds from schedstat where the kernel keeps it:
    at idle a wake-up costs microseconds, far below the 10 ms clock tick that
    utime and stime are counted in."""
    try:
        with open(f"{base}/schedstat", encoding="ascii") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        return _tick_seconds(fields)


# The engine's own minimal browser, which the benchmarks measure against.
REFERENCE_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
# Its window at this size gives its page our page area, 1360 x 860, under its
# toolbar.
REFERENCE_WINDOW = (1360, 898)


def size_reference_window(session, process):
    """Gives the reference browser's window, once it maps, our page area."""
    window = session.window_of(process, timeout=60)
    window.configure(width=REFERENCE_WINDOW[0], height=REFERENCE_WINDOW[1])
    session.display.sync()


def process_kind(pid, root):
    """"UI" for the browser's own process, "web" and "network" for the
    engine's, else the process's name."""
    if pid == root:
        return "UI"
    return {"WebKitWebProces": "web", "WebKitNetworkPr": "network"}.get(name(pid), name(pid))
