#!/usr/bin/env python3
"""A mutation run: small realistic faults planted one at a time, each against the tests.

Each fault of faults.txt replaces one piece of text (found exactly once in its file) by another.
Workers each keep a copy of the tree and a build of their own under build/mutate/, so the work
tree and its builds are never touched. For each fault a worker plants it in its copy, rebuilds
the test programs that link the file, runs their tests and puts the file back. The fault is
caught when a test fails or times out, or a check the build makes refuses it (the packer checks
that the shipped picture decodes back); survived when every test passes; one the compiler refuses
is stillborn and counts for nothing. Faults whose note starts with "equivalent:" are judged by
hand to change nothing a user or caller can see; they are not run and the note says why.

  tools/mutate/mutate.py                 # every fault, 3 workers, -j 4 each
  tools/mutate/mutate.py --only printer  # the faults whose file matches a pattern
  tools/mutate/mutate.py --survivors     # again only those the last run left alive

Results go to build/mutate/results.tsv (one row a fault, kept between runs: a fault is run
again only when asked) and the table per file to standard output.
"""

import argparse
import collections
import concurrent.futures
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(os.path.dirname(HERE))
WORK = os.path.join(TREE, "build", "mutate")
RESULTS = os.path.join(WORK, "results.tsv")

# Which test programs link a file, and which of their tests to run: the first prefix that
# matches wins. The patterns are ctest's -R.
SUITES = [
    ("frontend/", ["test_frontend"], r"^frontend\."),
    ("machine/video/", ["test_machine", "test_picshow"], r"^(machine|picshow)\."),
    ("machine/bios/video", ["test_machine", "test_picshow"], r"^(machine|picshow)\."),
    # The printer's end-to-end runs print from docview into files and commands for real.
    ("machine/devices/", ["test_machine", "docview"],
     r"^(machine\.|e2e_printing$|e2e_printout_safety$)"),
    ("machine/", ["test_machine"], r"^machine\."),
    ("picshow/", ["test_picshow"], r"^picshow\."),
    ("tools/picpack/", ["test_tools", "picpack", "picshow"], r"^(tools\.|bounded_reads$)"),
]

Fault = collections.namedtuple("Fault", "line path old new note")


def suite_of(path):
    for prefix, targets, pattern in SUITES:
        if path.startswith(prefix):
            return targets, pattern
    raise SystemExit(f"faults.txt: no tests are known for {path}; add it to SUITES")


def read_faults(name):
    faults = []
    with open(name, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4:
                raise SystemExit(f"{name}:{number}: want 4 tab-separated fields, got {len(fields)}")
            path, old, new, note = fields
            faults.append(Fault(number, path, old.replace("¶", "\n"), new.replace("¶", "\n"), note))
    return faults


def key_of(fault):
    text = "\0".join((fault.path, fault.old, fault.new)).encode()
    return hashlib.sha1(text).hexdigest()[:12]


def check_faults(faults):
    """Every fault's text is found exactly once, so that a run plants what the list says."""
    bad = []
    for fault in faults:
        with open(os.path.join(TREE, fault.path), encoding="utf-8") as f:
            count = f.read().count(fault.old)
        if count != 1:
            bad.append(f"faults.txt:{fault.line}: {fault.path}: '{fault.old}' found {count} times")
        if fault.old == fault.new:
            bad.append(f"faults.txt:{fault.line}: the replacement is the same text")
    if bad:
        raise SystemExit("\n".join(bad))


def read_results():
    results = {}
    if os.path.exists(RESULTS):
        with open(RESULTS, encoding="utf-8") as f:
            for line in f:
                key, outcome, seconds, detail = line.rstrip("\n").split("\t", 3)
                results[key] = (outcome, detail)
    return results


def run(command, timeout, cwd=None):
    try:
        done = subprocess.run(command, cwd=cwd, timeout=timeout, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace")
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return None, out


class Worker:
    def __init__(self, number, build_jobs, test_timeout):
        self.tree = os.path.join(WORK, f"tree-{number}")
        self.build = os.path.join(WORK, f"build-{number}")
        self.build_jobs = build_jobs
        self.test_timeout = test_timeout

    def prepare(self):
        """A copy of the tracked and new files of the work tree, configured without -Werror: a
        fault that leaves a variable unused still runs."""
        files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=TREE,
                               check=True, stdout=subprocess.PIPE, text=True).stdout.split("\n")
        for name in files:
            source, copy = os.path.join(TREE, name), os.path.join(self.tree, name)
            if not name or not os.path.isfile(source):
                continue
            # Only files that differ are copied, so that a second run rebuilds what changed;
            # a copy takes the time it is made, never the source's, which may be older than
            # what the build made of the copy before.
            if os.path.exists(copy) and same_bytes(source, copy):
                continue
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(source, copy)
            shutil.copymode(source, copy)
        if not os.path.exists(os.path.join(self.build, "build.ninja")):
            subprocess.run(["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja",
                            "-DCMAKE_BUILD_TYPE=Debug", "-DCREW_WERROR=OFF"],
                           check=True, stdout=subprocess.DEVNULL)

    def try_fault(self, fault):
        targets, pattern = suite_of(fault.path)
        source = os.path.join(self.tree, fault.path)
        with open(source, encoding="utf-8") as f:
            original = f.read()
        try:
            with open(source, "w", encoding="utf-8") as f:
                f.write(original.replace(fault.old, fault.new, 1))
            code, out = run(["cmake", "--build", self.build, "-j", str(self.build_jobs),
                             "--target", *targets], timeout=900)
            if code != 0:
                # A fault the compiler refuses never ran; one that a step of the build itself
                # refuses (the packer checks the shipped picture decodes back) was caught.
                if code is not None and "error:" not in out:
                    return "caught", "the build: " + last_failure(out)
                return "stillborn", last_error(out)
            # Every test is run (no stopping at the first failure), so that the row names all
            # the tests that saw the fault.
            code, out = run(["ctest", "--test-dir", self.build, "-R", pattern, "-j",
                             str(self.build_jobs), "--timeout", str(self.test_timeout)],
                            timeout=3600)
            failed = re.findall(r"^\s*\d+ - (\S+) .*?\((Failed|Timeout|SEGFAULT|Subprocess aborted|"
                                r"Child aborted|Exception|Not Run)[^)]*\)\s*$", out, re.M)
            if code == 0:
                return "survived", ""
            if code is None:
                return "caught", "the run timed out"
            if not failed:
                return "caught", "ctest failed: " + " / ".join(out.strip().splitlines()[-3:])[:300]
            names = [f"{name} ({why})" for name, why in failed]
            return "caught", ", ".join(names[:6]) + (f" and {len(names) - 6} more" if len(names) > 6 else "")
        finally:
            with open(source, "w", encoding="utf-8") as f:
                f.write(original)


def system_intact():
    try:
        st = os.stat("/dev/null")
    except OSError:
        return False
    return stat.S_ISCHR(st.st_mode) and os.major(st.st_rdev) == 1 and os.minor(st.st_rdev) == 3


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def last_failure(out):
    for line in reversed(out.splitlines()):
        if "what():" in line:
            return line.strip()[:200]
    return "a build step failed"


def last_error(out):
    for line in out.splitlines():
        if "error:" in line:
            return line.strip()[:200]
    return "the build failed"


def table(faults, results):
    rows = collections.OrderedDict()
    for fault in faults:
        row = rows.setdefault(fault.path, collections.Counter())
        row["faults"] += 1
        if fault.note.startswith("equivalent:"):
            row["equivalent"] += 1
            continue
        outcome = results.get(key_of(fault), ("not run", ""))[0]
        row[outcome] += 1
    lines = ["| file | faults | equivalent | stillborn | caught | survived | not run | caught % |",
             "|---|---|---|---|---|---|---|---|"]
    total = collections.Counter()
    for path, row in list(rows.items()) + [("**all**", None)]:
        if row is None:
            row = total
        else:
            total.update(row)
        judged = row["caught"] + row["survived"]
        share = f"{100.0 * row['caught'] / judged:.1f}".removesuffix(".0") if judged else "-"
        lines.append(f"| {path} | {row['faults']} | {row['equivalent']} | {row['stillborn']} | "
                     f"{row['caught']} | {row['survived']} | {row['not run']} | {share} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--faults", default=os.path.join(HERE, "faults.txt"))
    parser.add_argument("--only", help="run the faults whose file matches this pattern")
    parser.add_argument("--note", help="run the faults whose note matches this pattern")
    parser.add_argument("--survivors", action="store_true",
                        help="run only those that survived (or were not run) last time")
    parser.add_argument("--again", action="store_true", help="run faults that have a result too")
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--build-jobs", type=int, default=4)
    parser.add_argument("--test-timeout", type=int, default=120)
    parser.add_argument("--table", action="store_true", help="print the table of the last runs")
    args = parser.parse_args()

    faults = read_faults(args.faults)
    check_faults(faults)
    results = read_results()
    if args.table:
        print(table(faults, results))
        return

    todo = [f for f in faults if not f.note.startswith("equivalent:")]
    if args.only:
        todo = [f for f in todo if re.search(args.only, f.path)]
    if args.note:
        todo = [f for f in todo if re.search(args.note, f.note)]
    if args.survivors:
        todo = [f for f in todo if results.get(key_of(f), ("not run",))[0]
                in ("survived", "stillborn", "not run")]
    elif not args.again:
        todo = [f for f in todo if key_of(f) not in results]
    # Faults of one file run on one worker in turn where they can, so a rebuild is of one file.
    todo.sort(key=lambda f: (f.path, f.line))

    os.makedirs(WORK, exist_ok=True)
    workers = [Worker(n, args.build_jobs, args.test_timeout) for n in range(args.workers)]
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))

    if not system_intact():
        raise SystemExit("/dev/null is not the null device; put it back before a run")
    lock = threading.Lock()
    broken = [False]
    queue = collections.deque(todo)
    done = [0]

    def work(worker):
        while True:
            with lock:
                if not queue or broken[0]:
                    return
                fault = queue.popleft()
            started = time.time()
            outcome, detail = worker.try_fault(fault)
            seconds = time.time() - started
            with lock:
                done[0] += 1
                results[key_of(fault)] = (outcome, detail)
                with open(RESULTS, "a", encoding="utf-8") as f:
                    f.write(f"{key_of(fault)}\t{outcome}\t{seconds:.0f}\t{detail}\n")
                print(f"[{done[0]}/{len(todo)}] {outcome:9} {seconds:4.0f}s {fault.path}:"
                      f" {fault.note} {detail}", flush=True)
                # A fault can reach past the tests' folders (a picpack that renames its output
                # over a device, run as root): the run stops at the first sign of it.
                if not system_intact():
                    broken[0] = True
                    print(f"STOPPED: /dev/null is no longer the null device after {fault.path}: "
                          f"{fault.note}; put it back (mknod -m 666 /dev/null c 1 3)", flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(work, workers))
    print(table(faults, results))
    survivors = [f for f in faults if results.get(key_of(f), ("",))[0] == "survived" and
                 not f.note.startswith("equivalent:")]
    for fault in survivors:
        print(f"survived: {os.path.basename(args.faults)}:{fault.line} {fault.path}: {fault.note}")


if __name__ == "__main__":
    main()
