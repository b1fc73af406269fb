# SPDX-License-Identifier: MIT
"""The keyboard: keys and typed numbers, read through a small probe that
uses the tools' own keyboard input and prints what it got."""

import os
import re
import signal
import time

import pytest

from conftest import linux_only, run

UP, F1, DELETE, CTRL_RIGHT, ALT_X = "\x1b[A", "\x1bOP", "\x1b[3~", "\x1b[1;5C", "\x1bx"


def probe(tty_run, scratch, *steps):
    job = tty_run("keyboard_probe", list(steps), scratch)
    job.term.wait_text("ready 1")
    return job


def answers(job):
    """The probe's lines, as the terminal shows them (a Windows console
    draws its screen with cursor moves rather than line ends)."""
    job.term.pump(0.2)
    return re.findall(r"^(?:key|number) .*$", job.term.text(), re.M)


@pytest.mark.parametrize("typed, value", [
    ("12\x7f3\r", "13"),            # Backspace as DEL
    ("12\b3\r", "13"),              # Backspace as Ctrl-H
    ("12\x13\r", "1"),              # Ctrl-S
    ("99\x0142\r", "42"),           # Ctrl-A
    ("4" + "\x1b[D" + "2\r", "42"),  # Left is ignored in the line
    ("5" + F1 + DELETE + "\x1b[24~" + "\r", "5"),
    ("  72  and more\r", "72"),
    ("$48\r", "72"),
    ("-1\r", "-1"),
])
def test_typed_line_editing(tty_run, scratch, typed, value):
    job = probe(tty_run, scratch, "number")
    job.term.send(typed)
    job.term.wait_text("done")
    assert answers(job) == [f"number {value} status 0"]
    assert job.finish() == 0


@linux_only("Wine's console takes a lone Esc for the start of a sequence and drops it")
def test_esc_erases_the_line(tty_run, scratch):
    job = probe(tty_run, scratch, "number")
    job.term.send("987")
    job.term.wait_text("987")
    job.term.send("\x1b")
    job.term.wait_for(lambda t: "987" not in t.text())
    job.term.send("65\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 65 status 0"]
    job.finish()


@pytest.mark.parametrize("erase", ["\x7f", "\b"], ids=["DEL", "Ctrl-H"])
def test_backspace_erases_the_last_character_on_the_screen(tty_run, scratch, erase):
    job = probe(tty_run, scratch, "number")
    job.term.pump(0.2)
    row, column = job.term.cursor()
    job.term.send("12")
    job.term.wait_for(lambda t: t.line(row) == "12")
    job.term.send(erase + "3")
    job.term.wait_for(lambda t: "3" in t.line(row))
    job.term.pump(0.2)
    assert job.term.line(row) == "13"
    assert job.term.cursor() == (row, column + 2)
    job.term.send("\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 13 status 0"]
    assert job.finish() == 0


def test_enter_on_an_empty_line_waits_on_the_next_row(tty_run, scratch):
    job = probe(tty_run, scratch, "number")
    job.term.pump(0.2)
    row, _ = job.term.cursor()
    job.term.send("\r")
    job.term.wait_for(lambda t: t.cursor()[0] == row + 1)
    job.term.send("\r\r7\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 7 status 0"]
    job.finish()


def test_ctrl_d_and_ctrl_f_take_over_the_line_before(tty_run, scratch):
    job = probe(tty_run, scratch, "number", "number", "number")
    job.term.send("1234 x\r")
    job.term.send("\x04\x04\r")
    job.term.send("9\x06\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 1234 status 0", "number 12 status 0", "number 92 status 0"]
    job.finish()


def test_the_127th_byte_is_ignored(tty_run, scratch):
    job = probe(tty_run, scratch, "number")
    job.term.send(" " * 125 + "45" + "\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 4 status 0"]
    job.finish()


def test_a_text_that_is_no_number(tty_run, scratch):
    job = probe(tty_run, scratch, "number", "skip", "number")
    job.term.send("abc 5\r")
    job.term.send("6\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 0 status 106", "number 6 status 0"]
    job.finish()


@pytest.mark.parametrize("typed, codes", [
    (UP, [0, 72]),
    (F1, [0, 59]),
    (DELETE, [0, 83]),
    (CTRL_RIGHT, [0, 116]),
    ("\x1b[1;2Q", [0, 85]),  # Shift-F2
    pytest.param("\x1b[[A", [0, 59], marks=linux_only("Wine's console knows no keys of the Linux console")),
    (ALT_X, [0, 45]),
    ("\x7f\b", [8, 8]),
    ("\r\n", [13, 10]),  # Enter, Ctrl-J
    ("уН", [0xE3, 0x8D]),   # Cyrillic letters give their code page 866 bytes
    ("yN", [ord("y"), ord("N")]),
    ("ß1", [ord("1"), None]),  # no such character in code page 866: ignored
    # A lead byte without its follower: the next byte is a key of its own.
    pytest.param(b"\xd1x", [ord("x")], marks=linux_only("Wine's console, not the program, decodes what is typed")),
    # Esc and a byte of no sequence: Esc, then the byte itself.
    pytest.param("\x1b,x", [27, ord(","), ord("x")],
                 marks=linux_only("Wine's console takes a lone Esc for the start of a sequence and drops it")),
])
def test_read_key(tty_run, scratch, typed, codes):
    steps = ["key"] * len([c for c in codes if c is not None])
    job = probe(tty_run, scratch, *steps)
    job.term.send(typed)
    job.term.wait_text("done")
    assert answers(job) == [f"key {c}" for c in codes if c is not None]
    assert job.finish() == 0


@linux_only("Wine's console, not the program, puts the bytes of a key together")
@pytest.mark.parametrize("pieces, codes", [
    (["\x1b[", "A"], [0, 72]),
    (["\x1b[1;", "5C"], [0, 116]),
    ([b"\xd1", b"\x83"], [0xE3]),  # у, its UTF-8 split after the lead byte
])
def test_a_key_that_comes_in_pieces_is_one_key(tty_run, scratch, pieces, codes):
    """A terminal may hand on the bytes of one key in more than one write:
    pieces a few milliseconds apart, well within the wait for the rest of a
    sequence, make the key they make whole."""
    job = probe(tty_run, scratch, *["key"] * len(codes))
    job.term.pump(0.2)
    job.term.child.delaybeforesend = None  # pexpect would wait 50 ms before each write
    for piece in pieces:
        job.term.send(piece)
        time.sleep(0.01)
    job.term.wait_text("done")
    assert answers(job) == [f"key {c}" for c in codes]
    assert job.finish() == 0


@linux_only("Wine's console takes a lone Esc for the start of a sequence and drops it")
def test_a_lone_esc_is_the_esc_key(tty_run, scratch):
    job = probe(tty_run, scratch, "key", "key")
    job.term.send("\x1b")
    time.sleep(0.2)
    job.term.send("x")
    job.term.wait_text("done")
    assert answers(job) == ["key 27", "key 120"]
    job.finish()


@linux_only("the settings are those of a Unix terminal")
@pytest.mark.parametrize("steps, typed, said", [
    (["key"], "y", ["key 121"]),
    (["number"], "45\r", ["45", "number 45 status 0"]),
])
def test_a_read_keeps_key_mode_when_another_program_puts_the_settings_back(tty_run, scratch, steps, typed, said):
    """Two tools of one pipeline ask at once: the one answered first puts
    the terminal's settings back while the other still reads. Its key was
    then echoed and waited for Enter, and its typed line came twice."""
    import termios
    job = probe(tty_run, scratch, *steps)
    job.term.pump(0.2)
    settings = job.settings_now()
    settings[3] |= termios.ICANON | termios.ECHO
    termios.tcsetattr(job.term.child.child_fd, termios.TCSANOW, settings)
    time.sleep(0.3)
    job.term.send(typed)
    job.term.wait_text("done")
    job.term.pump(0.2)
    shown = [line for line in job.term.text().split("\n") if line]
    assert shown == ["ready 1", *said, "done 0"], "no key waits for Enter, and none is shown by the terminal"
    assert job.finish() == 0


@linux_only("two programs read one Unix terminal")
def test_two_readers_of_one_terminal_each_take_a_key(tty_run, scratch):
    """Two tools of one pipeline wait for a key; both wake at the first and
    one takes it, then puts the terminal's settings back (done here by the
    test, so that it comes whichever took the key). The other's read once
    went on waiting, in the terminal's lines: its key waited for Enter."""
    import termios
    job = tty_run("keyboard_probe", ["key"], scratch, shell="{tool} & {tool}; wait")
    job.term.wait_for(lambda t: t.text().count("ready 1") == 2)
    job.term.pump(0.2)
    job.term.send("a")
    job.term.wait_text("key 97")
    settings = job.settings_now()
    settings[3] |= termios.ICANON | termios.ECHO
    termios.tcsetattr(job.term.child.child_fd, termios.TCSANOW, settings)
    time.sleep(0.3)
    job.term.send("b")
    job.term.wait_for(lambda t: t.text().count("done") == 2, timeout=5)
    assert sorted(answers(job)) == ["key 97", "key 98"]
    assert job.finish() == 0


def test_keys_typed_while_the_tool_runs_are_kept(tty_run, scratch):
    job = probe(tty_run, scratch, "pause", "number")
    job.term.send("77\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 77 status 0"]
    job.finish()


def test_keys_reach_a_tool_started_after_a_pause(tty_run, scratch):
    """Nothing runs for a while before the tool starts. Wine closes an
    unused desktop after a second; a console that starts a new one from
    the terminal never hands its keys to the program."""
    time.sleep(1.5)
    job = probe(tty_run, scratch, "number")
    job.term.send("12\r")
    job.term.wait_text("done")
    assert answers(job) == ["number 12 status 0"]
    assert job.finish() == 0


@pytest.mark.parametrize("step", ["key", "number"])
def test_break_at_a_key_read(tty_run, scratch, step):
    job = probe(tty_run, scratch, step)
    job.term.send("12" if step == "number" else "")
    job.term.pump(0.2)
    job.term.send("\x03")
    job.term.wait_text("done")
    assert job.term.text().count("^C") == 1
    # The probe ends with the break's code itself; only a tool's run ends
    # by SIGINT once the terminal is given back.
    assert "done 255" in job.term.text()
    assert job.finish() == 255


# Under Wine the signal goes to Wine's loader, not to the Windows program,
# and what puts the terminal back is Wine's console, not the program: the
# case would test Wine, with timings of its own.
@linux_only("Windows programs get no signals but the console's events")
@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGHUP])
def test_end_signals_at_a_key_read_restore_the_terminal(tty_run, scratch, signal_number):
    job = probe(tty_run, scratch, "key")
    job.term.pump(0.2)
    os.kill(job.pid(), signal_number)
    assert job.finish() == -signal_number


@pytest.mark.parametrize("stdin, steps, said, status", [
    (b"42\ny", ["number", "key"], ["number 42 status 0", "key 121"], 0),
    (b"\r\n 7 x\r\n", ["number"], ["number 7 status 0"], 0),
    (b"\x03\x1b[A", ["key", "key", "key"], ["key 3", "key 27", "key 91"], 0),
    (b"", ["key"], [], 162),
    (b"12", ["number"], [], 162),
])
def test_without_a_terminal_standard_input_is_the_keyboard(scratch, stdin, steps, said, status):
    result = run("keyboard_probe", *steps, cwd=scratch, stdin=stdin)
    out = result.stdout.decode()
    assert re.findall(r"^(?:key|number) .*$", out, re.M) == said
    assert result.returncode == status
    if status == 162:
        assert re.search(r"^Runtime error 162 at [0-9A-F]{4}:[0-9A-F]{4}\.\r$", out, re.M)


def test_a_closed_standard_input_ends_the_keyboard(scratch):
    import subprocess
    from conftest import tool_path
    result = subprocess.run([tool_path("keyboard_probe"), "key"], stdin=subprocess.DEVNULL, capture_output=True,
                            start_new_session=True, timeout=10)
    assert result.returncode == 162


@pytest.mark.parametrize("typed, value", [
    ("\x06\r", "5"),
    ("\x060\r", "50"),
    ("\x04\x04\x042\r", "52"),
])
def test_the_take_over_copies_blanks_too(tty_run, scratch, typed, value):
    """The line before starts with blanks: Ctrl-F and Ctrl-D copy them as
    any other byte."""
    job = probe(tty_run, scratch, "number", "number")
    job.term.send("  5\r")
    job.term.send(typed)
    job.term.wait_text("done")
    assert answers(job) == ["number 5 status 0", f"number {value} status 0"]
    assert job.finish() == 0


@linux_only("Windows has no FIFOs")
def test_a_break_drops_the_keys_typed_ahead(tty_run, scratch):
    """Keys typed while the tool waits for its input are not left for the
    next reader of the terminal once a break ended it."""
    from conftest import children_of
    os.mkfifo(scratch / "in.fifo")
    after = ('{tool}; saved=$(stty -g); stty -icanon min 0 time 10; '
             'left=$(dd bs=1 count=3 2>/dev/null); stty "$saved"; echo "left=[$left]"')
    job = tty_run("zeltu1", ["in.fifo", "out.txt"], scratch, shell=after)
    job.term.wait_text("└")
    held = os.open(scratch / "in.fifo", os.O_RDWR)  # a writer that never writes
    try:
        job.term.pump(0.3)
        job.term.send("abc")
        job.term.pump(0.3)
        tools = children_of(job.pid())
        assert len(tools) == 1
        os.kill(tools[0], signal.SIGINT)
        job.finish(timeout=10)
    finally:
        os.close(held)
    assert "left=[]" in job.term.text()
