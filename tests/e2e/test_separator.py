# SPDX-License-Identifier: MIT
"""zeltu1: an empty line ahead of every line that begins with a space."""

import os
import signal

import pytest

from conftest import BREAK_STATUS, crlf, linux_only, run


@pytest.mark.parametrize("name, given, expected", [
    ("worked example",
     crlf("Title", "  First paragraph, line 1", "line 2", "", "  Second paragraph"),
     crlf("Title", "", "  First paragraph, line 1", "line 2", "", "", "  Second paragraph")),
    ("empty input", b"", b""),
    ("first line indented", crlf(" Начало", "дальше"), crlf("", " Начало", "дальше")),
    ("a line of one space", crlf(" "), crlf("", " ")),
    ("tab and no-break space are no red line", crlf("\tтаб", b"\xff\xa0\xa1\xa2"), crlf("\tтаб", b"\xff\xa0\xa1\xa2")),
    ("empty lines are copied, never preceded", crlf("", "", "x"), crlf("", "", "x")),
    ("space later in the line", crlf("a b", "c  "), crlf("a b", "c  ")),
    ("last line without a line end", b"a\r\n b", crlf("a", "", " b")),
    ("LF alone is data", b" a\nb\r\n", crlf("", b" a\nb")),
    ("lone CR ends a line", b"x\r y\r", crlf("x", "", " y")),
    ("Ctrl-Z ends the data", b"a\r\n b\x1a c\r\n", crlf("a", "", " b")),
    ("long red line kept whole", crlf(" " + "д" * 5000), crlf("", " " + "д" * 5000)),
])
def test_separates_paragraphs(name, given, expected, scratch):
    (scratch / "in.txt").write_bytes(given)
    result = run("zeltu1", "in.txt", "out.txt", cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == expected


def test_running_over_its_own_output_adds_one_more_line(scratch):
    (scratch / "a.txt").write_bytes(crlf("Title", " red"))
    run("zeltu1", "a.txt", "b.txt", cwd=scratch)
    run("zeltu1", "b.txt", "c.txt", cwd=scratch)
    assert (scratch / "c.txt").read_bytes() == crlf("Title", "", "", " red")


def test_a_large_text_comes_through_whole(scratch):
    paragraph = crlf(" " + "Слово за словом. " * 20, "продолжение абзаца")
    (scratch / "in.txt").write_bytes(paragraph * 20000)
    result = run("zeltu1", "in.txt", "out.txt", cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == (b"\r\n" + paragraph) * 20000


@linux_only("Windows has no FIFOs")
def test_break_key_ends_a_run_that_waits_for_its_input(tty_run, scratch):
    os.mkfifo(scratch / "in.fifo")
    job = tty_run("zeltu1", ["in.fifo", "out.txt"], scratch)
    job.term.wait_text("└")
    job.term.send("\x03")  # the interrupt key, while the tool waits for its input
    assert job.finish(timeout=10) == BREAK_STATUS
    assert job.term.text().count("^C") == 1
    assert (scratch / "out.txt").exists() is False, "the output is created after the input is open"


@linux_only("Windows programs get no signals but the console's events")
def test_sigterm_ends_the_run_by_its_signal(tty_run, scratch):
    os.mkfifo(scratch / "in.fifo")
    job = tty_run("zeltu1", ["in.fifo", "out.txt"], scratch)
    job.term.wait_text("└")
    os.kill(job.pid(), signal.SIGTERM)
    assert job.finish() == -signal.SIGTERM
