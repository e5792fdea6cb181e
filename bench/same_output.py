#!/usr/bin/env python3
"""Runs two builds of the program over the same boards and compares all they leave.

    same_output.py OLD NEW WORK

For every board and every command line, each build runs on a fresh copy of
the board's home. Compared: every file under the home afterwards (bytes,
and for links their targets), standard output, standard error and the exit
status, with dates, times and the scratch paths masked; then the counts of
the file-system calls under `strace -f` (the median of 3 runs each), where
the new build may make fewer calls than the old, never more. Prints one
line per case and a summary; the exit status is 1 when anything differs.

The boards (made under WORK): the sample board; the benchmark's quarter
boards (full, restore); the sample board with an area's directory gone, a
drive out and a list linked to another file inside the board; and, as root,
the sample board on a tmpfs too small for what the run writes.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

COMMANDS = [
    ["/A"],
    ["/D"],
    ["/S"],
    ["/D", "/Q"],
    [],
    ["--dry-run", "/A"],
    ["--diff", "/A"],
]

TRACED = ("open,openat,openat2,read,write,stat,fstat,lstat,newfstatat,statx,getdents64,"
          "rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync,fchown,fchownat,"
          "fchmod,fchmodat,flock")

# MM-DD-YY and the like, HH:MM[:SS]: a run's own clock reading.
DATE = re.compile(rb"\b\d{1,2}[-/.]\d{1,2}[-/.]\d{2,4}\b")
TIME = re.compile(rb"\b\d{1,2}:\d{2}(:\d{2})?\b")


def masked(data, scratch):
    data = data.replace(scratch.encode(), b"<SCRATCH>")
    data = DATE.sub(b"<DATE>", data)
    return TIME.sub(b"<TIME>", data)


def sample_board(work):
    """The sample board as examples/run-sample.sh prepares it."""
    dest = os.path.join(work, "sample")
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    shutil.copytree(os.path.join(ROOT, "examples", "board"), os.path.join(dest, "home"), symlinks=True)
    return dest


def prepare_sample(home, forums_tool):
    subprocess.run([forums_tool, "make", os.path.join(home, "forums.txt"),
                    os.path.join(home, "c", "BBS", "FORUMS.DAT")], check=True,
                   stdout=subprocess.DEVNULL)
    recent = subprocess.run(["date", "-d", "3 days ago", "+%m-%d-%y"], check=True,
                            capture_output=True).stdout.strip()
    for folder in ("LISTS", "AREAS"):
        base = os.path.join(home, "c", "BBS", folder)
        for name in os.listdir(base):
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                text = f.read()
            text = text.replace(b"@RECENT@", recent)
            lines = text.split(b"\n")
            if lines and lines[-1] == b"":
                lines.pop()
            with open(path, "wb") as f:
                f.write(b"".join(line + b"\r\n" for line in lines))


def outage_board(home):
    """An area's directory gone, a drive out, a list linked inside the board."""
    shutil.rmtree(os.path.join(home, "c", "BBS", "FILES", "ADVENT"))
    with open(os.path.join(home, "ORDELINE.CFG"), "ab") as f:
        f.write(b"Drive E = cdrom-not-mounted\r\n")
    lists = os.path.join(home, "c", "BBS", "LISTS")
    names = sorted(n for n in os.listdir(lists) if n.endswith(".LST"))
    if names:
        target = os.path.join(home, "c", "BBS", "KEPT-" + names[0])
        os.rename(os.path.join(lists, names[0]), target)
        os.symlink(os.path.relpath(target, lists), os.path.join(lists, names[0]))


def snapshot(home, scratch):
    files = {}
    for dirpath, dirnames, filenames in os.walk(home):
        for name in dirnames + filenames:
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, home)
            if os.path.islink(path):
                files[rel] = b"-> " + masked(os.readlink(path).encode(), scratch)
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    files[rel] = masked(f.read(), scratch)
    return files


def run_once(program, home, forum_file, args, scratch, strace=None):
    command = [program, forum_file] + args
    if strace:
        command = ["strace", "-f", "-c", "-U", "name,calls", "-e", "trace=" + TRACED, "-o", strace] + command
    done = subprocess.run(command, cwd=home, capture_output=True, env=dict(os.environ, LC_ALL="C"))
    return (done.returncode, masked(done.stdout, scratch), masked(done.stderr, scratch))


def call_counts(path):
    counts = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2 and fields[1].isdigit():
                counts[fields[0]] = int(fields[1])
    if not counts:
        raise RuntimeError("strace counted no calls: " + path)
    return counts


class Case:
    def __init__(self, name, source, forum_file, mount=None):
        self.name, self.source, self.forum_file = name, source, forum_file
        self.mount = mount


def fresh_home(case, scratch):
    home = os.path.join(scratch, "home")
    if os.path.lexists(home):
        if case.mount:
            for entry in os.listdir(home):
                path = os.path.join(home, entry)
                shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        else:
            shutil.rmtree(home)
    if case.mount:
        shutil.copytree(case.source, home, symlinks=True, dirs_exist_ok=True)
        # Leave the run a few pages: what it writes does not fit.
        filler = os.path.join(home, "FILLER")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        try:
            while os.write(fd, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        size = os.path.getsize(filler)
        os.truncate(filler, max(0, size - 2 * 4096))
    else:
        shutil.copytree(case.source, home, symlinks=True)
    return home


def compare_case(case, args, old, new, scratch, traces):
    results = {}
    for label, program in (("old", old), ("new", new)):
        home = fresh_home(case, scratch)
        status, out, err = run_once(program, home, case.forum_file, args, scratch)
        results[label] = (status, out, err, snapshot(home, scratch))
    differences = []
    o, n = results["old"], results["new"]
    if o[0] != n[0]:
        differences.append(f"exit status {o[0]} against {n[0]}")
    if o[1] != n[1]:
        differences.append("standard output")
    if o[2] != n[2]:
        differences.append("standard error")
    for rel in sorted(set(o[3]) | set(n[3])):
        if o[3].get(rel) != n[3].get(rel):
            differences.append("file " + rel)
    calls = {}
    for label, program in (("old", old), ("new", new)):
        runs = []
        for i in range(3):
            home = fresh_home(case, scratch)
            trace = os.path.join(traces, f"strace.{label}.{i}")
            run_once(program, home, case.forum_file, args, scratch, strace=trace)
            runs.append(call_counts(trace))
        names = set().union(*runs)
        calls[label] = {name: statistics.median(r.get(name, 0) for r in runs) for name in names}
    more = []
    for name in sorted(set(calls["old"]) | set(calls["new"])):
        before, after = calls["old"].get(name, 0), calls["new"].get(name, 0)
        if after > before:
            more.append(f"{name} {before:g} -> {after:g}")
    if more:
        differences.append("more system calls: " + ", ".join(more))
    fewer = [f"{name} {calls['old'][name]:g} -> {calls['new'].get(name, 0):g}"
             for name in sorted(calls["old"]) if calls["new"].get(name, 0) < calls["old"][name]]
    return differences, fewer


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    old, new, work = (os.path.abspath(a) for a in sys.argv[1:])
    forums_tool = os.path.join(os.path.dirname(new), "ordeline-forums")
    os.makedirs(work, exist_ok=True)

    cases = []
    sample = sample_board(work)
    prepare_sample(os.path.join(sample, "home"), forums_tool)
    cases.append(Case("sample", os.path.join(sample, "home"), "C:\\BBS\\FORUMS.DAT"))

    outage = os.path.join(work, "outage")
    if os.path.isdir(outage):
        shutil.rmtree(outage)
    shutil.copytree(os.path.join(sample, "home"), outage, symlinks=True)
    outage_board(outage)
    cases.append(Case("outage", outage, "C:\\BBS\\FORUMS.DAT"))

    for shape in ("full", "restore"):
        dest = os.path.join(work, shape + "-0.25")
        if not os.path.isfile(os.path.join(dest, "generated")):
            if os.path.isdir(dest):
                shutil.rmtree(dest)
            subprocess.run([sys.executable, os.path.join(HERE, "make_board.py"), "0.25", dest,
                            "--shape", shape], check=True, stdout=subprocess.DEVNULL)
            open(os.path.join(dest, "generated"), "w").close()
        cases.append(Case(shape + "-0.25", os.path.join(dest, "board"), "FORUMS.DAT"))

    mounted = None
    if os.geteuid() == 0:
        mounted = tempfile.mkdtemp(prefix="ordeline-full-", dir=work)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mounted]).returncode == 0:
            cases.append(Case("full-disk", os.path.join(sample, "home"), "C:\\BBS\\FORUMS.DAT", mount=mounted))
        else:
            print("same_output: no tmpfs could be mounted: the full disk is not compared")
            os.rmdir(mounted)
            mounted = None
    else:
        print("same_output: not root: the full disk is not compared")

    failed = 0
    traces = tempfile.mkdtemp(prefix="ordeline-traces-", dir=work)
    try:
        for case in cases:
            for args in COMMANDS:
                scratch = case.mount or tempfile.mkdtemp(prefix="ordeline-same-", dir=work)
                differences, fewer = compare_case(case, args, old, new, scratch, traces)
                label = f"{case.name} {' '.join(args) or '(no switch)'}"
                if differences:
                    failed += 1
                    print(f"DIFFERS  {label}: " + "; ".join(differences))
                else:
                    print(f"same     {label}" + (f" (fewer calls: {', '.join(fewer)})" if fewer else ""))
                if not case.mount:
                    shutil.rmtree(scratch)
    finally:
        shutil.rmtree(traces)
        if mounted:
            subprocess.run(["umount", mounted])
            os.rmdir(mounted)
    total = len(cases) * len(COMMANDS)
    print(f"same_output: {total - failed} of {total} cases the same" + ("" if not failed else f", {failed} differ"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
