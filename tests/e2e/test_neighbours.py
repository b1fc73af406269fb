# SPDX-License-Identifier: MIT
"""Tools that share a terminal with other programs: several of one pipeline
or batch, a job started in the background, a break sent to a background
job, a screen that does not drain, a job stopped at a question. Each runs
from an interactive shell (bash and dash) in a real pseudo-terminal, and
the terminal's settings are compared before, while stopped where the case
stops, and after."""

import fcntl
import os
import re
import signal
import subprocess
import time

import pytest

from conftest import BREAK_STATUS, BREAK_STATUS_IN_SHELL, TOOL_DIR, children_of, crlf, linux_only, run, tool_path

SHELLS = {
    "bash": ["/bin/bash", "--norc", "--noprofile", "-i"],
    "dash": ["/bin/dash", "-i"],
}
TEXT = crlf(*[(" " if i % 5 == 0 else "") + f"Строка {i} " + "слово " * (i % 17) for i in range(3000)])
F_SETPIPE_SZ = 1031


class Shell:
    """An interactive shell in a pseudo-terminal, the tools on its PATH."""

    def __init__(self, terminal, kind, cwd):
        self.cwd = cwd
        self.term = terminal(SHELLS[kind][0], SHELLS[kind][1:], cwd,
                             env={"PATH": f"{TOOL_DIR}:{os.environ['PATH']}", "PS1": "$ ", "HISTFILE": "/dev/null"})
        self.marks = 0
        self.run("stty -g > before.stty")

    def type(self, line):
        self.term.send(line + "\r")

    def run(self, line, timeout=30):
        """Runs a command line to its end; gives its status."""
        self.marks += 1
        # The mark is spelt apart in what is typed, so only the output has it whole.
        self.type(f'{line}; echo "@@""end{self.marks}=$?"')
        pattern = re.compile(rf"@@end{self.marks}=(\d+)".encode())
        self.term.wait_for(lambda t: pattern.search(t.raw), timeout)
        return int(pattern.search(self.term.raw).group(1))

    def settings(self, name):
        self.run(f"stty -g > {name}.stty")
        return (self.cwd / f"{name}.stty").read_text()

    def wait_raw(self, text, timeout=10):
        self.term.wait_for(lambda t: text.encode() in t.raw, timeout)

    def close(self):
        after = self.settings("after")
        self.type("exit")
        self.term.wait_exit()
        return after


@pytest.fixture(params=sorted(SHELLS))
def shell(request, terminal, scratch):
    return Shell(terminal, request.param, scratch)


def before(shell):
    return (shell.cwd / "before.stty").read_text()


@linux_only("Wine gives a program the terminal as its console only when standard output is that terminal")
def test_a_pipeline_where_one_tool_asks_and_one_starts_later(shell, scratch):
    """The later tool starts while the first is in key mode: it must not
    take those settings for the terminal's own."""
    text = crlf("Первая строка текста, длинная достаточно", "", "  Абзац")
    (scratch / "in.txt").write_bytes(text)
    wrapped = run("zeltu5", "in.txt", "-", "30", "n", cwd=scratch).stdout
    expected = run("zeltu4", "-", "-", "3", stdin=wrapped, cwd=scratch).stdout
    shell.type("zeltu5 in.txt - 2>/dev/null | (sleep .4; exec zeltu4 - o.txt 3 2>/dev/null); echo \"@@\"\"piped=$?\"")
    shell.wait_raw("строки: ")
    time.sleep(0.6)  # zeltu4 is running now
    shell.term.send("30\r")
    shell.wait_raw("(Y/N)")
    shell.term.send("n")
    shell.wait_raw("@@piped=0")
    assert (scratch / "o.txt").read_bytes() == expected
    assert shell.close() == before(shell)
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("line", [
    "for i in 1 2 3 4 5 6 7 8; do zeltu5 book.txt - 60 n | zeltu2 - - | zeltu4 - book.new 3; done",
    "find texts -name '*.txt' -print0 | xargs -0 -P4 -I{} zeltu1 {} {}.separated",
])
def test_pipelines_and_batches_leave_the_settings_as_they_were(shell, scratch, line):
    (scratch / "book.txt").write_bytes(TEXT)
    (scratch / "texts").mkdir()
    for i in range(12):
        (scratch / "texts" / f"t{i}.txt").write_bytes(TEXT)
    assert shell.run(line + " 2>/dev/null", timeout=60) == 0
    assert shell.close() == before(shell)
    assert (scratch / "book.txt").read_bytes() == TEXT
    assert all((scratch / "texts" / f"t{i}.txt").read_bytes() == TEXT for i in range(12))
    if "xargs" in line:
        separated = run("zeltu1", "book.txt", "-", cwd=scratch).stdout
        assert (scratch / "texts" / "t3.txt.separated").read_bytes() == separated


@linux_only("Windows has no job control")
def test_a_job_started_in_the_background_asks_once_brought_to_the_foreground(shell, scratch):
    """Started in the background, the tool waits for the foreground before
    it takes any setting; what runs after it in the job finds the terminal
    as the shell gave it to the job: read echoes what is typed."""
    (scratch / "in.txt").write_bytes(crlf("один два три"))
    shell.type("(sleep .5; zeltu5 in.txt o.txt; read -p 'name? ' x; echo \"@@\"\"got=$x\") &")
    shell.wait_raw("строки: ", timeout=10)
    time.sleep(0.5)  # stopped by now, waiting for the foreground
    shell.type("fg")
    time.sleep(0.5)
    shell.term.send("30\r")
    shell.wait_raw("(Y/N)")
    shell.term.send("y")
    shell.wait_raw("name? ")
    shell.term.send("abc\r")
    shell.wait_raw("@@got=abc")
    assert "name? abc" in shell.term.text(), "the read after the tool echoes what is typed"
    assert (scratch / "o.txt").read_bytes() == crlf("", "один два три")
    assert shell.close() == before(shell)


@linux_only("Windows has no job control")
def test_a_break_sent_to_a_background_job_ends_it(shell, scratch):
    """kill -INT on a job waiting for its input in the background ends it
    as the break key does (by SIGINT: 130 to the shell); the job is not
    stopped by the terminal."""
    os.mkfifo(scratch / "in.fifo")
    shell.type("zeltu1 in.fifo out.txt 2>/dev/null &")
    time.sleep(0.5)
    assert shell.run("kill -INT %1; wait %1", timeout=10) == BREAK_STATUS_IN_SHELL
    assert shell.close() == before(shell)
    assert not (scratch / "out.txt").exists()


# Loops of runs that each wait; when the first waits (given the scratch
# folder and the screen's text), and the files that one break key leaves.
BROKEN_LOOPS = [
    # The FIFO's writer sends nothing: the first run has made its output
    # and waits at its first read.
    ("for i in 1 2 3; do zeltu1 -q fifo o$i; done", lambda folder, screen: (folder / "o1").exists(), {"o1": b""}),
    # zeltu5 asks for its width before it makes its output.
    ("for i in 1 2 3; do zeltu5 -q in.txt o$i; done", lambda folder, screen: "строки:" in screen, {}),
]


@linux_only("a Windows program ends a break with 255, and the shell goes on with its loop")
@pytest.mark.parametrize("line, waiting, left", BROKEN_LOOPS, ids=["at a read", "at a question"])
def test_one_break_key_ends_a_shell_loop_of_runs(shell, scratch, line, waiting, left):
    """The run ends by SIGINT itself, as cat would: the shell stops the
    loop there, and sees 130."""
    (scratch / "in.txt").write_bytes(WRAPPED)
    os.mkfifo(scratch / "fifo")
    writer = os.open(scratch / "fifo", os.O_RDWR)  # a writer that never writes
    try:
        shell.type(line)
        shell.term.wait_for(lambda t: waiting(scratch, t.text()))
        time.sleep(0.2)
        shell.term.send("\x03")
        # The loop's status, as the shell keeps it once the loop has ended.
        assert shell.run("(exit $?)", timeout=10) == BREAK_STATUS_IN_SHELL
    finally:
        os.close(writer)
    assert {p.name: p.read_bytes() for p in scratch.glob("o*")} == left
    assert shell.close() == before(shell)
    assert (scratch / "in.txt").read_bytes() == WRAPPED


@linux_only("Windows has no job control")
def test_a_job_stopped_at_a_question_gives_the_terminal_back(shell, scratch):
    """Stopped at its key prompt, the tool has put back what it set, also
    under a shell that does not reset the terminal itself (dash); fg takes
    key mode up again, so the key needs no Enter."""
    (scratch / "in.txt").write_bytes(crlf("abc"))
    shell.type("zeltu5 in.txt out.txt 40")
    shell.wait_raw("(Y/N)")
    tools = children_of(shell.term.child.pid)
    assert len(tools) == 1
    os.kill(tools[0], signal.SIGTSTP)
    time.sleep(0.3)
    assert shell.settings("stopped") == before(shell), "the settings while the job is stopped"
    shell.type("fg")
    time.sleep(0.5)
    shell.term.send("y")
    shell.term.wait_for(lambda t: (scratch / "out.txt").exists(), timeout=10)
    time.sleep(0.2)
    assert shell.close() == before(shell)
    assert (scratch / "out.txt").read_bytes() == crlf("", "abc")


def process_state(pid):
    """The state letter of a process (T stopped, Z ended), or None when it is gone."""
    try:
        return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def wait_state(pid, states, timeout=10):
    end = time.monotonic() + timeout
    while process_state(pid) not in states and time.monotonic() < end:
        time.sleep(0.05)
    return process_state(pid)


WRAPPED = crlf("один два три четыре пять шесть семь восемь девять десять")
# Each question of zeltu5, with the arguments that lead to it and what is
# typed there before the key and after fg: the width 20, no empty lines.
QUESTIONS = {
    "number": ([], "2", "0\r" + "n"),
    "key": (["20"], "", "n"),
}


@linux_only("Windows has no job control")
@pytest.mark.parametrize("question", sorted(QUESTIONS))
def test_the_suspend_key_at_a_question_stops_the_tool_and_fg_goes_on(shell, scratch, question):
    """Ctrl-Z typed at a question stops the job as in any program, with the
    terminal given back; after fg the question goes on where it was, in key
    mode again (the Y/N key needs no Enter)."""
    (scratch / "in.txt").write_bytes(WRAPPED)
    args, before_key, after_fg = QUESTIONS[question]
    expected = run("zeltu5", "in.txt", "-", "20", "n", cwd=scratch).stdout
    shell.type(" ".join(["zeltu5", "in.txt", "out.txt", *args]))
    shell.wait_raw("строки: " if question == "number" else "(Y/N)")
    tools = children_of(shell.term.child.pid)
    assert len(tools) == 1
    shell.term.send(before_key)
    time.sleep(0.3)
    shell.term.send("\x1a")
    assert wait_state(tools[0], "T") == "T", "Ctrl-Z stops the tool"
    assert shell.settings("stopped") == before(shell), "the settings while the job is stopped"
    shell.type("fg")
    time.sleep(0.5)
    shell.term.send(after_fg)
    assert wait_state(tools[0], ("Z", None)) in ("Z", None), "the tool ends once answered"
    assert shell.close() == before(shell)
    assert (scratch / "out.txt").read_bytes() == expected
    assert (scratch / "in.txt").read_bytes() == WRAPPED


@linux_only("Windows has no job control")
@pytest.mark.parametrize("question", sorted(QUESTIONS))
def test_the_quit_key_at_a_question_ends_the_tool_with_the_terminal_restored(shell, scratch, question):
    (scratch / "in.txt").write_bytes(WRAPPED)
    args, before_key, _ = QUESTIONS[question]
    assert shell.run("ulimit -c 0") == 0  # no core file of the quit
    shell.type(" ".join(["zeltu5", "in.txt", "out.txt", *args]) + '; echo "@@""quit=$?"')
    shell.wait_raw("строки: " if question == "number" else "(Y/N)")
    shell.term.send(before_key)
    time.sleep(0.3)
    shell.term.send("\x1c")
    shell.wait_raw(f"@@quit={128 + signal.SIGQUIT}")
    assert shell.close() == before(shell)
    assert not (scratch / "out.txt").exists()
    assert (scratch / "in.txt").read_bytes() == WRAPPED


@linux_only("Windows has no job control")
def test_a_job_stopped_at_a_question_and_sent_to_the_background_leaves_the_terminal_alone(shell, scratch):
    """Continued with bg rather than fg, the tool is not in the foreground:
    it takes no setting of the terminal (the shell keeps its echo), and its
    question goes on once fg brings it back."""
    (scratch / "in.txt").write_bytes(WRAPPED)
    expected = run("zeltu5", "in.txt", "-", "20", "n", cwd=scratch).stdout
    shell.type("zeltu5 in.txt out.txt 20")
    shell.wait_raw("(Y/N)")
    tools = children_of(shell.term.child.pid)
    assert len(tools) == 1
    shell.term.send("\x1a")
    assert wait_state(tools[0], "T") == "T"
    shell.type("bg")
    time.sleep(0.5)
    assert process_state(tools[0]) not in ("Z", None), "the question waits"
    assert shell.settings("in-the-background") == before(shell)
    shell.type("fg")
    time.sleep(0.5)
    shell.term.send("n")
    assert wait_state(tools[0], ("Z", None)) in ("Z", None)
    assert shell.close() == before(shell)
    assert (scratch / "out.txt").read_bytes() == expected


@linux_only("Windows has no job control")
def test_a_suspend_key_that_the_script_ignores_leaves_its_tool_running(shell, scratch):
    """A script that ignores SIGTSTP hands that on to its tool: Ctrl-Z at
    the question stops neither (the shell would never see its grandchild
    stop, and the job would hang), and the question goes on."""
    (scratch / "in.txt").write_bytes(WRAPPED)
    (scratch / "script.sh").write_text("trap '' TSTP\nzeltu5 in.txt out.txt 20\necho \"@@\"\"script=$?\"\n")
    expected = run("zeltu5", "in.txt", "-", "20", "n", cwd=scratch).stdout
    shell.type("sh script.sh")
    shell.wait_raw("(Y/N)")
    scripts = children_of(shell.term.child.pid)
    assert len(scripts) == 1
    tools = children_of(scripts[0])
    assert len(tools) == 1
    shell.term.send("\x1a")
    time.sleep(0.5)
    assert process_state(tools[0]) not in ("T", "t"), "the tool ignores SIGTSTP as its script does"
    shell.term.send("n")
    shell.wait_raw("@@script=0")
    assert shell.close() == before(shell)
    assert (scratch / "out.txt").read_bytes() == expected
    assert (scratch / "in.txt").read_bytes() == WRAPPED


def test_the_break_ends_a_run_whose_screen_does_not_drain(scratch):
    """The screen is a FIFO whose reader never reads: the run waits in a
    screen write, and the break key ends it there; the output holds the full
    128-byte blocks handed over."""
    text = b"a\r\n" * 1_500_000
    (scratch / "in.txt").write_bytes(text)
    whole = run("zeltu5", "in.txt", "-", "60", "n", cwd=scratch).stdout
    os.mkfifo(scratch / "screen.fifo")
    held = os.open(scratch / "screen.fifo", os.O_RDWR | os.O_NONBLOCK)  # a reader that never reads
    fcntl.fcntl(held, F_SETPIPE_SZ, 8192)
    try:
        with open(scratch / "screen.fifo", "wb") as screen:
            tool = subprocess.Popen([tool_path("zeltu5"), "in.txt", "out.txt", "60", "n"], cwd=scratch,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=screen,
                                    start_new_session=True)
        time.sleep(1.0)
        assert tool.poll() is None, "the run waits for its screen"
        tool.send_signal(signal.SIGINT)
        assert tool.wait(timeout=10) == BREAK_STATUS
    finally:
        os.close(held)
    kept = (scratch / "out.txt").read_bytes()
    assert len(kept) % 128 == 0 and whole.startswith(kept)
    assert (scratch / "in.txt").read_bytes() == text
