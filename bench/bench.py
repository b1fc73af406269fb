#!/usr/bin/env python3
"""Times each tool beside cat and beside a usual Unix tool doing the same
kind of work, on generated code page 866 texts on a RAM disk, and prints
MB/s, the ratios (of median times) and the peak memory as a Markdown table.
"floor" is line_copy.cpp, the least a line-by-line program must do.

    bench.py [--runs N] [--dir DIR] [--only zeltu1,zeltu5...]

Needs hyperfine. The texts are made once in DIR (default /dev/shm/zeltu-bench).
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
BIN = ROOT / "build/release/bin"

AWK_SEPARATE = r"""awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } /^ / { print "" } { print }'"""
AWK_SQUEEZE = (r"""awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } $0 == "" { n++; next } """
               r"""{ for (i = 1; i < n; i++) print ""; n = 0; print } """
               r"""END { for (i = 1; i < n; i++) print ""; if (n == 1) print "" }'""")
AWK_INDENT = (r"""awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } """
              r"""mark { sub(/^ +/, ""); print ""; print "   " $0; mark = 0; next } """
              r"""/^ *$/ { mark = 1; next } { print } END { if (mark) { print ""; print "   " } }'""")

# tool, arguments after the names, text, peers (name, shell command reading $IN writing $OUT)
CASES = [
    ("zeltu1", [], "lines", [("awk", AWK_SEPARATE + " < $IN > $OUT")]),
    ("zeltu2", [], "lines", [("cat -s", "cat -s < $IN > $OUT"), ("awk", AWK_SQUEEZE + " < $IN > $OUT")]),
    ("zeltu4", ["3"], "lines", [("awk", AWK_INDENT + " < $IN > $OUT")]),
    ("zeltu5", ["60", "n"], "paragraphs", [("fold -s -w 60", "fold -s -w 60 < $IN > $OUT")]),
    ("zeltu5", ["60", "n"], "single", [("fold -s -w 60", "fold -s -w 60 < $IN > $OUT")]),
]

TEXTS = {"lines": 200, "paragraphs": 200, "single": 50}


def make_texts(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for kind, megabytes in TEXTS.items():
        path = folder / f"{kind}.txt"
        if not path.exists() or path.stat().st_size < megabytes * 1_000_000:
            subprocess.run([sys.executable, str(ROOT / "bench/make_text.py"), kind, str(path), str(megabytes)],
                           check=True)


def peak_memory_kb(command, env):
    """The largest resident set of one run of the tool, as GNU time sees it."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run(["sh", "-c", f"/usr/bin/time -f %M -o {report.name} {command}"], env=env, check=True)
        return int(report.read().split()[-1])


def time_commands(commands, runs, env):
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        subprocess.run(["hyperfine", "--style", "none", "--warmup", "2", "--runs", str(runs),
                        "--prepare", "rm -f \"$OUT\"", "--export-json", export.name,
                        *[c for _, c in commands]],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        results = json.load(open(export.name))["results"]
    return {name: r for (name, _), r in zip(commands, results)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--dir", default="/dev/shm/zeltu-bench")
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    folder = pathlib.Path(options.dir)
    make_texts(folder)
    only = set(filter(None, options.only.split(",")))

    print("| tool | text | MB | tool s | MB/s | cat s | tool/cat | floor/cat | peer | peer s | peer/tool | tool peak KB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for tool, args, text, peers in CASES:
        if only and tool not in only:
            continue
        source = folder / f"{text}.txt"
        env = {**os.environ, "IN": str(source), "OUT": str(folder / "out.txt"), "LC_ALL": "C"}
        tool_command = f"{BIN / tool} $IN $OUT {' '.join(args)} 2>/dev/null"
        commands = [("tool", tool_command), ("cat", "cat $IN > $OUT"), ("floor", f"{BIN / 'line_copy'} $IN $OUT")] + peers
        timed = time_commands(commands, options.runs, env)
        megabytes = source.stat().st_size / 1e6
        tool_s, cat_s, floor_s = (timed[name]["median"] for name in ("tool", "cat", "floor"))
        memory = peak_memory_kb(tool_command, env)
        for index, (peer, _) in enumerate(peers):
            peer_s = timed[peer]["median"]
            first = index == 0
            print(f"| {tool if first else ''} | {text if first else ''} | {megabytes:.0f} | "
                  f"{tool_s:.3f} | {megabytes / tool_s:.0f} | {cat_s:.3f} | {tool_s / cat_s:.2f} | {floor_s / cat_s:.2f} | "
                  f"{peer} | {peer_s:.3f} | {peer_s / tool_s:.1f} | {memory if first else ''} |")
    os.unlink(folder / "out.txt") if (folder / "out.txt").exists() else None


main()
