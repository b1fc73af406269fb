# SPDX-License-Identifier: MIT
"""Edges that the other files leave out: a missing file at the root, an
option after -- in a run of two names, an output appended to under a
file-size limit, a break the parent ignores, and a break in a batch whose
next file would wait."""

import os
import signal
import subprocess
import time

import pytest

from conftest import BREAK_STATUS, TOOL_DIR, crlf, linux_only, run, screen_text, shell

TEXT = crlf(*[f" строка {i} текста, которая длиннее блока и идёт дальше" for i in range(200)])


def test_a_missing_file_at_the_root_is_a_missing_file_not_a_missing_folder(scratch):
    result = run("zeltu1", "-q", "/no-such-file.txt", "out.txt", cwd=scratch)
    assert result.returncode == 2
    assert "Файл /no-such-file.txt не найден!" in screen_text(result.stderr)
    assert not (scratch / "out.txt").exists()


def test_an_option_word_after_the_dashes_is_an_argument_and_gives_the_width_twice(scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    result = run("zeltu5", "-q", "-w", "10", "in.txt", "out.txt", "20", "--", "-i", cwd=scratch)
    assert result.returncode == 1
    assert "Параметр задан дважды: ключом --width и в командной строке!" in screen_text(result.stderr)
    assert sorted(p.name for p in scratch.iterdir()) == ["in.txt"]


@linux_only("prlimit and >> of a POSIX shell")
def test_an_output_appended_to_keeps_whole_blocks_from_where_the_run_began(scratch):
    (scratch / "big.txt").write_bytes(TEXT)
    (scratch / "app.txt").write_bytes(b"x" * 100)
    result = shell("prlimit --fsize=5000 zeltu1 -q big.txt - >> app.txt", scratch)
    assert result.returncode == 101
    # 4900 bytes fitted under the limit: 38 whole blocks of 128 are kept.
    assert (scratch / "app.txt").read_bytes() == b"x" * 100 + crlf_with_red_lines(TEXT)[:38 * 128]


def crlf_with_red_lines(text):
    """zeltu1's result: an empty line ahead of every line that begins with a space."""
    return b"".join(b"\r\n" + line + b"\r\n" for line in text.split(b"\r\n")[:-1])


@linux_only("a signal the parent ignores")
def test_a_break_the_parent_ignores_lets_the_run_go_on(scratch):
    def ignore_break():
        signal.signal(signal.SIGINT, signal.SIG_IGN)

    tool = subprocess.Popen([str(TOOL_DIR / "zeltu1"), "-q", "-", "out.txt"], cwd=scratch, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=ignore_break)
    tool.stdin.write(crlf(" one"))
    tool.stdin.flush()
    time.sleep(0.3)
    tool.send_signal(signal.SIGINT)
    time.sleep(0.2)
    tool.stdin.write(crlf(" two"))
    tool.stdin.close()
    assert tool.wait(timeout=10) == 0
    assert (scratch / "out.txt").read_bytes() == crlf("", " one", "", " two")


@linux_only("Windows has no FIFOs")
def test_a_break_in_a_batch_ends_it_before_a_file_that_would_wait(scratch):
    (scratch / "a.txt").write_bytes(crlf(" a"))
    os.mkfifo(scratch / "c")
    os.mkfifo(scratch / "d")  # no writer ever: its open would wait for ever
    (scratch / "out").mkdir()
    tool = subprocess.Popen([str(TOOL_DIR / "zeltu1"), "-q", "-o", "out", "a.txt", "c", "d"], cwd=scratch,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    writer = os.open(scratch / "c", os.O_WRONLY)  # a writer that sends nothing
    try:
        time.sleep(0.3)
        tool.send_signal(signal.SIGINT)
        assert tool.wait(timeout=10) == BREAK_STATUS
    finally:
        tool.kill()
        os.close(writer)
    assert sorted(p.name for p in (scratch / "out").iterdir()) == ["a.txt"]
