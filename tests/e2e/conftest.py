# SPDX-License-Identifier: MIT
"""Helpers for the end-to-end tests: the built programs, a scratch folder,
runs without a terminal, and runs in a real pseudo-terminal whose screen is
rendered by pyte."""

import atexit
import contextlib
import os
import pathlib
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import pexpect
import pyte
import pytest

BIN = pathlib.Path(os.environ.get("ZELTU_BIN", pathlib.Path(__file__).parents[2] / "build/release/bin"))
TOOLS = ("zeltu1", "zeltu2", "zeltu4", "zeltu5")

# ZELTU_RUNNER=wine runs the Windows programs (ZELTU_BIN holds the .exe
# files) under Wine, in the WINEPREFIX that the caller made. Each tool is
# then a small script that starts it there, so that argument lists and
# shell lines name the tools as for the Linux build.
RUNNER = os.environ.get("ZELTU_RUNNER", "")
ON_WINE = RUNNER == "wine"
# The screen's bytes without a terminal: the locale's UTF-8 on Linux, the
# code page 866 bytes themselves on Windows.
SCREEN_ENCODING = "cp866" if ON_WINE else "utf-8"
WINE = "/usr/lib/wine/wine64"  # Debian's loader itself: its wine script talks of a missing wine32


def _wine_launchers():
    if not os.environ.get("WINEPREFIX"):
        raise RuntimeError("ZELTU_RUNNER=wine needs a WINEPREFIX of its own (scripts/test-windows.sh makes one)")
    folder = pathlib.Path(tempfile.mkdtemp(prefix="zeltu-launchers-", dir=os.environ["WINEPREFIX"]))
    atexit.register(shutil.rmtree, folder, True)
    for name in (*TOOLS, "keyboard_probe", "pipe_feeder"):
        launcher = folder / name
        launcher.write_text(f'#!/bin/sh\nWINEDEBUG=-all WINELOADER={WINE} exec {WINE} "{BIN / (name + ".exe")}" "$@"\n')
        launcher.chmod(0o755)
    return folder


TOOL_DIR = _wine_launchers() if ON_WINE else BIN


def windows_path(path):
    """A path of this machine as a Windows program under Wine names it."""
    return "Z:" + str(path).replace("/", "\\")


def wine_only(reason):
    """Marks a case of the Windows programs alone, with the reason."""
    return pytest.mark.skipif(not ON_WINE, reason=f"only under Wine: {reason}")


def linux_only(reason):
    """Marks a case that the Windows programs under Wine cannot run, with the reason."""
    return pytest.mark.skipif(ON_WINE, reason=f"not under Wine: {reason}")


# How a run that the break key ended ends. On Linux, once the terminal is
# given back, by SIGINT itself, as the shell expects of a run it
# interrupted: subprocess and pexpect see -2, a shell 130, and a shell loop
# stops there. A Windows program ends with 255.
BREAK_STATUS = 255 if ON_WINE else -signal.SIGINT
BREAK_STATUS_IN_SHELL = 255 if ON_WINE else 128 + signal.SIGINT


def naming_line(tool, name, cause):
    """The line that follows the stop message of a failed open, create,
    read, write or close: the tool, the file's name and the cause, as the
    screen's bytes."""
    return f"{tool}: {name}: {cause}\n".encode(SCREEN_ENCODING)


def file_stop(code, tool, name, cause):
    """A pattern of what a stop of a file operation shows: the stop message
    with the code, then the line that names the file and the cause."""
    return re.compile(rb"Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n" % code
                      + re.escape(naming_line(tool, name, cause)))


# Arguments past the file names that keep every tool from asking anything.
QUIET = {"zeltu1": [], "zeltu2": [], "zeltu4": ["3"], "zeltu5": ["60", "n"]}


def cp866(text):
    return text.encode("cp866")


def crlf(*lines):
    """The bytes of a DOS text file holding these lines (str in code page 866, or bytes)."""
    return b"".join((cp866(line) if isinstance(line, str) else line) + b"\r\n" for line in lines)


def tool_path(name):
    """The command that starts a tool."""
    return str(TOOL_DIR / name)


# The sanitizer build reserves address space of its own and cannot run
# under ptrace: what measures memory or traces system calls is left out.
not_under_sanitizers = pytest.mark.skipif(
    os.environ.get("ZELTU_SANITIZED") == "1", reason="sanitizer builds reserve memory of their own and refuse ptrace")

# The package build runs only the cases that need neither root nor a
# terminal: ZELTU_NO_ROOT_TESTS=1 and ZELTU_NO_TERMINAL_TESTS=1 leave the
# others out, even when the build runs as root.
def may_run_as_root():
    """Whether the cases that need root run: as root, unless ZELTU_NO_ROOT_TESTS=1."""
    return os.geteuid() == 0 and os.environ.get("ZELTU_NO_ROOT_TESTS") != "1"


NO_ROOT_REASON = "needs root (not root, or ZELTU_NO_ROOT_TESTS=1)"

# A UTF-8 screen, whatever the environment of the test run says.
UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


@pytest.fixture(scope="session")
def russian_locale():
    """Gives the environment of a Russian locale in a one-byte character
    set ("KOI8-R", "ISO-8859-5", ...), made with localedef in a folder of
    its own on first use; skips the test when none can be made."""
    folder = tempfile.mkdtemp(prefix="zeltu-locales-")
    made = {}

    def make(charset):
        name = f"ru_RU.{charset}"
        if charset not in made:
            result = subprocess.run(["localedef", "-i", "ru_RU", "-f", charset, f"{folder}/{name}"],
                                    capture_output=True, text=True) if shutil.which("localedef") else None
            made[charset] = os.path.isdir(f"{folder}/{name}")
            if not made[charset]:
                made[charset] = "localedef is missing" if result is None else result.stderr.strip()[-200:]
        if made[charset] is not True:
            pytest.skip(f"no {name} locale could be made: {made[charset]}")
        return {"LOCPATH": folder, "LC_ALL": name, "LANG": name}

    yield make
    shutil.rmtree(folder)


def run_program(command, args, cwd=None, stdin=b"", timeout=120, env=None):
    """Runs a program without a terminal; standard input holds the given bytes."""
    options = dict(cwd=cwd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                   env={**os.environ, **UTF8, **(env or {})},
                   start_new_session=True)  # no controlling terminal: standard input is the keyboard
    result = subprocess.run([command, *args], **options)
    if (ON_WINE and str(command).startswith(str(TOOL_DIR)) and result.returncode == 1 and not result.stdout
            and not result.stderr):
        # Now and then (one start in a few thousand) Wine ends a program it
        # starts with status 1 before the program writes a byte; no tool
        # ends so without a message. The run is made once more, and noted
        # in a list that scripts/test-windows.sh shows at its end.
        with open(pathlib.Path(os.environ["WINEPREFIX"]) / "silent-ends.txt", "a") as noted:
            noted.write(" ".join(map(str, [pathlib.Path(command).name, *args])) + "\n")
        result = subprocess.run([command, *args], **options)
    return result


def run(name, *args, cwd=None, stdin=b"", timeout=120, env=None):
    """Runs a tool without a terminal; standard input holds the given bytes."""
    return run_program(tool_path(name), args, cwd=cwd, stdin=stdin, timeout=timeout, env=env)


def shell(line, cwd, stdin=subprocess.DEVNULL, env=None, preexec=None, timeout=120):
    """Runs a shell line without a terminal, the built tools on PATH."""
    return subprocess.run(["/bin/sh", "-c", line], cwd=cwd, stdin=stdin, capture_output=True, timeout=timeout,
                          env={**os.environ, **UTF8, **(env or {}), "PATH": f"{TOOL_DIR}:{os.environ['PATH']}"},
                          start_new_session=True, preexec_fn=preexec)


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def screen_text(stderr):
    """What a run without a terminal showed on its screen, as text."""
    return stderr.decode(SCREEN_ENCODING, "replace")


def screen_lines(stderr):
    """What a run without a terminal showed on its screen, as text lines."""
    return screen_text(stderr).split("\n")


@contextlib.contextmanager
def fifo_end(path, mode, timeout=20):
    """Opens one end of a FIFO, giving up when the other end is never
    opened (a tool that ended early), so that a test fails instead of
    hanging."""
    opened = {}

    def opener():
        try:
            opened["file"] = open(path, mode)
        except OSError as error:
            opened["error"] = error

    thread = threading.Thread(target=opener, daemon=True)
    thread.start()
    thread.join(timeout)
    if "file" not in opened:
        # Unblock the opener with an end of our own, then fail.
        flags = os.O_RDONLY if "w" in mode else os.O_WRONLY
        try:
            os.close(os.open(path, flags | os.O_NONBLOCK))
        except OSError:
            pass
        thread.join(5)
        raise AssertionError(f"nobody opened the other end of {path}")
    with opened["file"] as f:
        yield f


@pytest.fixture
def scratch(tmp_path):
    return tmp_path


class Terminal:
    """A program in a real pseudo-terminal of 80 by 25, its screen rendered."""

    def __init__(self, command, args, cwd, rows=25, columns=80, env=None):
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.child = pexpect.spawn(
            command, args, cwd=str(cwd), dimensions=(rows, columns),
            env={**os.environ, **UTF8, "TERM": "xterm", **(env or {})})

    def pump(self, seconds=0.05):
        end = time.monotonic() + seconds
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=max(0.0, end - time.monotonic()))
                self.raw += data
                # The terminal echoes the interrupt key as a raw ETX byte, which
                # terminals do not show and pyte 0.8 takes for the end of the
                # chunk.
                self.stream.feed(data.replace(b"\x03", b""))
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
    if os.environ.get("ZELTU_NO_TERMINAL_TESTS") == "1":
        pytest.skip("needs a pseudo-terminal (ZELTU_NO_TERMINAL_TESTS=1)")
    started = []

    def start(command, args, cwd, env=None):
        started.append(Terminal(command, args, cwd, env=env))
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

    def __init__(self, terminal, tool, args, cwd, shell="", env=None, redirect=""):
        self.cwd = pathlib.Path(cwd)
        self.result_file = self.cwd / "tty-result.json"
        in_tty = [IN_TTY, str(self.result_file)]
        if redirect and ON_WINE:
            # Wine makes the terminal a program's console only when its
            # standard output is the terminal: cmd, which has the console,
            # redirects for the tool.
            program = "Z:" + str(BIN / (tool + ".exe")).replace("/", "\\")
            line = " ".join([program, *args, redirect.replace("/dev/null", "NUL")])
            in_tty += [WINE, "cmd", "/c", line]
        elif redirect:
            in_tty += ["/bin/sh", "-c", "exec " + " ".join(f"'{a}'" for a in [tool_path(tool), *args]) + " " + redirect]
        elif shell:
            # The tool run by sh: shell holds "{tool}" where the command goes,
            # as in "ulimit -v 10000; exec {tool} 2>/dev/null".
            command = " ".join(f"'{a}'" for a in [tool_path(tool), *args])
            in_tty += ["/bin/sh", "-c", shell.replace("{tool}", command)]
        else:
            in_tty += [tool_path(tool), *args]
        self.term = terminal("/usr/bin/python3", in_tty, cwd, env=env)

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

    def answer_zeltu5(self, length, key):
        """Answers zeltu5's two questions: the length, then Y or N."""
        self.term.wait_text("Введите предельную длину строки:")
        self.term.send(f"{length}\r")
        self.term.wait_text("(Y/N)")
        self.term.send(key)

    def settings_now(self):
        """The terminal's settings at this moment (those of the pty's master
        are those of its slave)."""
        import termios
        return termios.tcgetattr(self.term.child.child_fd)


@pytest.fixture
def tty_run(terminal):
    def start(tool, args, cwd, shell="", env=None, redirect=""):
        return TtyRun(terminal, tool, args, cwd, shell, env, redirect)
    return start
