"""Helpers for the end-to-end tests: the built programs, a scratch folder,
runs without a terminal, and runs in a real pseudo-terminal whose screen is
rendered by pyte."""

import os
import pathlib
import subprocess
import time

import pexpect
import pyte
import pytest

BIN = pathlib.Path(os.environ.get("ZELTU_BIN", pathlib.Path(__file__).parents[2] / "build/release/bin"))
TOOLS = ("zeltu1", "zeltu2", "zeltu4", "zeltu5")
# Arguments past the file names that keep every tool from asking anything.
QUIET = {"zeltu1": [], "zeltu2": [], "zeltu4": ["3"], "zeltu5": ["60", "n"]}


def cp866(text):
    return text.encode("cp866")


def crlf(*lines):
    """The bytes of a DOS text file holding these lines (str in code page 866, or bytes)."""
    return b"".join((cp866(line) if isinstance(line, str) else line) + b"\r\n" for line in lines)


def tool_path(name):
    return str(BIN / name)


def run(name, *args, cwd=None, stdin=b"", timeout=120, env=None):
    """Runs a tool without a terminal; standard input holds the given bytes."""
    return subprocess.run(
        [tool_path(name), *args],
        cwd=cwd,
        input=stdin,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        timeout=timeout,
        env=env if env is not None else {**os.environ, "LANG": "C.UTF-8"},
        start_new_session=True,  # no controlling terminal: standard input is the keyboard
    )


def screen_lines(stderr):
    """What a run without a terminal showed on its screen, as text lines."""
    return stderr.decode("utf-8").split("\r\n")


@pytest.fixture
def scratch(tmp_path):
    return tmp_path


class Terminal:
    """A program in a real pseudo-terminal of 80 by 25, its screen rendered."""

    def __init__(self, command, args, cwd, rows=25, columns=80):
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.child = pexpect.spawn(
            command, args, cwd=str(cwd), dimensions=(rows, columns),
            env={**os.environ, "LANG": "C.UTF-8", "TERM": "xterm"})

    def pump(self, seconds=0.05):
        end = time.monotonic() + seconds
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=max(0.0, end - time.monotonic()))
                self.raw += data
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                return
            except pexpect.EOF:
                return
            if time.monotonic() >= end:
                return

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def wait_for(self, predicate, timeout=10):
        """Reads output until predicate(self) holds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate(self):
                return
            self.pump(0.05)
        if predicate(self):
            return
        raise AssertionError("screen never showed what was awaited:\n" + self.text())

    def wait_text(self, text, timeout=10):
        self.wait_for(lambda t: text in t.text(), timeout)

    def send(self, data):
        self.child.send(data)

    def wait_exit(self, timeout=30):
        end = time.monotonic() + timeout
        while self.child.isalive() and time.monotonic() < end:
            self.pump(0.05)
        self.pump(0.1)
        assert not self.child.isalive(), "the program did not end:\n" + self.text()
        self.child.close()
        return self.child.exitstatus, self.child.signalstatus

    def cursor(self):
        return self.screen.cursor.y, self.screen.cursor.x

    def line(self, row):
        return self.screen.display[row].rstrip()


@pytest.fixture
def terminal():
    started = []

    def start(command, args, cwd):
        started.append(Terminal(command, args, cwd))
        return started[-1]

    yield start
    for t in started:
        if t.child.isalive():
            t.child.terminate(force=True)


def settings_check_script(command_line):
    """A shell line that records the terminal's settings before and after a
    command, so that a test can compare them."""
    return f"stty -g > before.stty; {command_line}; echo \"status=$?\"; stty -g > after.stty"


IN_TTY = str(pathlib.Path(__file__).with_name("in_tty.py"))


class TtyRun:
    """A tool run as a foreground job in a pseudo-terminal, with its
    terminal's settings recorded before and after it."""

    def __init__(self, terminal, tool, args, cwd):
        self.cwd = pathlib.Path(cwd)
        self.result_file = self.cwd / "tty-result.json"
        self.term = terminal("/usr/bin/python3", [IN_TTY, str(self.result_file), tool_path(tool), *args], cwd)

    def pid(self, timeout=10):
        pid_file = pathlib.Path(str(self.result_file) + ".pid")
        end = time.monotonic() + timeout
        while not pid_file.exists() and time.monotonic() < end:
            time.sleep(0.02)
        return int(pid_file.read_text())

    def finish(self, timeout=30):
        """Waits for the end; gives the tool's status (negative for a signal)
        and asserts that the terminal's settings came back."""
        self.term.wait_exit(timeout)
        import json
        result = json.loads(self.result_file.read_text())
        assert result["before"] == result["after"], "the terminal's settings were not restored"
        return result["status"]


@pytest.fixture
def tty_run(terminal):
    def start(tool, args, cwd):
        return TtyRun(terminal, tool, args, cwd)
    return start
