#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times each tool beside cat, dd and a usual Unix tool doing the same kind
of work, side by side in one hyperfine run per row, on generated texts on a
RAM disk, and prints a Markdown table: the median time, the ratio to cat,
the user CPU seconds per GB, the ratio of the peer's time, the peak memory.
Further rows: the start of a run on a 1 KB file (200 runs), output into a
pipe (30 runs at least: pipes are noisy), and zeltu5 --unix on the UTF-8
text beside fold -s and beside zeltu5 on the same text in code page 866.

    bench.py [--runs N] [--dir DIR] [--only zeltu1,zeltu5...]

Needs hyperfine and GNU time. The texts are made once in DIR (default
/dev/shm/zeltu-bench).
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

# tool, options, arguments after the names, text, peers (name, shell command reading $IN writing $OUT)
CASES = [
    ("zeltu1", [], [], "lines", [("awk", AWK_SEPARATE + " < $IN > $OUT")]),
    ("zeltu2", [], [], "lines", [("cat -s", "cat -s < $IN > $OUT"), ("awk", AWK_SQUEEZE + " < $IN > $OUT")]),
    ("zeltu4", [], ["3"], "lines", [("awk", AWK_INDENT + " < $IN > $OUT")]),
    ("zeltu5", [], ["60", "n"], "paragraphs", [("fold -s -w 60", "fold -s -w 60 < $IN > $OUT")]),
    ("zeltu5", [], ["60", "n"], "single", [("fold -s -w 60", "fold -s -w 60 < $IN > $OUT")]),
    ("zeltu5", ["--unix"], ["60", "n"], "paragraphs-utf8", [("fold -s -w 60", "fold -s -w 60 < $IN > $OUT")]),
]

TEXTS = {"lines": 200, "paragraphs": 200, "single": 50}


def make_texts(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for kind, megabytes in TEXTS.items():
        path = folder / f"{kind}.txt"
        if not path.exists() or path.stat().st_size < megabytes * 1_000_000:
            subprocess.run([sys.executable, str(ROOT / "bench/make_text.py"), kind, str(path), str(megabytes)],
                           check=True)
    # The paragraphs again as a Unix text: UTF-8, LF line ends.
    utf8 = folder / "paragraphs-utf8.txt"
    if not utf8.exists():
        subprocess.run(f"iconv -f CP866 -t UTF-8 {folder / 'paragraphs.txt'} | tr -d '\\r' > {utf8}", shell=True,
                       check=True)
    small = folder / "small.txt"
    if not small.exists():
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--dir", default="/dev/shm/zeltu-bench")
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    folder = pathlib.Path(options.dir)
    make_texts(folder)
    only = set(filter(None, options.only.split(",")))
    out = str(folder / "out.txt")

    print("| tool | text | MB | tool s | tool/cat | tool/dd | user s/GB | peer | peer s | peer/tool | tool peak KB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for tool, tool_options, args, text, peers in CASES:
        if only and tool not in only:
            continue
        source = folder / f"{text}.txt"
        env = {**os.environ, "IN": str(source), "OUT": out, "LC_ALL": "C.UTF-8"}
        tool_command = f"{BIN / tool} {' '.join(tool_options)} $IN $OUT {' '.join(args)} 2>/dev/null"
        commands = [("tool", tool_command), ("cat", "cat $IN > $OUT"),
                    ("dd", "dd if=$IN of=$OUT bs=128K status=none")] + peers
        timed = time_commands(commands, options.runs, env)
        megabytes = source.stat().st_size / 1e6
        tool_s, cat_s, dd_s = (timed[name]["median"] for name in ("tool", "cat", "dd"))
        user_per_gb = timed["tool"]["user"] / (megabytes / 1000)
        memory = peak_memory_kb(tool_command, env)
        name = tool + (" " + " ".join(tool_options) if tool_options else "")
        for index, (peer, _) in enumerate(peers):
            peer_s = timed[peer]["median"]
            first = index == 0
            print(f"| {name if first else ''} | {text if first else ''} | {megabytes:.0f} | {tool_s:.3f} | "
                  f"{tool_s / cat_s:.2f} | {tool_s / dd_s:.2f} | {user_per_gb:.3f} | {peer} | {peer_s:.3f} | "
                  f"{peer_s / tool_s:.1f} | {memory if first else ''} |")

    if not only or "zeltu5" in only:
        # zeltu5 --unix against zeltu5 on the same text in code page 866.
        env = {**os.environ, "OUT": out, "LC_ALL": "C.UTF-8"}
        timed = time_commands([
            ("dos", f"{BIN / 'zeltu5'} {folder / 'paragraphs.txt'} $OUT 60 n 2>/dev/null"),
            ("unix", f"{BIN / 'zeltu5'} --unix {folder / 'paragraphs-utf8.txt'} $OUT 60 n 2>/dev/null"),
        ], options.runs, env)
        print()
        print(f"zeltu5 --unix on the UTF-8 text takes {timed['unix']['median'] / timed['dos']['median']:.2f} times "
              f"zeltu5 on the same text in code page 866 ({timed['unix']['median']:.3f} s against "
              f"{timed['dos']['median']:.3f} s).")

    # Output into a pipe, and the start of a run on a 1 KB file.
    env = {**os.environ, "IN": str(folder / "lines.txt"), "OUT": out, "LC_ALL": "C.UTF-8"}
    timed = time_commands([("tool", f"{BIN / 'zeltu1'} $IN /dev/stdout 2>/dev/null | cat > /dev/null"),
                           ("cat", "cat $IN | cat > /dev/null")], max(30, options.runs), env)
    pipe = timed["tool"]["median"] / timed["cat"]["median"]
    small = folder / "small.txt"
    timed = time_commands([("tool", f"{BIN / 'zeltu1'} {small} {out}"), ("cat", f"cat {small}")],
                          max(200, options.runs), env, warmup=20, shell=False)
    start = timed["tool"]["median"] / timed["cat"]["median"]
    print()
    print(f"Output into a pipe: `zeltu1 lines.txt /dev/stdout | cat` takes {pipe:.2f} times `cat lines.txt | cat`.")
    print(f"Start: a run of zeltu1 on a 1 KB file takes {timed['tool']['median'] * 1000:.2f} ms, "
          f"{start:.2f} times cat's {timed['cat']['median'] * 1000:.2f} ms.")
    if (folder / "out.txt").exists():
        os.unlink(folder / "out.txt")


main()
