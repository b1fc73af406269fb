# SPDX-License-Identifier: MIT
"""Ends that are no orderly stop: memory and file-size limits, a reader
that goes away, signals of every kind, the break key while a run waits or
works. Each ends with its message or its signal, with the terminal's
settings as they were, and the input unchanged."""

import os
import signal
import subprocess
import threading
import time

import pytest

from conftest import BREAK_STATUS, ON_WINE, QUIET, TOOLS, UTF8, children_of, crlf, fifo_end, linux_only, not_under_sanitizers, run, shell, tool_path

TEXT = crlf(*[(" " if i % 9 == 0 else "") + f"Строка {i} " + "слово " * (i % 13) for i in range(40000)])


def complete_output(tool, scratch, text, args=None):
    (scratch / "whole-in.txt").write_bytes(text)
    result = run(tool, "whole-in.txt", "whole-out.txt", *(args if args is not None else QUIET[tool]), cwd=scratch)
    assert result.returncode == 0
    return (scratch / "whole-out.txt").read_bytes()


LONG_LINE_CASES = [
    ("zeltu1", [], "cp866"), ("zeltu2", [], "cp866"), ("zeltu4", ["300"], "cp866"), ("zeltu5", ["60", "n"], "cp866"),
    ("zeltu5", ["0", "/y"], "cp866"), ("zeltu5", ["60", "n"], "utf-8"),
]


@linux_only("ulimit -v limits Wine itself, which cannot start")
@not_under_sanitizers
@pytest.mark.parametrize("tool, args, encoding", LONG_LINE_CASES)
def test_a_line_of_96_mb_runs_in_32_mb_of_address_space(tool, args, encoding, scratch):
    """No line is held whole: a line three times the address space goes
    through to its correct end, the same as without the limit."""
    unix = ["--unix"] if encoding == "utf-8" else []
    word = "абзац ".encode(encoding)
    text = b" " + word * (96_000_000 // len(word)) + b"\r\n" + "конец".encode(encoding) + b"\r\n"
    (scratch / "in.txt").write_bytes(text)
    command = " ".join([tool_path(tool), *unix, "in.txt", "{out}", *args])
    assert shell(command.format(out="expected.txt"), scratch).returncode == 0
    result = shell("ulimit -v 32768; exec " + command.format(out="out.txt"), scratch)
    assert result.returncode == 0, result.stdout[-300:]
    assert (scratch / "out.txt").read_bytes() == (scratch / "expected.txt").read_bytes()
    assert (scratch / "in.txt").read_bytes() == text


@linux_only("ulimit -v limits Wine itself, which cannot start")
@not_under_sanitizers
@pytest.mark.parametrize("line, written", [
    (b" " * 96_000_000, b"\r\n  text\r\n"),
    (b" " * 96_000_000 + b"x", b" " * 96_000_000 + b"x\r\n   text\r\n"),
], ids=["a mark line", "spaces and then text"])
def test_a_line_of_96_mb_of_spaces_is_decided_as_it_is_read(line, written, scratch):
    """zeltu4 counts leading spaces, never holds them: a mark line of 96 MB
    of spaces is written empty, and one with text behind them unchanged."""
    text = b"title\r\n" + line + b"\r\n" + b"   text\r\n"
    (scratch / "in.txt").write_bytes(text)
    result = shell(f"ulimit -v 32768; exec {tool_path('zeltu4')} in.txt out.txt 2", scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == b"title\r\n" + written
    assert (scratch / "in.txt").read_bytes() == text


def limit_where_the_buffers_fail(scratch):
    """The smallest address-space limit, in KB, under which zeltu1 starts
    but cannot have its line buffers; None if there is none up to 8 MB."""
    (scratch / "small.txt").write_bytes(crlf("строка") * 40000)
    for limit in range(2000, 8001, 50):
        result = shell(f"ulimit -v {limit}; exec {tool_path('zeltu1')} /dev/stdin out.txt < small.txt", scratch)
        if result.returncode == 8:
            return limit
    return None


@linux_only("ulimit -v limits Wine itself, which cannot start")
@not_under_sanitizers
def test_a_failed_allocation_is_the_stop_with_code_8(scratch):
    """Lines need no memory of their own any more; the buffers of the files
    still do, and a limit they do not fit in ends the run with stop 8."""
    limit = limit_where_the_buffers_fail(scratch)
    assert limit is not None, "no limit up to 8 MB gave stop 8"
    result = shell(f"ulimit -v {limit}; exec {tool_path('zeltu1')} /dev/stdin out.txt < small.txt", scratch)
    assert result.returncode == 8
    assert result.stdout.startswith(b"Runtime error 008 at ")
    assert b"terminate called" not in result.stderr


@linux_only("ulimit -v limits Wine itself, which cannot start")
@not_under_sanitizers
@pytest.mark.parametrize("tool", TOOLS)
def test_no_memory_limit_makes_a_tool_abort(tool, scratch):
    """From a pipe, under every limit: the run ends orderly or with the stop
    of code 8, never by an exception that escapes (status 134)."""
    (scratch / "in.txt").write_bytes(crlf("строка", " абзац " * 50000, "конец"))
    # Finely where the program barely starts, where it once aborted.
    for limit in [*range(2000, 3200, 20), *range(3200, 12001, 750)]:
        result = shell(f"ulimit -v {limit}; cat in.txt | {tool_path(tool)} /dev/stdin out.txt {' '.join(QUIET[tool])}",
                       scratch)
        if any(loader in result.stderr for loader in (b"error while loading shared libraries",
                                                      b"cannot allocate TLS data structures")):
            continue  # too little for the dynamic loader even to start the program
        assert result.returncode in (0, 8), (limit, result.returncode, result.stderr[-200:])
        assert b"terminate called" not in result.stderr
        if result.returncode == 8:
            assert result.stdout.startswith(b"Runtime error 008 at ")


@linux_only("ulimit -v limits Wine itself, which cannot start")
@not_under_sanitizers
def test_out_of_memory_in_a_terminal_restores_it(tty_run, scratch):
    limit = limit_where_the_buffers_fail(scratch)
    assert limit is not None
    job = tty_run("zeltu1", ["/dev/stdin", "out.txt"], scratch, shell=f"ulimit -v {limit}; exec {{tool}} < small.txt")
    assert job.finish() == 8
    assert "Runtime error 008 at " in job.term.text()


@linux_only("Wine leaves SIGXFSZ at its default: the file-size limit kills it")
@not_under_sanitizers
def test_the_file_size_limit_is_a_full_disk(scratch):
    whole = complete_output("zeltu1", scratch, TEXT)
    (scratch / "in.txt").write_bytes(TEXT)
    result = shell(f"ulimit -f 1000; exec {tool_path('zeltu1')} in.txt out.txt", scratch)
    assert result.returncode == 101
    assert result.stdout.startswith(b"Runtime error 101 at ")
    kept = (scratch / "out.txt").read_bytes()
    assert 0 < len(kept) < len(whole) and len(kept) % 128 == 0 and whole.startswith(kept)


# Texts by name: the whole texts would make the test's name, which pytest
# puts in the environment of the runs.
LIMIT_TEXTS = {
    "long text": TEXT,
    "short text": crlf(*[(" " if i % 9 == 0 else "") + f"Строка {i} " + "слово " * (i % 5) for i in range(80)]),
    "one long line": b"".join(b"%07d" % i for i in range(150000)) + b"\r\n",
}


@linux_only("Wine leaves SIGXFSZ at its default: the file-size limit kills it")
@not_under_sanitizers
@pytest.mark.parametrize("tool, text, limit", [
    # Limits in bytes that cut a block: in the first full buffer, in a later
    # one, at the close of a short text, within the first block, and in a
    # line written straight from where it stands.
    *[(tool, "long text", 1000) for tool in TOOLS],
    ("zeltu1", "long text", 3 * 128 * 1024 + 77),
    ("zeltu5", "short text", 1000),
    ("zeltu2", "short text", 127),
    ("zeltu1", "one long line", 600001),
])
def test_a_write_cut_short_by_the_file_size_limit_is_cut_back_to_its_last_block(tool, text, limit, scratch):
    text = LIMIT_TEXTS[text]
    whole = complete_output(tool, scratch, text)
    assert len(whole) > limit
    (scratch / "in.txt").write_bytes(text)
    command = " ".join([tool_path(tool), "in.txt", "out.txt", *QUIET[tool]])
    result = shell(f"exec prlimit --fsize={limit} {command}", scratch)
    assert result.returncode == 101
    assert result.stdout.startswith(b"Runtime error 101 at ")
    kept = (scratch / "out.txt").read_bytes()
    assert len(kept) == limit - limit % 128 and whole.startswith(kept)
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("output", [
    pytest.param("/dev/stdout", marks=linux_only("/dev/stdout names the output of the Wine server")), "-"])
def test_a_reader_that_goes_away_ends_the_run_by_sigpipe(tool, output, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    job = subprocess.Popen([tool_path(tool), "in.txt", output, *QUIET[tool]], cwd=scratch, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    assert len(job.stdout.read(10)) == 10
    job.stdout.close()  # as head -c 10 does
    screen = job.stderr.read()
    # A Windows program ends quietly with the status that SIGPIPE gives.
    assert job.wait(timeout=60) == (128 + signal.SIGPIPE if ON_WINE else -signal.SIGPIPE)
    assert b"Runtime error" not in screen
    assert (scratch / "in.txt").read_bytes() == TEXT


@linux_only("a Windows program gets no SIGPIPE: it ends with 141 whatever its parent ignores")
def test_a_reader_that_goes_away_is_a_failure_when_sigpipe_is_ignored(scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    job = subprocess.Popen([tool_path("zeltu1"), "in.txt", "-"], cwd=scratch, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                           preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
    job.stdout.read(10)
    job.stdout.close()
    screen = job.stderr.read()
    assert job.wait(timeout=60) == 31
    assert b"Runtime error 031 at " in screen, "the message goes to the screen: standard output is the dead pipe"
    assert (scratch / "in.txt").read_bytes() == TEXT


def test_a_reader_that_goes_away_in_a_terminal_restores_it(tty_run, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    job = tty_run("zeltu1", ["in.txt", "-"], scratch, shell="{tool} 2>/dev/null | head -c 10 >/dev/null")
    assert job.finish() == 0  # the status of head, the last of the pipeline


@linux_only("Windows programs get no signals but the console's events")
@pytest.mark.parametrize("signal_number", [
    signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM, signal.SIGTERM, signal.SIGHUP, signal.SIGUSR2, signal.SIGXCPU,
    signal.SIGVTALRM, signal.SIGPROF, signal.SIGPWR, signal.SIGRTMIN, signal.SIGRTMAX,
    # The signals of a program's own faults, sent by kill: no fault to run
    # again, so the signal itself is raised and ends the run.
    *(pytest.param(number, marks=pytest.mark.skipif(
        os.environ.get("ZELTU_SANITIZED") == "1", reason="the sanitizer runtime takes this signal for its own report"))
      for number in (signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE)),
    signal.SIGILL, signal.SIGTRAP, signal.SIGSYS, signal.SIGABRT,
])
def test_every_ending_signal_restores_the_terminal_at_a_key_prompt(tty_run, scratch, signal_number):
    (scratch / "in.txt").write_bytes(crlf("abc"))
    job = tty_run("zeltu5", ["in.txt", "out.txt", "40"], scratch)
    job.term.wait_text("(Y/N)")
    os.kill(job.pid(), signal_number)
    assert job.finish() == -signal_number  # the settings are compared by finish()
    assert not (scratch / "out.txt").exists()


@linux_only("Windows programs get no signals but the console's events")
def test_the_quit_key_during_a_run_restores_the_terminal(tty_run, scratch):
    os.mkfifo(scratch / "in.fifo")
    job = tty_run("zeltu1", ["in.fifo", "out.txt"], scratch)
    job.term.wait_text("└")
    with fifo_end(scratch / "in.fifo", "wb") as fifo:
        fifo.write(crlf(" a"))
        fifo.flush()
        job.term.pump(0.2)
        job.term.send("\x1c")  # Ctrl-\
        assert job.finish() == -signal.SIGQUIT


@linux_only("Windows has no job control")
def test_stopped_and_continued_at_a_key_prompt_the_key_needs_no_enter(terminal, scratch):
    """A job of an interactive shell, stopped at its key prompt and brought
    back with fg, reads its key without Enter again."""
    (scratch / "in.txt").write_bytes(crlf("abc"))
    shell = terminal("/bin/bash", ["--norc", "--noprofile", "-i"], scratch)
    shell.send(f"stty -g > before.stty; {tool_path('zeltu5')} in.txt out.txt 40\r")
    shell.wait_text("(Y/N)")
    tools = children_of(shell.child.pid)
    assert len(tools) == 1
    os.kill(tools[0], signal.SIGTSTP)
    shell.wait_for(lambda t: "Stopped" in t.text())
    shell.send("fg\r")
    shell.pump(0.5)
    shell.send("y")  # no Enter
    shell.wait_for(lambda t: (scratch / "out.txt").exists(), timeout=10)
    shell.send("stty -g > after.stty; exit\r")
    shell.wait_exit()
    assert (scratch / "out.txt").read_bytes() == crlf("", "abc")
    assert (scratch / "before.stty").read_text() == (scratch / "after.stty").read_text()


@pytest.mark.parametrize("tool", TOOLS)
def test_the_break_key_leaves_a_pipe_read_that_waits(tty_run, scratch, tool):
    """Standard input is a pipe whose writer, the tool itself, sends
    nothing: the read that waits on it is left at once."""
    silent_pipe = ("exec /usr/bin/python3 -c 'import os, sys; read, write = os.pipe(); os.set_inheritable(write, True); "
                   "os.dup2(read, 0); os.execv(sys.argv[1], sys.argv[1:])' {tool}")
    job = tty_run(tool, ["-", "out.txt", *QUIET[tool]], scratch, shell=silent_pipe)
    job.term.wait_text("└" if tool != "zeltu5" else "строки)")
    job.term.pump(0.3)
    job.term.send("\x03")
    assert job.finish(timeout=10) == BREAK_STATUS
    # Under Wine the terminal echoes the key too: while no console read
    # waits, Wine leaves it in its echoing mode.
    assert job.term.text().count("^C") == (2 if ON_WINE else 1)
    assert (scratch / "out.txt").read_bytes() == b""


@linux_only("Windows has no FIFOs")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("writer", ["none", "silent"])
@pytest.mark.parametrize("sent_by", ["key", "kill"])
def test_the_break_key_leaves_a_fifo_that_waits(tty_run, scratch, tool, writer, sent_by):
    """The open of a FIFO without a writer, and the read of one whose writer
    sends nothing, are left at once. ^C is shown once: the terminal echoes
    the key itself, and the tool shows it for a SIGINT that kill sent. The
    output is made once the input is open, before the first read: the
    read that waits leaves it empty."""
    os.mkfifo(scratch / "in.fifo")
    job = tty_run(tool, ["in.fifo", "out.txt", *QUIET[tool]], scratch)
    job.term.wait_text("└" if tool != "zeltu5" else "строки)")
    held = None
    if writer == "silent":
        held = os.open(scratch / "in.fifo", os.O_RDWR)  # a writer that never writes
    job.term.pump(0.3)
    if sent_by == "key":
        job.term.send("\x03")
    else:
        os.kill(job.pid(), signal.SIGINT)
    try:
        assert job.finish(timeout=10) == BREAK_STATUS
    finally:
        if held is not None:
            os.close(held)
    assert job.term.text().count("^C") == 1
    if writer == "none":
        assert not (scratch / "out.txt").exists()
    else:
        assert (scratch / "out.txt").read_bytes() == b""


@linux_only("Windows has no FIFOs")
@pytest.mark.parametrize("tool", TOOLS)
def test_the_break_key_is_acted_on_at_the_next_line(tty_run, scratch, tool):
    """The tool works on lines fed through a FIFO; the break key ends it
    before the text ends, and the output holds the full 128-byte blocks of
    the lines handed over."""
    first = TEXT[:200000]
    first = first[:first.rindex(b"\r\n") + 2]
    fed = complete_output(tool, scratch, first)
    os.mkfifo(scratch / "in.fifo")
    job = tty_run(tool, ["in.fifo", "out.txt", *QUIET[tool]], scratch)
    with fifo_end(scratch / "in.fifo", "wb") as fifo:
        fifo.write(first)
        fifo.flush()
        time.sleep(0.5)  # the tool has read it all and waits for more
        job.term.send("\x03")
        assert job.finish(timeout=10) == BREAK_STATUS
    kept = (scratch / "out.txt").read_bytes()
    assert (scratch / "whole-in.txt").read_bytes() == first
    # zeltu2 and zeltu4 may hold back the last lines read: they look ahead.
    assert len(kept) % 128 == 0 and fed.startswith(kept) and len(fed) - len(kept) < 128 + 300


@linux_only("Windows has no /dev/zero")
@pytest.mark.parametrize("tool, args", [("zeltu1", []), ("zeltu2", []), ("zeltu4", ["3"]), ("zeltu5", ["10", "y"]),
                                        ("zeltu5", ["--unix", "10", "y"])])
def test_a_kill_int_ends_a_line_that_never_ends(tool, args, scratch):
    """/dev/zero is one endless line: a break was acted on only when a line
    ended, so the run never did. Now it ends by SIGINT within the line, and
    the output keeps full 128-byte blocks of its bytes."""
    options = [arg for arg in args if arg.startswith("--")]
    parameters = [arg for arg in args if not arg.startswith("--")]
    process = subprocess.Popen([tool_path(tool), "-q", *options, "/dev/zero", "out.txt", *parameters], cwd=scratch,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        deadline = time.monotonic() + 10
        while (not (scratch / "out.txt").exists() or (scratch / "out.txt").stat().st_size < 1_000_000) \
                and time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(signal.SIGINT)
        assert process.wait(timeout=10) == -signal.SIGINT
    finally:
        process.kill()
        process.wait()
    kept = (scratch / "out.txt").read_bytes()
    assert len(kept) >= 1_000_000 and len(kept) % 128 == 0
    assert set(kept) <= ({0, 13, 10} if tool == "zeltu5" else {0}), "zeltu5 -y writes an empty line ahead"


@linux_only("Windows has no FIFOs")
def test_the_break_key_leaves_an_output_that_does_not_drain(tty_run, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    os.mkfifo(scratch / "out.fifo")
    job = tty_run("zeltu1", ["in.txt", "out.fifo"], scratch)
    held = os.open(scratch / "out.fifo", os.O_RDWR)  # a reader that never reads
    try:
        job.term.pump(0.5)
        job.term.send("\x03")
        assert job.finish(timeout=10) == BREAK_STATUS
    finally:
        os.close(held)
    assert (scratch / "in.txt").read_bytes() == TEXT


def test_an_input_cut_short_while_it_is_read_ends_where_it_was_cut(scratch):
    """The tool reads what the file holds, as cat does; the output is the
    result of the lines it read, the last one ended."""
    text = crlf(*["строка текста " * 4] * 200000)  # about 12 MB
    whole = complete_output("zeltu1", scratch, text)
    (scratch / "in.txt").write_bytes(text)
    os.mkfifo(scratch / "out.fifo")
    tool = subprocess.Popen([tool_path("zeltu1"), "in.txt", "out.fifo"], cwd=scratch, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    got = []
    with fifo_end(scratch / "out.fifo", "rb") as fifo:
        got.append(fifo.read(1000))  # the tool is running
        os.truncate(scratch / "in.txt", 0)
        drained = threading.Thread(target=lambda: got.append(fifo.read()))
        drained.start()
        assert tool.wait(timeout=60) == 0
        drained.join()
    out = b"".join(got)
    assert 0 < len(out) < len(whole)
    last = out[:-2].rfind(b"\r\n") + 2
    assert whole.startswith(out[:last]), "whole lines up to the cut"
    assert out.endswith(b"\r\n")
