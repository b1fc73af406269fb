#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times each tool beside dd, the floor and a usual Unix tool doing the same
kind of work, on generated texts on a RAM disk, and prints a Markdown table:
the median times of the tool, `dd bs=128K` and the floor (bench/floor.c:
nothing but reads and writes of 128 KiB through a page-aligned buffer), the
tool's ratios to them, its user CPU seconds per GB, the same on one
processor, its peak memory, its instructions per byte and branch misses
on the first 20 MB of the text (cachegrind's simulation, the same from run
to run on a shared machine), and the peer's time and its ratio to the
tool's.

The commands of a row are timed in interleaved rounds: each round runs each
of them once, starting one further along than the round before, so that a
change in the machine's speed falls on all of them alike; a row's figures
are the medians over its rounds. User and system times come from the
kernel's account of each run (wait4), peak memory from GNU time.

A tool writes a regular file from a second thread while a processor is
free, and that thread's user time is in the tool's. The run "on one
processor" is held to one, where the tools write in line: its user time
is the work's own, and the difference between the two columns is what
writing beside the work costs.

Further rows: the start of a run on a 1 KB file (200 rounds), output into a
pipe (30 rounds at least: pipes are noisy), and zeltu5 --unix on the UTF-8
text beside zeltu5 on the same text in code page 866.

    bench.py [--runs N] [--dir DIR] [--only zeltu1,zeltu5...] [--texts prose,single...]
             [--quick] [--no-sim]

--quick times the rows on the short prose, on one paragraph a line, on the
dialogue and zeltu5's on the single line, 5 rounds each and without the
peers (they do not change from one build to the next): a look while
developing, with rougher times but the same simulated figures. --no-sim
leaves out the simulation. ZELTU_BIN names the folder of the tools to time
(default build/release/bin), ZELTU_FLOOR the floor program (default
build/bench/floor, which bench/run.sh builds).

Needs GNU time. The simulation needs valgrind; without it the table says so
and leaves its columns empty. The texts are made once in DIR (default
/dev/shm/zeltu-bench), and made again when make_text.py changes.
"""

import argparse
import hashlib
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
BIN = pathlib.Path(os.environ.get("ZELTU_BIN", ROOT / "build/release/bin")).resolve()
FLOOR = pathlib.Path(os.environ.get("ZELTU_FLOOR", ROOT / "build/bench/floor")).resolve()

# The size of the texts that the simulation runs on.
SIM_BYTES = 20_000_000

AWK_SEPARATE = r"""BEGIN { RS = "\r\n"; ORS = "\r\n" } /^ / { print "" } { print }"""
AWK_SQUEEZE = (r"""BEGIN { RS = "\r\n"; ORS = "\r\n" } $0 == "" { n++; next } """
               r"""{ for (i = 1; i < n; i++) print ""; n = 0; print } """
               r"""END { for (i = 1; i < n; i++) print ""; if (n == 1) print "" }""")
AWK_INDENT = (r"""BEGIN { RS = "\r\n"; ORS = "\r\n" } """
              r"""mark { sub(/^ +/, ""); print ""; print "   " $0; mark = 0; next } """
              r"""/^ *$/ { mark = 1; next } { print } END { if (mark) { print ""; print "   " } }""")

# The peers: name and the command that filters the text from its standard
# input to its standard output.
SEPARATE = [("awk", ["awk", AWK_SEPARATE])]
SQUEEZE_CAT = [("cat -s", ["cat", "-s"])]
SQUEEZE = SQUEEZE_CAT + [("awk", ["awk", AWK_SQUEEZE])]
INDENT = [("awk", ["awk", AWK_INDENT])]
FOLD = [("fold -s -w 60", ["fold", "-s", "-w", "60"])]
# On the single line of 100 MB awk (mawk) takes 74 s a run, its time growing
# faster than the square of the record (0.2 s for 10 MB, 8.6 s for 40 MB); sed
# does the same work there in one pass.
SED_SEPARATE = [("sed", ["sed", r"/^ /s/^/\r\n/"])]
SED_INDENT = [("sed", ["sed", "-E", r"/^ *\r$/{s/.*/\r/;$s/$/\n   \r/;n;s/^ */   /}"])]

# tool, options, arguments after the names, text, peers, whether --quick times it
CASES = [
    ("zeltu1", [], [], "prose", SEPARATE, True),
    ("zeltu2", [], [], "prose", SQUEEZE, True),
    ("zeltu4", [], ["3"], "prose", INDENT, True),
    ("zeltu5", [], ["60", "n"], "prose", FOLD, True),
    ("zeltu1", [], [], "paragraphs", SEPARATE, True),
    ("zeltu2", [], [], "paragraphs", SQUEEZE, True),
    ("zeltu4", [], ["3"], "paragraphs", INDENT, True),
    ("zeltu5", [], ["60", "n"], "paragraphs", FOLD, True),
    ("zeltu5", ["--unix"], ["60", "n"], "paragraphs-utf8", FOLD, False),
    ("zeltu1", [], [], "lines", SEPARATE, False),
    ("zeltu2", [], [], "lines", SQUEEZE, False),
    ("zeltu4", [], ["3"], "lines", INDENT, False),
    ("zeltu5", [], ["60", "n"], "prose-paragraphs", FOLD, False),
    ("zeltu1", [], [], "dialogue", SEPARATE, True),
    ("zeltu1", [], [], "single", SED_SEPARATE, False),
    ("zeltu2", [], [], "single", SQUEEZE_CAT, False),
    ("zeltu4", [], ["3"], "single", SED_INDENT, False),
    ("zeltu5", [], ["60", "n"], "single", FOLD, True),
]

# The texts that make_text.py writes, and their sizes in MB.
TEXTS = {"lines": 200, "paragraphs": 200, "single": 100, "prose": 200, "prose-paragraphs": 200, "dialogue": 200}
MADE_FROM_OTHERS = ["paragraphs-utf8", "small"]


def sim_text(folder, text):
    return folder / f"{text}-20mb.txt"


def make_texts(folder, kinds, sim_kinds=()):
    """Makes the texts named that are missing, too short, or made by another
    version of make_text.py; "paragraphs-utf8" and "small" are made from
    the paragraphs and the lines, and the simulation's texts of sim_kinds
    from the start of each."""
    folder.mkdir(parents=True, exist_ok=True)
    maker = ROOT / "bench/make_text.py"
    stamp = folder / "made-by"
    version = hashlib.sha256(maker.read_bytes()).hexdigest()
    if not stamp.exists() or stamp.read_text() != version:
        for kind in [*TEXTS, *MADE_FROM_OTHERS]:
            (folder / f"{kind}.txt").unlink(missing_ok=True)
            sim_text(folder, kind).unlink(missing_ok=True)
        stamp.write_text(version)
    for kind in kinds:
        path = folder / f"{kind}.txt"
        if kind in TEXTS and (not path.exists() or path.stat().st_size < TEXTS[kind] * 1_000_000):
            subprocess.run([sys.executable, str(maker), kind, str(path), str(TEXTS[kind])], check=True)
    utf8 = folder / "paragraphs-utf8.txt"
    if "paragraphs-utf8" in kinds and not utf8.exists():
        make_texts(folder, ["paragraphs"])
        # The paragraphs again as a Unix text: UTF-8, LF line ends.
        subprocess.run(f"iconv -f CP866 -t UTF-8 {folder / 'paragraphs.txt'} | tr -d '\\r' > {utf8}", shell=True,
                       check=True)
    small = folder / "small.txt"
    if "small" in kinds and not small.exists():
        make_texts(folder, ["lines"])
        with open(folder / "lines.txt", "rb") as f:
            data = f.read(1024)
        small.write_bytes(data[:data.rindex(b"\r\n") + 2])
    for kind in sim_kinds:
        path = sim_text(folder, kind)
        if not path.exists():
            with open(folder / f"{kind}.txt", "rb") as f:
                data = f.read(SIM_BYTES)
            # Up to the last whole line; the single line up to its last word,
            # with the line end it has.
            if b"\n" in data:
                data = data[:data.rindex(b"\n") + 1]
            else:
                data = data[:data.rindex(b" ", 0, SIM_BYTES - 2)] + b"\r\n"
            path.write_bytes(data)


class Command:
    """A command to time: its arguments, and the files its standard input and
    output come from and go to (None: nothing, /dev/null)."""

    def __init__(self, name, argv, stdin=None, stdout=None, processor=None):
        self.name, self.argv, self.stdin, self.stdout = name, [str(a) for a in argv], stdin, stdout
        self.processor = processor  # the one processor it is held to, or None


def run_once(command, env, out):
    """One run, the output file removed first: its time, and its user and
    system seconds."""
    pathlib.Path(out).unlink(missing_ok=True)
    stdin = open(command.stdin, "rb") if command.stdin else subprocess.DEVNULL
    stdout = open(command.stdout, "wb") if command.stdout else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        held = (lambda: os.sched_setaffinity(0, {command.processor})) if command.processor is not None else None
        process = subprocess.Popen(command.argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, env=env,
                                   preexec_fn=held)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    finally:
        for f in (stdin, stdout):
            if f is not subprocess.DEVNULL:
                f.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{' '.join(command.argv)} ended with {process.returncode}")
    return wall, usage.ru_utime, usage.ru_stime


def time_commands(commands, runs, env, out, warmup=2):
    """Runs the commands in interleaved rounds, each round starting with the
    next command; gives each one's median time and median user and system
    times over the rounds after the warm-up."""
    samples = {c.name: [] for c in commands}
    for round_number in range(warmup + runs):
        shift = round_number % len(commands)
        for command in commands[shift:] + commands[:shift]:
            sample = run_once(command, env, out)
            if round_number >= warmup:
                samples[command.name].append(sample)
    return {name: {"median": statistics.median(s[0] for s in runs_of),
                   "user": statistics.median(s[1] for s in runs_of),
                   "system": statistics.median(s[2] for s in runs_of)}
            for name, runs_of in samples.items()}


def peak_memory_kb(argv, env):
    """The largest resident set of one run, as GNU time sees it. (The kernel's
    account that wait4 gives this script counts this script's own memory
    too: a child's peak includes what it was forked with.)"""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *map(str, argv)], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def simulate(argv, env):
    """Instructions and branch misses of one run under cachegrind's branch
    predictor simulation."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".log") as log:
        subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no", "--branch-sim=yes",
                        "--cachegrind-out-file=/dev/null", f"--log-file={log.name}", *map(str, argv)],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        report = log.read()

    def count(label):
        found = re.search(label + r":\s*([\d,]+)", report)
        if not found:
            sys.exit(f"no {label} in cachegrind's report:\n{report}")
        return int(found.group(1).replace(",", ""))

    return count("I\\s+refs"), count("Mispredicts")


def tool_argv(tool, options, source, out, args):
    return [BIN / tool, *options, source, out, *args]


def time_cases(cases, folder, runs, warmup, with_peers, sim):
    """One table row per peer of each case (one row without a peer when the
    peers are left out)."""
    out = str(folder / "out.txt")
    env = {**os.environ, "LC_ALL": "C.UTF-8"}
    print("| tool | text | MB | tool s | dd s | floor s | tool/dd | tool/floor | user s/GB | user s/GB, one processor "
          "| tool peak KB | instr/B | misses/20 MB | peer | peer s | peer/tool |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    processor = min(os.sched_getaffinity(0))
    for tool, tool_options, args, text, peers, _ in cases:
        peers = peers if with_peers else []
        source = folder / f"{text}.txt"
        argv = tool_argv(tool, tool_options, source, out, args)
        commands = [Command("tool", argv),
                    Command("dd", ["dd", f"if={source}", f"of={out}", "bs=128K", "status=none"]),
                    Command("floor", [FLOOR, source, out]),
                    Command("one processor", argv, processor=processor)]
        commands += [Command(peer, argv, stdin=source, stdout=out) for peer, argv in peers]
        timed = time_commands(commands, runs, env, out, warmup)
        megabytes = source.stat().st_size / 1e6
        tool_s, dd_s, floor_s = (timed[name]["median"] for name in ("tool", "dd", "floor"))
        user_per_gb = timed["tool"]["user"] / (megabytes / 1000)
        user_per_gb_on_one = timed["one processor"]["user"] / (megabytes / 1000)
        memory = peak_memory_kb(argv, env)
        if sim:
            small = sim_text(folder, text)
            instructions, misses = simulate(tool_argv(tool, tool_options, small, out, args), env)
            size = small.stat().st_size
            sim_columns = f"{instructions / size:.2f} | {misses * SIM_BYTES / size / 1000:.1f}K"
        else:
            sim_columns = " | "
        name = tool + (" " + " ".join(tool_options) if tool_options else "")
        for index, (peer, _) in enumerate(peers or [("", None)]):
            first = index == 0
            peer_columns = f"{peer} | {timed[peer]['median']:.3f} | {timed[peer]['median'] / tool_s:.1f}" if peer \
                else " |  | "
            mine = (f"{tool_s:.3f} | {dd_s:.3f} | {floor_s:.3f} | {tool_s / dd_s:.2f} | {tool_s / floor_s:.2f} | "
                    f"{user_per_gb:.3f} | {user_per_gb_on_one:.3f} | {memory} | {sim_columns}") if first else \
                " |  |  |  |  |  |  |  |  | "
            print(f"| {name if first else ''} | {text if first else ''} | {megabytes:.0f} | {mine} | "
                  f"{peer_columns} |", flush=True)


def time_unix_against_dos(folder, runs):
    """zeltu5 --unix against zeltu5 on the same text in code page 866."""
    out = str(folder / "out.txt")
    env = {**os.environ, "LC_ALL": "C.UTF-8"}
    timed = time_commands([
        Command("dos", [BIN / "zeltu5", folder / "paragraphs.txt", out, "60", "n"]),
        Command("unix", [BIN / "zeltu5", "--unix", folder / "paragraphs-utf8.txt", out, "60", "n"]),
    ], runs, env, out)
    print()
    print(f"zeltu5 --unix on the UTF-8 text takes {timed['unix']['median'] / timed['dos']['median']:.2f} times "
          f"zeltu5 on the same text in code page 866 ({timed['unix']['median']:.3f} s against "
          f"{timed['dos']['median']:.3f} s).")


def time_pipe_and_start(folder, runs):
    """Output into a pipe, and the start of a run on a 1 KB file."""
    out = str(folder / "out.txt")
    lines = folder / "lines.txt"
    env = {**os.environ, "LC_ALL": "C.UTF-8"}
    timed = time_commands([
        Command("tool", ["sh", "-c", f"{BIN / 'zeltu1'} {lines} /dev/stdout 2>/dev/null | cat > /dev/null"]),
        Command("cat", ["sh", "-c", f"cat {lines} | cat > /dev/null"]),
    ], max(30, runs), env, out)
    pipe = timed["tool"]["median"] / timed["cat"]["median"]
    small = folder / "small.txt"
    timed = time_commands([Command("tool", [BIN / "zeltu1", small, out]), Command("cat", ["cat", small])],
                          max(200, runs), env, out, warmup=20)
    start = timed["tool"]["median"] / timed["cat"]["median"]
    print()
    print(f"Output into a pipe: `zeltu1 lines.txt /dev/stdout | cat` takes {pipe:.2f} times `cat lines.txt | cat`.")
    print(f"Start: a run of zeltu1 on a 1 KB file takes {timed['tool']['median'] * 1000:.2f} ms, "
          f"{start:.2f} times cat's {timed['cat']['median'] * 1000:.2f} ms.")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int)
    parser.add_argument("--dir", default="/dev/shm/zeltu-bench")
    parser.add_argument("--only", default="", help="tools, separated by commas")
    parser.add_argument("--texts", default="", help="texts, separated by commas")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--no-sim", action="store_true", help="leave out cachegrind's simulation")
    options = parser.parse_args()
    runs = options.runs or (5 if options.quick else 10)
    warmup = 1 if options.quick else 2
    tools = set(filter(None, options.only.split(",")))
    texts = set(filter(None, options.texts.split(",")))
    cases = [case for case in CASES
             if (not tools or case[0] in tools) and (not texts or case[3] in texts) and (case[5] or not options.quick)]
    for tool in sorted({case[0] for case in cases}):
        if not (BIN / tool).exists():
            sys.exit(f"no {BIN / tool}")
    if not FLOOR.exists():
        sys.exit(f"no {FLOOR}: bash bench/run.sh builds it from bench/floor.c")
    have_valgrind = shutil.which("valgrind") is not None
    sim = have_valgrind and not options.no_sim
    whole = not options.quick and not texts
    extra = (["paragraphs", "paragraphs-utf8"] if whole and (not tools or "zeltu5" in tools) else [])
    extra += ["lines", "small"] if whole and (not tools or "zeltu1" in tools) else []
    folder = pathlib.Path(options.dir)
    case_texts = sorted({case[3] for case in cases})
    make_texts(folder, sorted(set(case_texts) | set(extra)), case_texts if sim else ())

    time_cases(cases, folder, runs, warmup, not options.quick, sim)
    print()
    print(f"Medians of {runs} interleaved round{'s' if runs != 1 else ''} after {warmup} of warm-up.", end=" ")
    if sim:
        print(f"instr/B and misses/20 MB: the tool's instructions per byte and its branch misses per "
              f"{SIM_BYTES // 1_000_000} MB, on the first {SIM_BYTES // 1_000_000} MB of the text under cachegrind "
              f"(--branch-sim=yes).")
    elif options.no_sim:
        print("No instructions or branch misses: the simulation was left out (--no-sim).")
    else:
        print("No instructions or branch misses: valgrind is missing (apt-get install valgrind).")
    if "paragraphs-utf8" in extra:
        time_unix_against_dos(folder, runs)
    if "small" in extra:
        time_pipe_and_start(folder, runs)
    (folder / "out.txt").unlink(missing_ok=True)


main()
