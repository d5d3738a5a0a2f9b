#!/usr/bin/python3
"""Where two processes' memory differs, mapping by mapping.

Reads two smaps files (or two directories that bench/startup_memory.py
--keep-smaps wrote, pairing the processes by kind: UI, web, network), sums
PSS and private memory by mapping name (a library's file, [heap], [stack],
anonymous mappings as "[anon]", the engine's own named regions as they are
named) and prints the names whose figures differ most, largest first.

    bench/smaps_diff.py OURS THEIRS [--top N] [--by pss|private]"""
import argparse
import collections
import os
import re

FIELDS = ("Pss", "Private_Clean", "Private_Dirty", "Rss")


def read(path):
    """{mapping name: {field: KiB}, summed over the mappings of that name}."""
    totals = collections.defaultdict(lambda: dict.fromkeys(FIELDS, 0))
    name = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            head = line.split(None, 1)[0]
            if re.fullmatch(r"[0-9a-f]+-[0-9a-f]+", head):
                parts = line.split(None, 5)
                name = parts[5].strip() if len(parts) > 5 and parts[5].strip() else "[anon]"
                # memfd and deleted files: one name whatever the instance.
                name = re.sub(r" \(deleted\)$", "", name)
                name = re.sub(r"^/memfd:([^ ]*).*", r"memfd:\1", name)
            elif name and head.rstrip(":") in FIELDS:
                totals[name][head.rstrip(":")] += int(line.split()[1])
    for values in totals.values():
        values["private"] = values["Private_Clean"] + values["Private_Dirty"]
    return totals


def pairs(ours, theirs):
    """(label, our file, their file) for two files, or for two directories by kind."""
    if not os.path.isdir(ours):
        return [("", ours, theirs)]

    def by_kind(directory):
        found = {}
        for entry in sorted(os.listdir(directory)):
            kind = entry.rsplit("-", 1)[0]
            if kind in ("UI", "web", "network"):
                found[kind] = os.path.join(directory, entry)
        return found
    a, b = by_kind(ours), by_kind(theirs)
    return [(kind, a[kind], b[kind]) for kind in ("UI", "web", "network")
            if kind in a and kind in b]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("ours")
    parser.add_argument("theirs")
    parser.add_argument("--top", type=int, default=12)
    parser.add_argument("--by", choices=("pss", "private"), default="private")
    options = parser.parse_args()
    key = "Pss" if options.by == "pss" else "private"
    for label, ours_path, theirs_path in pairs(options.ours, options.theirs):
        a, b = read(ours_path), read(theirs_path)
        total_a = sum(v[key] for v in a.values())
        total_b = sum(v[key] for v in b.values())
        print(f"{label or 'process'}: {options.by} {total_a / 1024:.1f} MiB against "
              f"{total_b / 1024:.1f} MiB, difference {(total_a - total_b) / 1024:+.1f} MiB")
        names = set(a) | set(b)
        zero = dict.fromkeys(FIELDS + ("private",), 0)
        rows = sorted(names, key=lambda n: -abs(a.get(n, zero)[key] - b.get(n, zero)[key]))
        print(f"  {'mapping':<60}{'ours':>9}{'theirs':>9}{'diff':>9}   (KiB, {options.by})")
        for name in rows[:options.top]:
            x, y = a.get(name, zero)[key], b.get(name, zero)[key]
            if x == y:
                break
            shown = name if len(name) <= 58 else "..." + name[-55:]
            print(f"  {shown:<60}{x:>9}{y:>9}{x - y:>+9}")


if __name__ == "__main__":
    main()
