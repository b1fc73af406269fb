#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times each tool beside cat, dd and a usual Unix tool doing the same kind
of work, side by side in one hyperfine run per row, on generated texts on a
RAM disk, and prints a Markdown table: the median times of the tool, cat and
dd, the tool's ratios to them, its user CPU seconds per GB, the peer's time
and its ratio to the tool's, the tool's peak memory.
Further rows: the start of a run on a 1 KB file (200 runs), output into a
pipe (30 runs at least: pipes are noisy), and zeltu5 --unix on the UTF-8
text beside fold -s and beside zeltu5 on the same text in code page 866.

    bench.py [--runs N] [--dir DIR] [--only zeltu1,zeltu5...] [--texts prose,single...] [--quick]

--quick times the rows on the short prose, the dialogue and zeltu5's on the
single line, 5 runs each and without the peers (they do not change from one
build to the next), in well under a minute: a look while developing, with
rougher figures. ZELTU_BIN names the folder of the tools to time (default
build/release/bin).

Needs hyperfine and GNU time. The texts are made once in DIR (default
/dev/shm/zeltu-bench), and made again when make_text.py changes.
"""

import argparse
import hashlib
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
BIN = pathlib.Path(os.environ.get("ZELTU_BIN", ROOT / "build/release/bin")).resolve()

AWK_SEPARATE = r"""awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } /^ / { print "" } { print }'"""
AWK_SQUEEZE = (r"""awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } $0 == "" { n++; next } """
               r"""{ for (i = 1; i < n; i++) print ""; n = 0; print } """
               r"""END { for (i = 1; i < n; i++) print ""; if (n == 1) print "" }'""")
AWK_INDENT = (r"""awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } """
              r"""mark { sub(/^ +/, ""); print ""; print "   " $0; mark = 0; next } """
              r"""/^ *$/ { mark = 1; next } { print } END { if (mark) { print ""; print "   " } }'""")

# The peers: name, shell command reading $IN and writing $OUT.
SEPARATE = [("awk", AWK_SEPARATE + " < $IN > $OUT")]
SQUEEZE_CAT = [("cat -s", "cat -s < $IN > $OUT")]
SQUEEZE = SQUEEZE_CAT + [("awk", AWK_SQUEEZE + " < $IN > $OUT")]
INDENT = [("awk", AWK_INDENT + " < $IN > $OUT")]
FOLD = [("fold -s -w 60", "fold -s -w 60 < $IN > $OUT")]
# On the single line of 100 MB awk (mawk) takes 74 s a run, its time growing
# faster than the square of the record (0.2 s for 10 MB, 8.6 s for 40 MB); sed
# does the same work there in one pass.
SED_SEPARATE = [("sed", r"sed '/^ /s/^/\r\n/' < $IN > $OUT")]
SED_INDENT = [("sed", r"sed -E '/^ *\r$/{s/.*/\r/;$s/$/\n   \r/;n;s/^ */   /}' < $IN > $OUT")]

# tool, options, arguments after the names, text, peers, whether --quick times it
CASES = [
    ("zeltu1", [], [], "lines", SEPARATE, False),
    ("zeltu2", [], [], "lines", SQUEEZE, False),
    ("zeltu4", [], ["3"], "lines", INDENT, False),
    ("zeltu5", [], ["60", "n"], "paragraphs", FOLD, False),
    ("zeltu5", ["--unix"], ["60", "n"], "paragraphs-utf8", FOLD, False),
    ("zeltu1", [], [], "prose", SEPARATE, True),
    ("zeltu2", [], [], "prose", SQUEEZE, True),
    ("zeltu4", [], ["3"], "prose", INDENT, True),
    ("zeltu5", [], ["60", "n"], "prose", FOLD, True),
    ("zeltu5", [], ["60", "n"], "prose-paragraphs", FOLD, False),
    ("zeltu1", [], [], "dialogue", SEPARATE, True),
    ("zeltu1", [], [], "single", SED_SEPARATE, False),
    ("zeltu2", [], [], "single", SQUEEZE_CAT, False),
    ("zeltu4", [], ["3"], "single", SED_INDENT, False),
    ("zeltu5", [], ["60", "n"], "single", FOLD, True),
]

# The texts that make_text.py writes, and their sizes in MB.
TEXTS = {"lines": 200, "paragraphs": 200, "single": 100, "prose": 200, "prose-paragraphs": 200, "dialogue": 200}


def make_texts(folder, kinds):
    """Makes the texts named that are missing, too short, or made by another
    version of make_text.py; "paragraphs-utf8" and "small" are made from
    the paragraphs and the lines."""
    folder.mkdir(parents=True, exist_ok=True)
    maker = ROOT / "bench/make_text.py"
    stamp = folder / "made-by"
    version = hashlib.sha256(maker.read_bytes()).hexdigest()
    if not stamp.exists() or stamp.read_text() != version:
        for kind in [*TEXTS, "paragraphs-utf8", "small"]:
            (folder / f"{kind}.txt").unlink(missing_ok=True)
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


def peak_memory_kb(command, env):
    """The largest resident set of one run of the tool, as GNU time sees it."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run(["sh", "-c", f"/usr/bin/time -f %M -o {report.name} {command}"], env=env, check=True)
        return int(report.read().split()[-1])


def time_commands(commands, runs, env, warmup=2, shell=True):
    """Runs the commands side by side in one hyperfine run; gives each one's
    median, mean user and system times."""
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        options = ["--style", "none", "--warmup", str(warmup), "--runs", str(runs), "--export-json", export.name]
        if shell:
            options += ["--prepare", "rm -f \"$OUT\""]
        else:
            options += ["-N"]
        subprocess.run(["hyperfine", *options, *[c for _, c in commands]], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        results = json.load(open(export.name))["results"]
    return {name: r for (name, _), r in zip(commands, results)}


def time_cases(cases, folder, runs, warmup, with_peers=True):
    """One table row per peer of each case (one row without a peer when the
    peers are left out)."""
    out = str(folder / "out.txt")
    print("| tool | text | MB | tool s | cat s | dd s | tool/cat | tool/dd | user s/GB | peer | peer s | peer/tool "
          "| tool peak KB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for tool, tool_options, args, text, peers, _ in cases:
        peers = peers if with_peers else []
        source = folder / f"{text}.txt"
        env = {**os.environ, "IN": str(source), "OUT": out, "LC_ALL": "C.UTF-8"}
        tool_command = f"{BIN / tool} {' '.join(tool_options)} $IN $OUT {' '.join(args)} 2>/dev/null"
        commands = [("tool", tool_command), ("cat", "cat $IN > $OUT"),
                    ("dd", "dd if=$IN of=$OUT bs=128K status=none")] + peers
        timed = time_commands(commands, runs, env, warmup)
        megabytes = source.stat().st_size / 1e6
        tool_s, cat_s, dd_s = (timed[name]["median"] for name in ("tool", "cat", "dd"))
        user_per_gb = timed["tool"]["user"] / (megabytes / 1000)
        memory = peak_memory_kb(tool_command, env)
        name = tool + (" " + " ".join(tool_options) if tool_options else "")
        for index, (peer, _) in enumerate(peers or [("", None)]):
            first = index == 0
            peer_columns = f"{peer} | {timed[peer]['median']:.3f} | {timed[peer]['median'] / tool_s:.1f}" if peer \
                else " |  | "
            print(f"| {name if first else ''} | {text if first else ''} | {megabytes:.0f} | {tool_s:.3f} | "
                  f"{cat_s:.3f} | {dd_s:.3f} | {tool_s / cat_s:.2f} | {tool_s / dd_s:.2f} | {user_per_gb:.3f} | "
                  f"{peer_columns} | {memory if first else ''} |", flush=True)


def time_unix_against_dos(folder, runs):
    """zeltu5 --unix against zeltu5 on the same text in code page 866."""
    env = {**os.environ, "OUT": str(folder / "out.txt"), "LC_ALL": "C.UTF-8"}
    timed = time_commands([
        ("dos", f"{BIN / 'zeltu5'} {folder / 'paragraphs.txt'} $OUT 60 n 2>/dev/null"),
        ("unix", f"{BIN / 'zeltu5'} --unix {folder / 'paragraphs-utf8.txt'} $OUT 60 n 2>/dev/null"),
    ], runs, env)
    print()
    print(f"zeltu5 --unix on the UTF-8 text takes {timed['unix']['median'] / timed['dos']['median']:.2f} times "
          f"zeltu5 on the same text in code page 866 ({timed['unix']['median']:.3f} s against "
          f"{timed['dos']['median']:.3f} s).")


def time_pipe_and_start(folder, runs):
    """Output into a pipe, and the start of a run on a 1 KB file."""
    out = str(folder / "out.txt")
    env = {**os.environ, "IN": str(folder / "lines.txt"), "OUT": out, "LC_ALL": "C.UTF-8"}
    timed = time_commands([("tool", f"{BIN / 'zeltu1'} $IN /dev/stdout 2>/dev/null | cat > /dev/null"),
                           ("cat", "cat $IN | cat > /dev/null")], max(30, runs), env)
    pipe = timed["tool"]["median"] / timed["cat"]["median"]
    small = folder / "small.txt"
    timed = time_commands([("tool", f"{BIN / 'zeltu1'} {small} {out}"), ("cat", f"cat {small}")],
                          max(200, runs), env, warmup=20, shell=False)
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
    whole = not options.quick and not texts
    extra = (["paragraphs", "paragraphs-utf8"] if whole and (not tools or "zeltu5" in tools) else [])
    extra += ["lines", "small"] if whole and (not tools or "zeltu1" in tools) else []
    folder = pathlib.Path(options.dir)
    make_texts(folder, sorted({case[3] for case in cases} | set(extra)))

    time_cases(cases, folder, runs, warmup, with_peers=not options.quick)
    if "paragraphs-utf8" in extra:
        time_unix_against_dos(folder, runs)
    if "small" in extra:
        time_pipe_and_start(folder, runs)
    if (folder / "out.txt").exists():
        os.unlink(folder / "out.txt")


main()
