# SPDX-License-Identifier: MIT
"""The tools in pipelines and scripts: pipes written in blocks, "-" for the
standard streams, questions shown on the terminal,
one write per screen line, the screen in the locale's character set."""

import fcntl
import os
import re
import shutil
import subprocess
import time

import pytest

from conftest import (BIN, QUIET, TOOLS, UTF8, crlf, linux_only, not_under_sanitizers, run, run_program, screen_text,
                      shell, tool_path, windows_path, wine_only)

TEXT = crlf(*[(" " if i % 9 == 0 else "") + f"Строка {i} " + "слово " * (i % 13) for i in range(30000)])
FIRST_BANNER_LINE = {
    "zeltu1": "┌───────────────────────────────────────────────┐",
    "zeltu2": "┌────────────────────────────────────────────────────┐",
    "zeltu4": "┌──────────────────────────────────────────────────────┐",
    "zeltu5": "Перевод файла, содержащего длинные строки (равные абзацу) в файл,",
}


@wine_only("a pipe of CreatePipe, which a Windows program hands to the tool")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("output", ["out.txt", "-"])
def test_a_windows_pipe_whose_writer_has_gone_ends_the_text(tool, output, scratch):
    """Read from such a pipe after its writer closed it, Windows answers
    ERROR_BROKEN_PIPE: the end of the text, as with a file, not a failure."""
    (scratch / "in.txt").write_bytes(TEXT)
    expected = run(tool, "in.txt", "-", *QUIET[tool], cwd=scratch).stdout
    result = run_program(tool_path("pipe_feeder"), ["in.txt", windows_path(BIN / f"{tool}.exe"), "-", output,
                                                    *QUIET[tool]], cwd=scratch)
    assert result.returncode == 0, result.stdout[-200:] + result.stderr[-300:]
    assert (result.stdout if output == "-" else (scratch / "out.txt").read_bytes()) == expected
    assert (scratch / "in.txt").read_bytes() == TEXT


def writes_to(trace, descriptor):
    return [line for line in trace.splitlines() if re.match(rf"^(\d+ +)?write\({descriptor},", line)]


def output_writes(trace, output):
    """The writes of a trace that went to the output named on the command line."""
    if output == "-":
        return writes_to(trace, 1)
    opened = re.search(rf'openat\([^,]+, "{re.escape(output)}", [^)]*\) = (\d+)', trace)
    assert opened, f"no open of {output} in the trace"
    return writes_to(trace, int(opened.group(1)))


def needs_strace(test):
    return not_under_sanitizers(
        pytest.mark.skipif(shutil.which("strace") is None, reason="strace is not installed")(test))


@linux_only("strace sees Wine's writes, not the program's")
@needs_strace
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("output", ["/dev/stdout", "-"])
def test_a_pipe_is_written_in_large_blocks(tool, output, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    args = " ".join(QUIET[tool])
    result = shell(f"strace -o trace.txt -e trace=write,openat {tool} in.txt {output} {args} 2>/dev/null | cat > out.txt",
                   scratch)
    assert result.returncode == 0
    blocks = output_writes((scratch / "trace.txt").read_text(), output)
    assert 0 < len(blocks) <= len(TEXT) // (64 * 1024) + 2, f"{len(blocks)} writes for {len(TEXT)} bytes"
    assert (scratch / "out.txt").read_bytes() == run(tool, "in.txt", "/dev/stdout", *QUIET[tool], cwd=scratch).stdout


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("line", [
    "{tool} - - {args} < in.txt > out.txt",
    "{tool} - out.txt {args} < in.txt",
    "{tool} in.txt - {args} > out.txt",
    "cat in.txt | {tool} - - {args} | cat > out.txt",
])
def test_a_dash_is_the_standard_stream(tool, line, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    expected = run(tool, "in.txt", "by-name.txt", *QUIET[tool], cwd=scratch)
    assert expected.returncode == 0
    result = shell(line.format(tool=tool, args=" ".join(QUIET[tool])), scratch)
    assert result.returncode == 0, screen_text(result.stderr)
    assert (scratch / "out.txt").read_bytes() == (scratch / "by-name.txt").read_bytes()


@linux_only("the writer holds the pipe open from a shell")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("at", ["in the first read", "after many reads", "first"])
def test_a_ctrl_z_ends_a_pipe_without_waiting_for_its_writer(tool, at, scratch):
    # The text before the Ctrl-Z is all there is, although the writer goes
    # on and never closes the pipe while the tool runs.
    text = {"in the first read": TEXT[:5000], "after many reads": TEXT, "first": b""}[at]
    (scratch / "in.txt").write_bytes(text + b"\x1a")
    (scratch / "cut.txt").write_bytes(text)
    expected = run(tool, "cut.txt", "by-name.txt", *QUIET[tool], cwd=scratch)
    assert expected.returncode == 0
    args = " ".join(QUIET[tool])
    started = time.monotonic()
    result = shell(f"{{ cat in.txt; echo more; sleep 60; }} | {{ {tool} - out.txt {args}; echo $? > status.txt; "
                   "kill 0; }", scratch)
    assert time.monotonic() - started < 30, "the tool waited for the writer"
    assert (scratch / "status.txt").read_text().strip() == "0", screen_text(result.stderr)
    assert (scratch / "out.txt").read_bytes() == (scratch / "by-name.txt").read_bytes()


@linux_only("pipe sizes are Linux's")
@pytest.mark.parametrize("side", ["output", "input"])
@pytest.mark.parametrize("before, after", [
    (16 * os.sysconf("SC_PAGESIZE"), max(256 * 1024, 16 * os.sysconf("SC_PAGESIZE"))),  # the system's own size
    (1024 * 1024, 1024 * 1024),  # sized by its maker: larger
    (4096, 4096),  # and smaller
])
def test_a_pipe_of_the_systems_size_is_grown_to_take_a_whole_buffer(side, before, after, scratch):
    text = TEXT[:3000]
    (scratch / "in.txt").write_bytes(text)
    assert run("zeltu1", "in.txt", "by-name.txt", cwd=scratch).returncode == 0
    read_end, write_end = os.pipe()
    try:
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, before)
        if side == "output":
            result = subprocess.run([tool_path("zeltu1"), "-q", "in.txt", "-"], cwd=scratch, stdin=subprocess.DEVNULL,
                                    stdout=write_end, stderr=subprocess.PIPE, timeout=60)
            written = os.read(read_end, 1 << 20)
        else:
            os.write(write_end, text)
            os.close(write_end)
            write_end = -1
            result = subprocess.run([tool_path("zeltu1"), "-q", "-", "out.txt"], cwd=scratch, stdin=read_end,
                                    stderr=subprocess.PIPE, timeout=60)
            written = (scratch / "out.txt").read_bytes()
        assert result.returncode == 0, screen_text(result.stderr)
        assert written == (scratch / "by-name.txt").read_bytes()
        assert fcntl.fcntl(read_end, fcntl.F_GETPIPE_SZ) == after
    finally:
        os.close(read_end)
        if write_end >= 0:
            os.close(write_end)


def test_a_pipeline_of_utf8_text_through_iconv(scratch):
    prose = "«Тихо», — сказал он.\nИ ветер гнал облака над полями, а старый мельник смотрел на воду.\n"
    (scratch / "a.txt").write_text(prose * 50, encoding="utf-8")
    result = shell("iconv -f UTF-8 -t CP866//TRANSLIT a.txt | sed 's/$/\\r/' | zeltu5 - - 30 /y "
                   "| iconv -f CP866 -t UTF-8", scratch)
    assert result.returncode == 0, screen_text(result.stderr)
    lines = result.stdout.decode("utf-8").split("\r\n")
    assert lines[0] == "" and all(len(line) <= 30 for line in lines)
    assert "<<Тихо>>, -- сказал он." in lines, "« » and — are not in code page 866: iconv spells them"


@pytest.mark.parametrize("output, messages", [
    ("out.txt", "2>log.txt"), ("out.txt", "2>/dev/null"), ("-", ">out.txt 2>log.txt")])
def test_questions_stay_on_the_terminal_when_standard_error_is_elsewhere(tty_run, scratch, output, messages):
    (scratch / "in.txt").write_bytes(crlf(*["строка " * 12] * 10))
    job = tty_run("zeltu5", ["in.txt", output], scratch, redirect=messages)
    job.answer_zeltu5(40, "y")
    assert job.finish() == 0
    screen = job.term.text()
    assert "40" in screen, "the typed answer is echoed on the terminal"
    assert "Перевод файла" not in screen, "the banner stays on standard error"
    if "log.txt" in messages:
        log = screen_text((scratch / "log.txt").read_bytes())
        assert log.startswith("Перевод файла") and "Введите" not in log
    assert (scratch / "out.txt").read_bytes().startswith(b"\r\n")


@linux_only("strace sees Wine's writes, not the program's")
@needs_strace
@pytest.mark.parametrize("tool", TOOLS)
def test_each_screen_line_is_one_write_ending_with_lf(tool, scratch):
    result = shell(f"strace -s 100000 -o trace.txt -e trace=write -e signal=none {tool} missing.txt out.txt {' '.join(QUIET[tool])}",
                   scratch)
    assert result.returncode == 2
    screen = screen_text(result.stderr)
    assert "\r" not in screen
    lines = screen.split("\n")[:-1]
    assert lines[-1] == "Файл missing.txt не найден!"
    writes = writes_to((scratch / "trace.txt").read_text(), 2)
    assert len(writes) == len(lines), writes
    assert all(w.split(", ", 1)[1].rsplit('"', 1)[0].endswith("\\n") for w in writes)


@pytest.fixture
def koi8r_locale(russian_locale):
    return russian_locale("KOI8-R")


@linux_only("a Windows program has no locale: its screen is code page 866")
@pytest.mark.parametrize("tool", TOOLS)
def test_the_screen_is_in_the_locales_character_set(tool, scratch, koi8r_locale):
    result = run(tool, "missing.txt", "out.txt", *QUIET[tool], cwd=scratch, env=koi8r_locale)
    lines = result.stderr.split(b"\n")
    assert lines[0] == FIRST_BANNER_LINE[tool].encode("koi8-r")
    assert "Файл missing.txt не найден!".encode("koi8-r") in lines


def test_a_terminal_of_the_locales_character_set_types_in_it(tty_run, scratch, koi8r_locale):
    """A Cyrillic letter typed in KOI8-R is never taken for Y or N."""
    (scratch / "in.txt").write_bytes(crlf("abc"))
    job = tty_run("zeltu5", ["in.txt", "out.txt", "40"], scratch, env=koi8r_locale)
    job.term.wait_for(lambda t: b"(Y/N)" in t.raw)
    job.term.send("н".encode("koi8-r") + b"n")
    assert job.finish() == 0
    assert (scratch / "out.txt").read_bytes() == crlf("abc")


@linux_only("a Windows program has no locale: its screen is code page 866")
def test_without_the_locales_letters_the_screen_spells_them(scratch):
    result = run("zeltu1", "missing.txt", "out.txt", cwd=scratch, env={"LC_ALL": "C", "LANG": "C"})
    assert result.returncode == 2
    assert all(byte < 128 for byte in result.stderr), "ASCII only"
    assert b"missing.txt" in result.stderr


@linux_only("TERM means nothing to a Windows console")
@pytest.mark.parametrize("term, cleared", [("xterm", True), ("dumb", False), (None, False)])
def test_the_screen_is_cleared_only_for_a_terminal_that_can(terminal, scratch, term, cleared):
    (scratch / "in.txt").write_bytes(b"")
    env = {"TERM": term} if term else {}
    command = ["/usr/bin/env"] + ([] if term else ["-u", "TERM"]) + [tool_path("zeltu5"), "in.txt", "out.txt", "1", "n"]
    t = terminal(command[0], command[1:], scratch, env=env)
    t.wait_exit()
    assert (b"\x1b[2J" in t.raw) == cleared
