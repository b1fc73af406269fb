# SPDX-License-Identifier: MIT
"""Faults of the machine, on the real programs in a scratch folder: a full
or read-only file system, a full device, an input cut short while it is
read, very large inputs, and the end signals. The input is never changed,
and after a stop the output holds exactly the full 128-byte blocks handed
over before it."""

import hashlib
import os
import shutil
import signal
import subprocess

import pytest

from conftest import NO_ROOT_REASON, QUIET, crlf, fifo_end, linux_only, may_run_as_root, not_under_sanitizers, run, tool_path

needs_private_mounts = pytest.mark.skipif(
    not may_run_as_root() or shutil.which("unshare") is None,
    reason=f"a private mount namespace needs unshare and root; {NO_ROOT_REASON}")


def in_private_tmpfs(options, command, cwd):
    """Runs a shell command with a tmpfs of the given options on ./small,
    mounted in a mount namespace of its own: nothing stays mounted on the
    host, whatever becomes of the test. The command copies out what the
    test looks at."""
    (cwd / "small").mkdir()
    script = f"mount -t tmpfs -o {options} tmpfs small && {command}"
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script], cwd=cwd,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120, start_new_session=True)


def prose(lines):
    """A text with red lines, empty lines and long lines."""
    parts = []
    for i in range(lines):
        parts.append((" " if i % 7 == 0 else "") + f"Строка {i} " + "слово " * (i % 23))
        if i % 11 == 0:
            parts.extend(["", ""])
    return crlf(*parts)


def complete_result(tool, scratch, text):
    (scratch / "whole-in.txt").write_bytes(text)
    result = run(tool, "whole-in.txt", "whole-out.txt", *QUIET[tool], cwd=scratch)
    assert result.returncode == 0
    return (scratch / "whole-out.txt").read_bytes()


@linux_only("the Wine server outside the private mount namespace opens the files")
@needs_private_mounts
@pytest.mark.parametrize("tool", ["zeltu1", "zeltu2", "zeltu4", "zeltu5"])
def test_a_full_file_system_stops_with_101_and_keeps_whole_blocks(tool, scratch):
    text = prose(20000)
    whole = complete_result(tool, scratch, text)
    (scratch / "in.txt").write_bytes(text)
    result = in_private_tmpfs("size=256k", f"{tool_path(tool)} in.txt small/out.txt {' '.join(QUIET[tool])};"
                              " status=$?; cp small/out.txt kept.txt; exit $status", scratch)
    assert result.returncode == 101
    assert result.stdout.startswith(b"Runtime error 101 at ")
    kept = (scratch / "kept.txt").read_bytes()
    assert 0 < len(kept) < len(whole)
    assert len(kept) % 128 == 0
    assert whole.startswith(kept)
    assert (scratch / "in.txt").read_bytes() == text


@linux_only("the Wine server outside the private mount namespace opens the files")
@needs_private_mounts
def test_a_read_only_file_system_stops_with_150(scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    result = in_private_tmpfs("ro,size=64k", f"{tool_path('zeltu1')} in.txt small/out.txt;"
                              " status=$?; test ! -e small/out.txt || exit 99; exit $status", scratch)
    assert result.returncode == 150
    assert result.stdout.startswith(b"Runtime error 150 at ")
    assert (scratch / "in.txt").read_bytes() == crlf("text")


def peak_run(args, cwd):
    """Runs a tool; gives its exit status and its peak resident memory in KB.
    GNU time starts it: a child forked from this big process would count the
    parent's memory in its peak."""
    report = cwd / "peak.txt"
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *args], cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    return result.returncode, int(report.read_text().split()[-1])


def digest(path):
    sha = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            sha.update(block)
    return sha.hexdigest()


@pytest.fixture
def ram_scratch():
    """A scratch folder on the RAM disk, for the large files."""
    import tempfile
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=base) as folder:
        yield __import__("pathlib").Path(folder)


@linux_only("the memory measured would be Wine's")
@not_under_sanitizers
def test_a_1_gib_input_runs_in_a_few_mb(ram_scratch):
    line = ("Текст без красной строки, " * 3).encode("cp866") + b"\r\n"
    block = line * ((1 << 20) // len(line) + 1)
    with open(ram_scratch / "big.txt", "wb") as f:
        for _ in range((1 << 30) // len(block) + 1):
            f.write(block)
    status, peak = peak_run([tool_path("zeltu1"), "big.txt", "out.txt"], ram_scratch)
    assert status == 0
    assert os.path.getsize(ram_scratch / "out.txt") == os.path.getsize(ram_scratch / "big.txt")
    assert digest(ram_scratch / "out.txt") == digest(ram_scratch / "big.txt")
    assert peak < 4 * 1024, f"peak memory {peak} KB"


@linux_only("the memory measured would be Wine's")
@not_under_sanitizers
def test_a_single_line_of_200_mb(ram_scratch):
    word = "абзац ".encode("cp866")
    with open(ram_scratch / "line.txt", "wb") as f:
        f.write(b" ")
        for _ in range(200):
            f.write(word * (1_000_000 // len(word)))
        f.write(b"\r\n")
    size = os.path.getsize(ram_scratch / "line.txt")
    status, peak = peak_run([tool_path("zeltu1"), "line.txt", "out.txt"], ram_scratch)
    assert status == 0
    assert os.path.getsize(ram_scratch / "out.txt") == size + 2, "the line comes through whole"
    assert peak < 4 * 1024, f"peak memory {peak} KB for a line of {size} bytes"
    status, peak = peak_run([tool_path("zeltu5"), "line.txt", "wrapped.txt", "60", "n"], ram_scratch)
    assert status == 0
    assert peak < 4 * 1024, f"peak memory {peak} KB for a line of {size} bytes"
    with open(ram_scratch / "wrapped.txt", "rb") as f:
        longest = max(len(piece) for piece in f.read(10_000_000).split(b"\r\n"))
    assert longest < 60


@linux_only("the Wine server outside the private mount namespace opens the files")
@needs_private_mounts
@not_under_sanitizers
def test_endless_zeros_run_until_the_output_is_full(scratch):
    """/dev/zero is one line without an end: it goes through in pieces, in a
    few MB, until the file system is full."""
    result = in_private_tmpfs("size=2m", f"ulimit -v 32768; {tool_path('zeltu1')} /dev/zero small/out.txt;"
                              " status=$?; cmp -s -n $(stat -c %s small/out.txt) small/out.txt /dev/zero || exit 99;"
                              " exit $status", scratch)
    assert result.returncode == 101, result.stderr[-300:]
    assert result.stdout.startswith(b"Runtime error 101 at ")


@linux_only("Windows programs get no signals but the console's events")
@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGHUP])
def test_end_signals_during_a_run(tty_run, scratch, signal_number):
    os.mkfifo(scratch / "in.fifo")
    job = tty_run("zeltu2", ["in.fifo", "out.txt"], scratch)
    job.term.wait_text("└")
    with fifo_end(scratch / "in.fifo", "wb") as fifo:
        fifo.write(crlf("a", "", "b"))
        fifo.flush()
        job.term.pump(0.2)
        os.kill(job.pid(), signal_number)
        assert job.finish() == -signal_number


@linux_only("Windows programs get no signals but the console's events")
@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGHUP])
def test_end_signals_at_the_indent_prompt(tty_run, scratch, signal_number):
    (scratch / "in.txt").write_bytes(crlf("", "p"))
    job = tty_run("zeltu4", ["in.txt", "out.txt"], scratch)
    job.term.wait_text("строке:")
    os.kill(job.pid(), signal_number)
    assert job.finish() == -signal_number
    assert not (scratch / "out.txt").exists()


@linux_only("Windows has no background jobs of a terminal")
def test_a_tool_in_the_background_leaves_the_terminal_alone(terminal, scratch):
    """Started with & from an interactive shell, the tool finishes without
    being stopped by the terminal, and the settings stay as they were."""
    (scratch / "in.txt").write_bytes(crlf(" a"))
    shell = terminal("/bin/bash", ["--norc", "--noprofile", "-i"], scratch)
    shell.send(f"stty -g > before.stty; {tool_path('zeltu1')} in.txt out.txt 2>/dev/null & wait $!; "
               "echo status=$?; stty -g > after.stty\r")
    shell.wait_for(lambda t: "status=0" in t.raw.decode("utf-8", "replace"), timeout=20)
    shell.send("exit\r")
    shell.wait_exit()
    assert (scratch / "out.txt").read_bytes() == crlf("", " a")
    assert (scratch / "before.stty").read_text() == (scratch / "after.stty").read_text()
