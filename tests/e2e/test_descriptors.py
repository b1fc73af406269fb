# SPDX-License-Identifier: MIT
"""Names, descriptors and keys: the output is never the input, whatever
leads to it; no file of a run takes a closed standard descriptor; a
question takes exactly its answer from standard input, and nothing when
standard input carries the text."""

import os
import shutil
import signal
import stat
import subprocess

import pytest

from conftest import NO_ROOT_REASON, ON_WINE, QUIET, TOOLS, UTF8, crlf, file_stop, linux_only, may_run_as_root, run, screen_lines, screen_text, shell, tool_path

SAME = "Имена файлов не должны совпадать!"
TEXT = crlf("Строка", " красная строка", "", "", "конец")


def quiet(tool):
    return " ".join(QUIET[tool])


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("line", [
    # The input is opened first and gets descriptor 3; /dev/fd/3 is the input.
    pytest.param("{tool} in.txt /dev/fd/3 {quiet}", marks=linux_only("/dev/fd names the Wine server's descriptors")),
    # Standard output appends to the input.
    "{tool} in.txt - {quiet} >> in.txt",
    # Standard input and output are one file.
    "{tool} - - {quiet} < in.txt 1<> in.txt",
    # The output names the file that standard input reads.
    "{tool} - in.txt {quiet} < in.txt",
    "{tool} - ./in.txt {quiet} < in.txt",
])
def test_the_output_is_compared_with_the_open_input(tool, line, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    result = shell(line.format(tool=tool, quiet=quiet(tool)), scratch)
    assert result.returncode == 1, screen_text(result.stderr)
    assert SAME in screen_lines(result.stderr)
    assert (scratch / "in.txt").read_bytes() == TEXT


@pytest.mark.parametrize("tool", ["zeltu4", "zeltu5"])
@pytest.mark.parametrize("line", [
    "{tool} -q - in.txt < in.txt",
    "{tool} -q in.txt - >> in.txt",
])
def test_names_of_one_file_are_refused_before_the_question(tool, line, scratch):
    """A run that would ask for its parameter is refused by the names
    first; the check after the open would refuse it too, but only after a
    question that has no answer here."""
    (scratch / "in.txt").write_bytes(TEXT)
    result = shell(line.format(tool=tool), scratch)
    assert result.returncode == 1, screen_text(result.stderr)
    assert SAME in screen_lines(result.stderr)
    assert "Введите" not in screen_text(result.stderr), "no question came before the refusal"
    assert (scratch / "in.txt").read_bytes() == TEXT


def refused_in_time(line, cwd, timeout=20):
    """Runs a shell line that must end by itself; one that hangs is killed,
    with everything it started, and fails the test. A pipeline's status is
    that of its first command that failed."""
    job = subprocess.Popen(["/bin/bash", "-o", "pipefail", "-c", line], cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, start_new_session=True,
                           env={**os.environ, **UTF8, "PATH": f"{os.path.dirname(tool_path('zeltu1'))}:{os.environ['PATH']}"})
    try:
        out, err = job.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(job.pid, signal.SIGKILL)
        job.communicate()
        raise AssertionError(f"the run never ended: {line}")
    return subprocess.CompletedProcess(line, job.returncode, out, err)


@linux_only("Windows has no FIFOs, and /dev/stdin names the Wine server's descriptors")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("line", [
    # A FIFO under two names, or through a link: the tool would read back
    # what it writes, or wait for a writer that is itself.
    "{tool} ff ./ff {quiet}",
    "{tool} ff link-to-ff {quiet}",
    # Standard input or output and a name of the same pipe or FIFO.
    "cat in.txt | {tool} - /dev/stdin {quiet}",
    "cat in.txt | {tool} - /proc/self/fd/0 {quiet}",
    "{tool} /dev/stdout - {quiet} | cat",
    "{tool} ff - {quiet} 1<>ff",
    "{tool} - ff {quiet} 0<>ff",
    "{tool} - - {quiet} 0<>ff 1<>ff",
])
def test_one_pipe_under_two_names_is_refused(tool, line, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    os.mkfifo(scratch / "ff")
    os.symlink("ff", scratch / "link-to-ff")
    # The FIFO holds a text, and this end keeps it open for reading and
    # writing, so that no open of it waits.
    held = os.open(scratch / "ff", os.O_RDWR | os.O_NONBLOCK)
    try:
        os.write(held, TEXT)
        result = refused_in_time(line.format(tool=tool, quiet=quiet(tool)), scratch)
        assert result.returncode == 1, screen_text(result.stderr)
        assert SAME in screen_lines(result.stderr)
        assert os.read(held, 2 * len(TEXT)) == TEXT, "nothing was read from the FIFO or written to it"
    finally:
        os.close(held)
    assert (scratch / "in.txt").read_bytes() == TEXT


@pytest.mark.parametrize("input_name, output_name, refused", [
    # Letters that code page 866 lacks, which the screen shows as "?".
    ("Müller.txt", "Möller.txt", False),
    ("中.txt", "文.txt", False),
    ("Ärger.txt", "Ørger.txt", False),
    # One name to Windows, whose names ignore letter case: refused by
    # their spelling, before the input is found missing.
    pytest.param("Нет.txt", "нЕТ.TXT", True, marks=pytest.mark.skipif(not ON_WINE, reason="Windows names only")),
    pytest.param("Ärger.txt", "äRGER.txt", True, marks=pytest.mark.skipif(not ON_WINE, reason="Windows names only")),
])
def test_names_are_compared_in_full_unicode(input_name, output_name, refused, scratch):
    if not refused:
        (scratch / input_name).write_bytes(TEXT)
    result = run("zeltu1", "-q", input_name, output_name, cwd=scratch)
    if refused:
        assert result.returncode == 1, screen_text(result.stderr)
        assert screen_lines(result.stderr) == [SAME, ""]
        assert os.listdir(scratch) == []
    else:
        assert result.returncode == 0, screen_text(result.stderr)
        assert (scratch / output_name).read_bytes() == crlf("Строка", "", " красная строка", "", "", "конец")
        assert (scratch / input_name).read_bytes() == TEXT


@pytest.fixture
def loop_device(scratch):
    """A block device made of a file of the scratch folder, detached
    afterwards. Needs root and a host that has loop devices."""
    if not may_run_as_root() or shutil.which("losetup") is None or not os.path.exists("/dev/loop-control"):
        pytest.skip(f"loop devices need losetup, /dev/loop-control and root; {NO_ROOT_REASON}")
    backing = scratch / "disk.img"
    content = TEXT + b"\x1a"
    backing.write_bytes(content + b"\0" * ((1 << 20) - len(content)))  # whole sectors
    attached = subprocess.run(["losetup", "--find", "--show", str(backing)], capture_output=True, text=True)
    if attached.returncode != 0:
        pytest.skip(f"no loop device could be attached: {attached.stderr.strip()}")
    device = attached.stdout.strip()
    try:
        yield device, backing.read_bytes()
    finally:
        subprocess.run(["losetup", "--detach", device], check=False)


@pytest.mark.parametrize("line", [
    "zeltu1 {device} other-name",         # a second name of the device, by a link
    "zeltu1 - {device} < {device}",       # the output compared with standard input
    "zeltu1 {device} - 1<> {device}",     # standard output is the device
])
def test_a_block_device_is_compared_like_a_regular_file(loop_device, line, scratch):
    device, content = loop_device
    os.symlink(device, scratch / "other-name")
    result = shell(line.format(device=device), scratch)
    assert result.returncode == 1, screen_text(result.stderr)
    assert SAME in screen_lines(result.stderr)
    with open(device, "rb") as f:
        assert f.read(len(content)) == content, "the device was not written"


@linux_only("Windows has no loop devices")
@pytest.mark.parametrize("line", [
    # A loop device holds the data of the file behind it.
    "zeltu1 {device} disk.img",
    "zeltu1 disk.img {device}",
    "zeltu1 - disk.img < {device}",
    "zeltu1 disk.img - 1<> {device}",
    # A second node of the device, with its own inode, is the same device.
    "zeltu1 {device} node2",
    "zeltu1 - node2 < {device}",
    # zeltu4 asks for its indent after the name check and before the open:
    # these are refused by name, before it asks (there is no keyboard here).
    "zeltu4 {device} disk.img",
    "zeltu4 disk.img {device}",
    "zeltu4 node2 {device}",
    "zeltu4 - disk.img < {device}",
    "zeltu4 disk.img - 1<> {device}",
])
def test_a_loop_device_its_file_and_its_other_nodes_are_one_file(loop_device, line, scratch):
    device, content = loop_device
    os.mknod(scratch / "node2", stat.S_IFBLK | 0o600, os.stat(device).st_rdev)
    result = shell(line.format(device=device), scratch)
    assert result.returncode == 1, screen_text(result.stderr)
    assert SAME in screen_lines(result.stderr)
    assert (scratch / "disk.img").read_bytes() == content
    with open(device, "rb") as f:
        assert f.read() == content


@linux_only("the Wine server outside the private mount namespace opens the files")
@pytest.mark.skipif(not may_run_as_root() or shutil.which("unshare") is None,
                    reason=f"a private mount namespace needs unshare and root; {NO_ROOT_REASON}")
@pytest.mark.parametrize("line", [
    "zeltu1 one/in.txt two/out.txt",
    "zeltu1 - two/out.txt < one/in.txt",
    "zeltu1 one/in.txt - 1<> two/out.txt",
])
def test_files_of_one_inode_number_on_two_file_systems_are_two_files(line, scratch):
    """The first file made on a fresh tmpfs gets the same inode number on
    each: the file system tells them apart."""
    script = ("mkdir one two && mount -t tmpfs tmpfs one && mount -t tmpfs tmpfs two"
              " && cp in.txt one/in.txt && printf old > two/out.txt"
              " && [ $(stat -c %i one/in.txt) = $(stat -c %i two/out.txt) ] || exit 99;"
              f" export PATH={os.path.dirname(tool_path('zeltu1'))}:$PATH; {line}; status=$?;"
              " cp two/out.txt kept.txt; cmp -s in.txt one/in.txt || exit 98; exit $status")
    (scratch / "in.txt").write_bytes(TEXT)
    result = subprocess.run(["unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script], cwd=scratch,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=60, start_new_session=True,
                            env={**os.environ, **UTF8})
    assert result.returncode == 0, screen_text(result.stderr)
    assert (scratch / "kept.txt").read_bytes() == run("zeltu1", "in.txt", "-", cwd=scratch).stdout


@linux_only("Wine hands a closed standard descriptor to files of its own")
@pytest.mark.parametrize("closed", ["<&-", "2>&-", "<&- 2>&-", ">&-", "<&- >&- 2>&-"])
def test_closed_standard_descriptors_are_taken_by_no_file(closed, scratch):
    """zeltu5 shows a mark every 100 lines: none may land in the output."""
    lines = [f"строка номер {i}" for i in range(300)]
    (scratch / "in.txt").write_bytes(crlf(*lines))
    result = shell(f"exec zeltu5 in.txt out.txt 60 n {closed}", scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == crlf(*lines)


class StopNaming:
    """In a table of what a run says: the stop of code 6 (an invalid
    handle) at the output, with the line that names it."""

    def __init__(self, name):
        self.name = name

    @staticmethod
    def id(value):
        return "stop" if isinstance(value, StopNaming) else None


def assert_the_screen_ends_with_the_stop(screen, tool, name):
    """The stop message on a line of its own, and the line naming the
    output and the cause, end the screen."""
    assert b"\nRuntime error " in screen, screen[-200:]
    end = screen[screen.rindex(b"\nRuntime error ") + 1:]
    assert file_stop(6, tool, name, "поток закрыт").fullmatch(end), end


@linux_only("Wine hands a closed standard descriptor to files of its own")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("line, status, said", [
    # "-" on a stream that was closed names no stream: an invalid handle.
    # As the output it is the stop, with the line that names "-".
    ("{tool} - out.txt {quiet} <&-", 6, "Файл - не найден!"),
    ("{tool} - - {quiet} <&- >&-", 6, "Файл - не найден!"),
    ("{tool} in.txt - {quiet} >&-", 6, StopNaming("-")),
    ("{tool} - out.txt {quiet} >&- < in.txt", 0, None),
    # A closed screen takes the messages away, nothing more.
    ("{tool} in.txt out.txt {quiet} 2>&-", 0, None),
    ("{tool} - - {quiet} < in.txt > out.txt 2>&-", 0, None),
], ids=StopNaming.id)
def test_a_dash_on_a_closed_standard_stream_is_an_invalid_handle(tool, line, status, said, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    result = shell(line.format(tool=tool, quiet=quiet(tool)), scratch)
    assert result.returncode == status, screen_text(result.stderr)
    if isinstance(said, StopNaming):
        assert_the_screen_ends_with_the_stop(result.stderr, tool, said.name)
    elif said:
        assert screen_lines(result.stderr)[-2] == said
    if status == 0:
        assert (scratch / "out.txt").read_bytes().endswith(crlf("конец"))
    else:
        assert not (scratch / "out.txt").exists()
    assert (scratch / "in.txt").read_bytes() == TEXT


@linux_only("Wine hands a closed standard descriptor to files of its own; Windows has no /dev")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("line, status, said, output", [
    # A name of a standard stream that was closed names no stream either,
    # not the /dev/null put in its place; out.txt is not emptied.
    ("{tool} /dev/stdin out.txt {quiet} <&-", 6, "Файл /dev/stdin не найден!", b"kept"),
    ("{tool} /dev/fd/0 out.txt {quiet} <&-", 6, "Файл /dev/fd/0 не найден!", b"kept"),
    ("{tool} /proc/self/fd/0 out.txt {quiet} <&- >&-", 6, "Файл /proc/self/fd/0 не найден!", b"kept"),
    ("{tool} to-stdin out.txt {quiet} <&-", 6, "Файл to-stdin не найден!", b"kept"),
    ("{tool} /proc/self/fd/2 out.txt {quiet} 2>&-", 6, None, b"kept"),
    ("{tool} in.txt /dev/stdout {quiet} >&-", 6, StopNaming("/dev/stdout"), b"kept"),
    ("{tool} in.txt /dev/fd/1 {quiet} >&-", 6, StopNaming("/dev/fd/1"), b"kept"),
    ("{tool} in.txt /proc/self/fd/1 {quiet} <&- >&-", 6, StopNaming("/proc/self/fd/1"), b"kept"),
    ("{tool} in.txt to-stdout {quiet} >&-", 6, StopNaming("to-stdout"), b"kept"),
    ("{tool} in.txt /dev/stderr {quiet} 2>&-", 6, None, b"kept"),
    # /dev/null named as such is a file like any other, and so are the
    # names of the streams that are open; a name that leads nowhere is
    # not found.
    ("{tool} missing.txt out.txt {quiet} <&- >&-", 2, "Файл missing.txt не найден!", b"kept"),
    ("{tool} /dev/null out.txt {quiet} <&- >&-", 0, None, b""),
    ("{tool} /dev/stdin out.txt {quiet} >&- < in.txt", 0, None, "converted"),
    ("{tool} in.txt /dev/null {quiet} <&- >&-", 0, None, b"kept"),
    ("{tool} in.txt /dev/stdout {quiet} <&- > out.txt", 0, None, "converted"),
], ids=StopNaming.id)
def test_a_name_of_a_closed_standard_stream_is_an_invalid_handle(tool, line, status, said, output, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    (scratch / "out.txt").write_bytes(b"kept")
    os.symlink("/dev/stdin", scratch / "to-stdin")
    os.symlink("/dev/fd/1", scratch / "to-stdout")
    result = shell(line.format(tool=tool, quiet=quiet(tool)), scratch)
    assert result.returncode == status, screen_text(result.stderr)
    if isinstance(said, StopNaming):
        assert_the_screen_ends_with_the_stop(result.stderr, tool, said.name)
    elif said:
        assert screen_lines(result.stderr)[-2] == said
    if output == "converted":
        assert (scratch / "out.txt").read_bytes().endswith(crlf("конец"))
    else:
        assert (scratch / "out.txt").read_bytes() == output
    assert (scratch / "in.txt").read_bytes() == TEXT


@linux_only("Wine hands a closed standard descriptor to files of its own")
def test_a_closed_standard_input_is_a_keyboard_at_its_end(scratch):
    (scratch / "in.txt").write_bytes(b"60\r\ny\r\n" + TEXT)
    result = shell("exec zeltu5 in.txt out.txt <&-", scratch)
    assert result.returncode == 162
    assert result.stdout.startswith(b"Runtime error 162 at ")
    assert not (scratch / "out.txt").exists(), "asked before the output is created"


@pytest.mark.parametrize("output", [
    "-",
    pytest.param("/dev/stdout", marks=linux_only("/dev/stdout names the output of the Wine server")),
])
@pytest.mark.parametrize("tool, args, keys, status", [
    ("zeltu5", "'' n", "</dev/null", 162),  # no keyboard
    ("zeltu4", "", "</dev/null", 162),
    ("zeltu5", "", "<keys.txt", 106),  # a width that is no number
])
def test_a_stop_at_a_question_stays_out_of_the_text_on_standard_output(tool, args, keys, status, output, scratch):
    """zeltu5 in.txt - '' n </dev/null | zeltu2 - out.txt once wrote the stop
    message into out.txt: the output was not yet open when it came."""
    (scratch / "in.txt").write_bytes(TEXT)
    (scratch / "keys.txt").write_bytes(b"abc\n")
    result = shell(f"{tool} in.txt {output} {args} {keys}", scratch)
    assert result.returncode == status
    assert result.stdout == b""
    assert b"Runtime error %d at " % status in result.stderr


@pytest.mark.parametrize("tool, args, answer", [
    ("zeltu5", [], b"10\ny"),
    ("zeltu5", ["10"], b"y"),
    ("zeltu4", [], b"3\n"),
    ("zeltu4", [], b"  3 more words\n"),
])
def test_a_question_takes_exactly_its_answer_from_standard_input(tool, args, answer, scratch):
    (scratch / "in.txt").write_bytes(TEXT)
    (scratch / "keys.txt").write_bytes(answer + b"REST OF THE STREAM")
    result = shell(f"{tool} in.txt out.txt {' '.join(args)} 2>/dev/null; cat", scratch, stdin=open(scratch / "keys.txt"))
    assert result.returncode == 0
    assert result.stdout == b"REST OF THE STREAM", "the keys after the answer stay for the next reader"
    assert (scratch / "out.txt").exists()


@pytest.mark.parametrize("tool, text_name", [
    ("zeltu5", "-"),
    pytest.param("zeltu5", "/dev/stdin", marks=linux_only("/dev/stdin names the input of the Wine server")),
    ("zeltu5", "in.txt"),  # standard input reads the same file
    ("zeltu4", "-"),
    pytest.param("zeltu4", "/dev/stdin", marks=linux_only("/dev/stdin names the input of the Wine server")),
])
def test_a_question_reads_nothing_when_standard_input_carries_the_text(tool, text_name, scratch):
    """printf '10\\r\\ny text\\r\\n' | zeltu5 /dev/stdin out.txt once took the
    keys out of the text and wrote an empty output."""
    text = b"10\r\ny text\r\n"
    (scratch / "in.txt").write_bytes(text)
    feeder = subprocess.Popen(["cat", str(scratch / "in.txt")], stdout=subprocess.PIPE)
    stdin = feeder.stdout if text_name != "in.txt" else open(scratch / "in.txt")
    result = shell(f"{tool} {text_name} out.txt; cat", scratch, stdin=stdin)
    feeder.wait()
    assert result.stdout.startswith(b"Runtime error 162 at ")
    if text_name != "in.txt":
        assert result.stdout.endswith(text), "nothing of the text was read as keys"
    assert not (scratch / "out.txt").exists()


@pytest.mark.parametrize("tool, names", [
    ("zeltu5", "-i a.txt in.txt"),
    ("zeltu4", "-i in.txt a.txt"),
    ("zeltu5", "-o out a.txt in.txt"),
    ("zeltu4", "-o out in.txt"),
])
def test_a_batch_asks_nothing_of_a_standard_input_that_reads_one_of_its_files(tool, names, scratch):
    """zeltu5 -i a.txt in.txt < in.txt once took its answers out of in.txt
    and rewrote both files with them."""
    text = b"10\r\ny text\r\n"
    (scratch / "in.txt").write_bytes(text)
    (scratch / "a.txt").write_bytes(TEXT)
    (scratch / "out").mkdir()
    result = shell(f"{tool} {names}; cat", scratch, stdin=open(scratch / "in.txt"))
    assert result.stdout.startswith(b"Runtime error 162 at ")
    assert result.stdout.endswith(text), "nothing of the text was read as keys"
    assert (scratch / "in.txt").read_bytes() == text
    assert (scratch / "a.txt").read_bytes() == TEXT
    assert sorted(os.listdir(scratch)) == ["a.txt", "in.txt", "out"] and os.listdir(scratch / "out") == []
