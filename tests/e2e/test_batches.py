# SPDX-License-Identifier: MIT
"""Batches on the real programs: many FILEs rewritten in place (-i) or
written into a folder (-o), with a failure of each kind in the middle of
the batch, a full disk, the break and SIGTERM during the third file, the
modes, owners and times that the results keep, the refusals of the
options, the line that names the file after each stop of a file
operation, and a Ctrl-C that ends a shell's loop of runs.

After each batch the whole folder tree is compared with what it held
before: every FILE that failed is byte for byte as it was, every one that
succeeded holds what the same tool writes in its two-name form, and
nothing else is there (no hidden new file .NAME.xxxxxx is left)."""

import dataclasses
import fcntl
import os
import pathlib
import re
import shutil
import signal
import stat
import subprocess
import threading
import time

import pytest

from conftest import (NO_ROOT_REASON, TOOL_DIR, TOOLS, UTF8, children_of, crlf, linux_only, may_run_as_root,
                      run, run_program, screen_lines, shell, tool_path)

pytestmark = linux_only("FIFOs, signals, mount namespaces and the owners of files are the Linux programs' own")

# The parameters of each tool as options (a batch takes no positional
# parameters), and the same ones in the two-name form.
BATCH_PARAMETERS = {"zeltu1": [], "zeltu2": [], "zeltu4": ["-n", "3"], "zeltu5": ["-w", "30", "-y"]}
TWO_NAME_PARAMETERS = {"zeltu1": [], "zeltu2": [], "zeltu4": ["3"], "zeltu5": ["30", "y"]}

PROSE = [
    "Река текла медленно, и лодки стояли у берега до самого вечера.",
    "  Утром рыбаки вышли в море, а дети остались играть на тёплом песке.",
    "",
    "",
    "Старый маяк светил кораблям, что шли мимо мыса в густом тумане.",
    "   Ветер стих к полудню,   и паруса повисли над палубой.",
    "",
    "Смотритель записывал в журнал погоду, огни и имена судов.",
]

STOP_LINE = r"Runtime error {code:03d} at [0-9A-F]{{4}}:[0-9A-F]{{4}}\.\r\n"
F_SETPIPE_SZ = 1031


def text(number, lines=len(PROSE)):
    """A DOS text of its own for each number: a title line and the prose
    turned round by the number."""
    turned = PROSE[number % len(PROSE):] + PROSE[:number % len(PROSE)]
    return crlf(f"Текст номер {number}", *(turned * (lines // len(PROSE) + 1))[:lines])


def big_text(number, size):
    """A text of about size bytes: many paragraphs of prose, some empty lines
    between them."""
    line = " " + "слово за словом, строка за строкой, " * 3 + f"и так далее {number}"
    lines = []
    while len(crlf(*lines)) < size:
        lines.append(line if len(lines) % 3 else "")
    return crlf(*lines)


def snapshot(root):
    """Everything under root, by path relative to it: a file's bytes, a
    link's target, a FIFO, a folder."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = pathlib.Path(folder, name)
            info = os.lstat(path)
            key = str(path.relative_to(root))
            if stat.S_ISLNK(info.st_mode):
                found[key] = ("link", os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                found[key] = ("folder",)
            elif stat.S_ISFIFO(info.st_mode):
                found[key] = ("fifo",)
            elif stat.S_ISCHR(info.st_mode):
                found[key] = ("device", info.st_rdev)
            else:
                found[key] = ("file", path.read_bytes())
    return found


def assert_tree(got, expected):
    """Compares two snapshots, naming what differs."""
    extra = sorted(set(got) - set(expected))
    missing = sorted(set(expected) - set(got))
    changed = sorted(key for key in set(got) & set(expected) if got[key] != expected[key])
    assert (extra, missing, changed) == ([], [], []), f"left: {extra}, gone: {missing}, changed: {changed}"


class Results:
    """What each tool writes for a text in its two-name form, run on a copy."""

    def __init__(self, folder):
        self.folder = folder
        self.folder.mkdir(exist_ok=True)
        self.known = {}

    def __call__(self, tool, data):
        if (tool, data) not in self.known:
            (self.folder / "copy.txt").write_bytes(data)
            (self.folder / "result.txt").unlink(missing_ok=True)
            ran = run(tool, "-q", "copy.txt", "result.txt", *TWO_NAME_PARAMETERS[tool], cwd=self.folder)
            assert ran.returncode == 0, ran.stdout + ran.stderr
            self.known[tool, data] = (self.folder / "result.txt").read_bytes()
            assert self.known[tool, data] != data, "a text that the tool leaves as it is tells nothing"
        return self.known[tool, data]


@pytest.fixture
def results(scratch):
    return Results(scratch / "results")


@pytest.fixture
def tree(scratch):
    """The folder the batches run in; what they may touch is all under it."""
    (scratch / "tree").mkdir()
    return scratch / "tree"


# -- Batches with a failure in the middle ------------------------------------


@dataclasses.dataclass
class Failure:
    status: int
    screen: str = None  # the message line on the screen (standard error)
    stop: tuple = None  # (code, name shown, cause): the stop line and the line naming the file


@dataclasses.dataclass
class Batch:
    words: list  # the FILEs, as typed
    failures: dict  # FILE, or its place among them from 0, -> Failure; every other FILE succeeds
    held: list = dataclasses.field(default_factory=list)  # descriptors held open while the batch runs
    fed: dict = dataclasses.field(default_factory=dict)  # FIFO -> the bytes a writer sends it
    locked_out: bool = False  # run without the power to pass over permissions
    small_disk: tuple = None  # (folder, size): the folder is a small tmpfs for the run
    unlisted: list = dataclasses.field(default_factory=list)  # folders the run may write in but not list


def plain(tree, name, number):
    path = tree / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text(number))
    return name


def locked_folder(tree, name):
    """A folder that the batch may not write in."""
    (tree / name).mkdir(parents=True, exist_ok=True)
    (tree / name).chmod(0o555)


def missing_file(tree, form):
    words = [plain(tree, "work/a.txt", 1), "work/nothing.txt", plain(tree, "work/c.txt", 3),
             plain(tree, "work/d.txt", 4)]
    return Batch(words, {"work/nothing.txt": Failure(2, "Файл work/nothing.txt не найден!")})


def link_to_nothing(tree, form):
    plain(tree, "work/a.txt", 1)
    (tree / "work/gone.txt").symlink_to("nowhere.txt")
    return Batch(["work/a.txt", "work/gone.txt", plain(tree, "work/c.txt", 3)],
                 {"work/gone.txt": Failure(2, "Файл work/gone.txt не найден!")})


def same_file(spelling):
    """-o DIR where DIR/NAME is FILE: the file itself, another spelling of
    it, or a link in DIR that leads to FILE."""
    def build(tree, form):
        plain(tree, "work/a.txt", 1)
        plain(tree, "work/c.txt", 3)
        if spelling in ("itself", "spelt otherwise"):
            plain(tree, "out/b.txt", 2)
            word = "out/b.txt" if spelling == "itself" else "./out/../out/b.txt"
        else:
            word = plain(tree, "work/b.txt", 2)
            if spelling == "hard link in DIR":
                os.link(tree / word, tree / "out/b.txt")
            else:
                (tree / "out/b.txt").symlink_to("../work/b.txt")
        return Batch(["work/a.txt", word, "work/c.txt"], {word: Failure(1, "Имена файлов не должны совпадать!")})
    return build


def same_name_twice(tree, form):
    words = [plain(tree, "work/a.txt", 1), plain(tree, "other/a.txt", 2), plain(tree, "work/c.txt", 3)]
    return Batch(words, {"other/a.txt": Failure(1, "Имя a.txt уже записано в папку в этом запуске!")})


def name_that_begins_with_another(tree, form):
    """Two NAMEs, one the start of the other, are two NAMEs."""
    return Batch([plain(tree, "work/a.txt", 1), plain(tree, "old/a.txt.bak", 2), plain(tree, "work/c.txt", 3)], {})


def read_only_folder(tree, form):
    if form == "-i":
        words = [plain(tree, "work/a.txt", 1), plain(tree, "locked/b.txt", 2), plain(tree, "work/c.txt", 3)]
        locked_folder(tree, "locked")
        return Batch(words, {"locked/b.txt": Failure(5, stop=(5, "locked/b.txt", "доступ запрещён"))},
                     locked_out=True)
    # Into a folder: DIR itself may not be written, and every FILE fails.
    words = [plain(tree, "work/a.txt", 1), plain(tree, "work/b.txt", 2), plain(tree, "work/c.txt", 3)]
    locked_folder(tree, "out")
    return Batch(words, {word: Failure(5, stop=(5, "out/" + word[5:], "доступ запрещён")) for word in words},
                 locked_out=True)


def unlisted_folder(tree, form):
    """A folder the user may write in and search but not list (mode 300),
    as sed -i takes it: the new file is made there all the same."""
    words = [plain(tree, "work/a.txt", 1), plain(tree, "drop/b.txt", 2), plain(tree, "work/c.txt", 3)]
    return Batch(words, {}, locked_out=True, unlisted=["drop" if form == "-i" else "out"])


def folder_in_the_way(tree, form):
    """DIR/NAME is a folder: the new file cannot be renamed over it."""
    words = [plain(tree, "work/a.txt", 1), plain(tree, "work/b.txt", 2), plain(tree, "work/c.txt", 3)]
    (tree / "out/b.txt").mkdir(parents=True)
    return Batch(words, {"work/b.txt": Failure(5, stop=(5, "out/b.txt", "доступ запрещён"))})


def full_disk(tree, form):
    """A small tmpfs: the big FILE's result does not fit (in place, beside
    the FILE itself, which keeps its room), the small ones' do."""
    (tree / "work").mkdir()
    (tree / "work/big.txt").write_bytes(big_text(2, 50_000))
    words = [plain(tree, "work/a.txt", 1), plain(tree, "work/b.txt", 5), "work/big.txt", plain(tree, "work/d.txt", 4)]
    shown = "work/big.txt" if form == "-i" else "out/big.txt"
    return Batch(words, {"work/big.txt": Failure(101, stop=(101, shown, "диск заполнен"))},
                 small_disk=("work", "96k") if form == "-i" else ("out", "32k"))


def symbolic_link(tree, form):
    """The link stays a link; in place, the file it leads to is rewritten."""
    plain(tree, "elsewhere/real.txt", 2)
    (tree / "work").mkdir()
    (tree / "work/b.txt").symlink_to("../elsewhere/real.txt")
    return Batch([plain(tree, "work/a.txt", 1), "work/b.txt", plain(tree, "work/c.txt", 3)], {})


def link_beside(tree, form):
    """A link to a file in its own folder: the file rewritten is that one,
    not one of the same name in the current folder."""
    plain(tree, "work/real.txt", 2)
    plain(tree, "real.txt", 5)  # a file of the same name where the run starts
    (tree / "work/b.txt").symlink_to("real.txt")
    return Batch([plain(tree, "work/a.txt", 1), "work/b.txt", plain(tree, "work/c.txt", 3)], {})


def longest_name(tree, form):
    """A name of 255 bytes, the longest a folder takes: the new file's
    hidden name is made shorter."""
    return Batch([plain(tree, "work/a.txt", 1), plain(tree, "work/" + "n" * 251 + ".txt", 2)], {})


def hard_link(tree, form):
    """In place a FILE of two names is refused; into a folder it is read as any other."""
    words = [plain(tree, "work/a.txt", 1), plain(tree, "work/b.txt", 2), plain(tree, "work/c.txt", 3)]
    os.link(tree / "work/b.txt", tree / "work/b-too.txt")
    refused = Failure(1, "У файла work/b.txt несколько имён (жёстких ссылок); он оставлен как есть!")
    return Batch(words, {"work/b.txt": refused} if form == "-i" else {})


def fifo(tree, form):
    """In place a FIFO is refused (a writer holds it, so that its open does
    not wait); into a folder it is read as any other input."""
    words = [plain(tree, "work/a.txt", 1), "work/b.fifo", plain(tree, "work/c.txt", 3)]
    os.mkfifo(tree / "work/b.fifo")
    if form == "-i":
        return Batch(words, {"work/b.fifo": Failure(1, "Файл work/b.fifo - не обычный файл; он оставлен как есть!")},
                     held=[os.open(tree / "work/b.fifo", os.O_RDWR | os.O_NONBLOCK)])
    return Batch(words, {}, fed={"work/b.fifo": text(2)})


def character_device(tree, form):
    """A node of /dev/null's device, made in the tree: a program that took it
    for a file would replace that node, not the system's."""
    words = [plain(tree, "work/a.txt", 1), "work/null", plain(tree, "work/c.txt", 3)]
    os.mknod(tree / "work/null", 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    return Batch(words, {"work/null": Failure(1, "Файл work/null - не обычный файл; он оставлен как есть!")})


def named_twice(spelling):
    """In place, a FILE that an earlier FILE of the run names is refused:
    the file is rewritten once."""
    def build(tree, form):
        words = [plain(tree, "work/a.txt", 1), plain(tree, "work/b.txt", 2)]
        if spelling == "a link to it":
            (tree / "work/b-link.txt").symlink_to("b.txt")
            again = "work/b-link.txt"
        else:
            again = {"the same word": "work/b.txt", "spelt otherwise": "./work//b.txt"}[spelling]
        return Batch([*words, again, plain(tree, "work/c.txt", 3)],
                     {2: Failure(1, f"Файл {again} уже переписан в этом запуске!")})
    return build


CASES = {
    "a missing file": (missing_file, ["-i", "-o"]),
    "a link to nothing": (link_to_nothing, ["-i", "-o"]),
    "DIR/NAME is FILE": (same_file("itself"), ["-o"]),
    "DIR/NAME is FILE spelt otherwise": (same_file("spelt otherwise"), ["-o"]),
    "DIR/NAME is a hard link of FILE": (same_file("hard link in DIR"), ["-o"]),
    "DIR/NAME is a symbolic link to FILE": (same_file("symbolic link in DIR"), ["-o"]),
    "one NAME twice": (same_name_twice, ["-o"]),
    "a NAME that begins with another": (name_that_begins_with_another, ["-o"]),
    "a read-only folder": (read_only_folder, ["-i", "-o"]),
    "a folder where DIR/NAME goes": (folder_in_the_way, ["-o"]),
    "a folder to write in but not list": (unlisted_folder, ["-i", "-o"]),
    "a full disk": (full_disk, ["-i", "-o"]),
    "a symbolic link": (symbolic_link, ["-i", "-o"]),
    "a link to a file beside it": (link_beside, ["-i", "-o"]),
    "a name of 255 bytes": (longest_name, ["-i", "-o"]),
    "a hard link": (hard_link, ["-i", "-o"]),
    "a FIFO": (fifo, ["-i", "-o"]),
    "a character device": (character_device, ["-i"]),
    "one FILE twice": (named_twice("the same word"), ["-i"]),
    "one FILE twice, spelt otherwise": (named_twice("spelt otherwise"), ["-i"]),
    "one FILE twice, through a link": (named_twice("a link to it"), ["-i"]),
}

UNSHARE_SCRIPT = (
    'folder=$1 size=$2 seed=$3 after=$4; shift 4; '
    'mount -t tmpfs -o "size=$size" zeltu-small "$folder" && cp -a "$seed/." "$folder/" || exit 99; '
    '"$@"; status=$?; cp -a "$folder/." "$after" || exit 98; exit $status')


@pytest.fixture(scope="session")
def small_disks():
    """Whether a small tmpfs can be mounted in a mount namespace of its own."""
    if not may_run_as_root():
        return NO_ROOT_REASON
    if shutil.which("unshare") is None:
        return "unshare is missing"
    probe = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=64k zeltu-probe /mnt"],
                           capture_output=True, text=True)
    return True if probe.returncode == 0 else f"no tmpfs in a mount namespace: {probe.stderr.strip()[-200:]}"


def feed(path, data):
    """A writer that sends data into a FIFO once a reader opens it."""
    def write():
        try:
            with open(path, "wb") as end:
                end.write(data)
        except OSError:
            pass
    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


def unblock(path):
    """Lets a writer that still waits for a reader go."""
    try:
        os.close(os.open(path, os.O_RDONLY | os.O_NONBLOCK))
    except OSError:
        pass


def run_batch(tool, form, batch, tree, results, quiet=False, timeout=30):
    """Runs the batch in tree and checks everything it leaves: the tree, the
    exit status, the messages, the summary. Gives the run."""
    form_args = ["-i"] if form == "-i" else ["-o", "out"]
    args = (["-q"] if quiet else []) + BATCH_PARAMETERS[tool] + form_args + batch.words
    expected = snapshot(tree)
    outcomes = [batch.failures.get(place) or batch.failures.get(word) for place, word in enumerate(batch.words)]
    for word, failure in zip(batch.words, outcomes):
        if failure:
            continue
        data = batch.fed.get(word) or (tree / word).read_bytes()
        if form == "-i":
            expected[os.path.relpath(os.path.realpath(tree / word), tree)] = ("file", results(tool, data))
        else:
            expected["out/" + os.path.basename(word)] = ("file", results(tool, data))
    command = [tool_path(tool), *args]
    if batch.locked_out and os.geteuid() == 0:
        command = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search", *command]
    if batch.small_disk:
        folder, size = batch.small_disk
        seed, after = tree.parent / "seed", tree.parent / "after"
        (tree / folder).rename(seed)
        (tree / folder).mkdir()
        command = ["unshare", "-m", "sh", "-c", UNSHARE_SCRIPT, "sh", folder, size, str(seed), str(after), *command]
    writers = [feed(tree / path, data) for path, data in batch.fed.items()]
    for folder in batch.unlisted:
        (tree / folder).chmod(0o300)
    try:
        ran = run_program(command[0], command[1:], cwd=tree, timeout=timeout)
    finally:
        for folder in batch.unlisted:
            (tree / folder).chmod(0o755)
        for descriptor in batch.held:
            os.close(descriptor)
        for path in batch.fed:
            unblock(tree / path)
        for writer in writers:
            writer.join(5)
    if batch.small_disk:
        assert ran.returncode not in (98, 99), ran.stderr
        (tree / folder).rmdir()
        after.rename(tree / folder)
        shutil.rmtree(seed)

    assert_tree(snapshot(tree), expected)
    failed = [failure for failure in outcomes if failure]
    assert ran.returncode == (failed[0].status if failed else 0)
    # The stop lines, each followed by the line that names its file, and nothing else.
    stops = "".join(STOP_LINE.format(code=code) + re.escape(f"{tool}: {name}: {cause}\n")
                    for code, name, cause in (failure.stop for failure in failed if failure.stop))
    assert re.fullmatch(stops, ran.stdout.decode()), ran.stdout.decode()
    lines = screen_lines(ran.stderr)
    messages = [failure.screen for failure in failed if failure.screen]
    assert [line for line in lines if line in messages] == messages, "each file's message, in the order of the FILEs"
    summaries = [line for line in lines if "Готово файлов" in line]
    if quiet:
        assert summaries == []
    else:
        summary = f"Готово файлов: {len(batch.words) - len(failed)}, с ошибками: {len(failed)}"
        assert summaries == [summary], "one summary, a line of its own"
        assert lines[-2:] == [summary, ""], "the summary ends the run"
    return ran


@pytest.mark.parametrize("quiet", [False, True], ids=["summary", "-q"])
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("case, form", [(case, form) for case, (_, forms) in CASES.items() for form in forms])
def test_a_failure_in_the_middle_of_a_batch(case, form, tool, quiet, tree, results, small_disks):
    build, _ = CASES[case]
    if case == "a full disk" and small_disks is not True:
        pytest.skip(small_disks)
    if case == "a character device" and not may_run_as_root():
        pytest.skip(NO_ROOT_REASON + ": a device node is made")
    if case == "a read-only folder" and os.geteuid() == 0 and shutil.which("setpriv") is None:
        pytest.skip("setpriv is missing: root writes in any folder")
    if form == "-o":
        (tree / "out").mkdir()
    batch = build(tree, form)
    if case == "a full disk":
        result_size = len(results(tool, (tree / "work/big.txt").read_bytes()))
        assert result_size > 40_000, "the result must not fit"
    run_batch(tool, form, batch, tree, results, quiet)


def missing(tree):
    return Batch(["work/missing.txt"], {"work/missing.txt": Failure(2, "Файл work/missing.txt не найден!")})


def two_names(tree):
    plain(tree, "work/linked.txt", 7)
    os.link(tree / "work/linked.txt", tree / "work/linked-too.txt")
    return Batch(["work/linked.txt"], {"work/linked.txt": Failure(
        1, "У файла work/linked.txt несколько имён (жёстких ссылок); он оставлен как есть!")})


def itself(tree):
    plain(tree, "out/itself.txt", 8)
    return Batch(["out/itself.txt"], {"out/itself.txt": Failure(1, "Имена файлов не должны совпадать!")})


def folder_there(tree):
    plain(tree, "work/blocked.txt", 9)
    (tree / "out/blocked.txt").mkdir(parents=True)
    return Batch(["work/blocked.txt"], {"work/blocked.txt": Failure(5, stop=(5, "out/blocked.txt", "доступ запрещён"))})


def test_in_place_a_file_deeper_than_a_whole_path_may_be_long_is_rewritten(tree, results):
    """The folder's whole path is longer than the system takes (25 folders
    of 200 letters): in place once failed there with "путь не найден", while
    the two-name run and -o worked. The file, and the file a link there
    leads to, are found from the current folder."""
    step = "d" * 200
    folder = os.open(tree, os.O_RDONLY)
    for _ in range(25):
        os.mkdir(step, dir_fd=folder)
        inner = os.open(step, os.O_RDONLY, dir_fd=folder)
        os.close(folder)
        folder = inner
    try:
        for name, number in (("a.txt", 1), ("b.txt", 2)):
            with open(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=folder), "wb") as written:
                written.write(text(number))
        os.mkdir("sub", dir_fd=folder)
        os.symlink("../b.txt", "sub/up.txt", dir_fd=folder)
        # The run starts there; a shell's cd would take the whole path.
        ran = shell("zeltu1 -q -i a.txt sub/up.txt", tree, preexec=lambda: os.fchdir(folder))
        assert ran.returncode == 0, ran.stdout + ran.stderr
        for name, number in (("a.txt", 1), ("b.txt", 2)):
            with open(os.open(name, os.O_RDONLY, dir_fd=folder), "rb") as kept:
                assert kept.read() == results("zeltu1", text(number)), name
        assert sorted(os.listdir(folder)) == ["a.txt", "b.txt", "sub"], "no hidden file is left"
        assert os.readlink("sub/up.txt", dir_fd=folder) == "../b.txt"
    finally:
        os.close(folder)
        shutil.rmtree(tree / step)


@pytest.mark.parametrize("form, first, second", [
    ("-i", missing, two_names), ("-i", two_names, missing),
    ("-o", missing, itself), ("-o", itself, missing), ("-o", folder_there, missing), ("-o", missing, folder_there),
], ids=lambda value: getattr(value, "__name__", value))
def test_the_exit_status_is_that_of_the_first_failure(form, first, second, tree, results):
    (tree / "out").mkdir()
    a, b = first(tree), second(tree)
    words = [plain(tree, "work/a.txt", 1), *a.words, plain(tree, "work/c.txt", 3), *b.words,
             plain(tree, "work/e.txt", 5)]
    run_batch("zeltu1", form, Batch(words, {**a.failures, **b.failures}), tree, results)


@pytest.mark.parametrize("form", ["-i", "-o"])
@pytest.mark.parametrize("tool, answers, questions", [
    ("zeltu5", b"30\ry",
     ["Введите предельную длину строки: ", "Вставлять ли пустую строку после каждого абзаца? (Y/N)"]),
    ("zeltu4", b"3\r", ["Введите количество пробелов в красной строке: "]),
])
def test_a_missing_parameter_is_asked_once_before_the_first_file(tool, answers, questions, form, tree, results):
    """The banner once, the questions once, read from standard input; then
    every FILE with those answers."""
    words = [plain(tree, f"work/{n}.txt", n) for n in range(1, 4)]
    (tree / "out").mkdir()
    expected = snapshot(tree)
    for word in words:
        expected[word if form == "-i" else "out/" + word[5:]] = ("file", results(tool, (tree / word).read_bytes()))
    ran = run(tool, *(["-i"] if form == "-i" else ["-o", "out"]), *words, cwd=tree, stdin=answers)
    assert ran.returncode == 0
    assert_tree(snapshot(tree), expected)
    screen = ran.stderr.decode()
    assert [screen.count(question) for question in questions] == [1] * len(questions)
    assert screen.count(f"Формат вызова: {tool}") == 1, "the banner once"
    assert screen.index(questions[-1]) < screen.index("Готово файлов: 3, с ошибками: 0")


LONG = crlf(*[f"строка {i}" for i in range(450)])  # 4 progress marks of zeltu5


@pytest.mark.parametrize("files, line", [
    (["long.txt", "nothing.txt", "x.txt"], re.escape("Файл nothing.txt не найден!")),
    (["long.txt", "x.txt"], re.escape("Готово файлов: 2, с ошибками: 0")),
    (["long.txt", "out/x.txt"], re.escape("Имена файлов не должны совпадать!")),
    (["long.txt", "blocked.txt"], STOP_LINE.format(code=5)[:-4]),
], ids=["a message", "the summary", "a refusal", "a stop"])
def test_the_lines_of_a_batch_begin_after_the_progress_marks(files, line, tree):
    """zeltu5 marks every 100 lines read on the screen; what the batch says
    after a file's marks is a line of its own (the screen and standard
    output are one terminal here)."""
    (tree / "long.txt").write_bytes(LONG)
    plain(tree, "x.txt", 1)
    plain(tree, "blocked.txt", 2)
    (tree / "out/blocked.txt").mkdir(parents=True)
    plain(tree, "out/x.txt", 3)
    ran = subprocess.run([tool_path("zeltu5"), "-w", "30", "-y", "-o", "out", *files], cwd=tree,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         env={**os.environ, **UTF8}, timeout=30, start_new_session=True)
    lines = ran.stdout.decode().replace("\r\n", "\n").split("\n")
    assert any(shown.startswith("....") for shown in lines), "the marks of long.txt"
    assert any(re.fullmatch(line, shown) for shown in lines), "a line of its own"


# -- The break and SIGTERM during the third file -----------------------------


def new_files(folder):
    """The hidden new files in a folder, made for results not complete yet."""
    return [name for name in os.listdir(folder) if re.fullmatch(r"\..+\.[0-9a-f]{6}", name)]


def wait_until(predicate, what, timeout=10):
    end = time.monotonic() + timeout
    while not predicate():
        assert time.monotonic() < end, what
        time.sleep(0.01)


def process_state(pid):
    try:
        return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


@dataclasses.dataclass
class Waiting:
    """A batch whose third FILE keeps the run waiting."""
    tool: str
    form: str
    third: str  # the third FILE
    new_file_there: bool  # a new file for its result exists while the run waits
    screen_full: bool = False  # the wait is a screen that does not drain


def third_file_setup(tree, waiting):
    """Makes the batch's FILEs; gives the descriptors the test holds."""
    plain(tree, "work/a.txt", 1)
    plain(tree, "work/b.txt", 2)
    plain(tree, "work/d.txt", 4)
    (tree / "out").mkdir()
    if waiting.screen_full:
        # Short lines: every 100 of them are a mark on the screen, and the
        # marks fill the screen's pipe long before the text ends.
        (tree / waiting.third).write_bytes(b"a\r\n" * 2_000_000)
        return []
    os.mkfifo(tree / waiting.third)
    if waiting.new_file_there:
        return [os.open(tree / waiting.third, os.O_RDWR | os.O_NONBLOCK)]  # a writer that sends nothing
    return []  # no writer: the open waits


WAITS = {
    "-o, a FIFO that sends nothing": Waiting("zeltu1", "-o", "work/c.fifo", True),
    "-o, a FIFO without a writer": Waiting("zeltu4", "-o", "work/c.fifo", False),
    "-o, zeltu5, a FIFO that sends nothing": Waiting("zeltu5", "-o", "work/c.fifo", True),
    "-i, a screen that does not drain": Waiting("zeltu5", "-i", "work/c.txt", True, screen_full=True),
    "-o, a screen that does not drain": Waiting("zeltu5", "-o", "work/c.txt", True, screen_full=True),
}


def expected_after_two(tree, waiting, results):
    """The tree once the first two FILEs are done and the batch has ended."""
    expected = snapshot(tree)
    for word in ("work/a.txt", "work/b.txt"):
        done = results(waiting.tool, (tree / word).read_bytes())
        expected[word if waiting.form == "-i" else "out/" + word[5:]] = ("file", done)
    return expected


def wait_in_third_file(tree, waiting, job):
    """Waits until the run is held in the third FILE."""
    folder = tree / ("work" if waiting.form == "-i" else "out")
    if waiting.new_file_there:
        name = "." + os.path.basename(waiting.third) + "."
        wait_until(lambda: any(n.startswith(name) for n in new_files(folder)),
                   "the third FILE's new file never appeared")
    else:
        wait_until(lambda: (tree / "out/b.txt").exists(), "the second FILE was never done")
        wait_until(lambda: process_state(job.pid) == "S", "the run never waited")
        time.sleep(0.2)
    assert job.poll() is None, "the run waits in the third FILE"


def read_all(descriptor, into):
    while chunk := os.read(descriptor, 65536):
        into.append(chunk)


@pytest.mark.parametrize("sent", [signal.SIGINT, signal.SIGTERM], ids=["SIGINT", "SIGTERM"])
@pytest.mark.parametrize("wait", sorted(WAITS))
def test_a_signal_during_the_third_file_ends_the_batch(wait, sent, tree, results):
    """The break and SIGTERM alike: the first two FILEs are done, the third
    stays as it was, no new file is left, the fourth is not touched, nothing
    is said of the missing fifth, and the run ends by the signal itself, as
    a shell expects."""
    waiting = WAITS[wait]
    held = third_file_setup(tree, waiting)
    expected = expected_after_two(tree, waiting, results)
    args = [*BATCH_PARAMETERS[waiting.tool], *(["-i"] if waiting.form == "-i" else ["-o", "out"]),
            "work/a.txt", "work/b.txt", waiting.third, "work/d.txt", "work/missing.txt"]
    screen_read, screen_write = os.pipe()
    fcntl.fcntl(screen_write, F_SETPIPE_SZ, 8192)  # two pages: the marks of the third FILE fill them
    screen = []
    try:
        job = subprocess.Popen([tool_path(waiting.tool), *args], cwd=tree, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=screen_write, env={**os.environ, **UTF8},
                               start_new_session=True)
        os.close(screen_write)
        drain = threading.Thread(target=read_all, args=(screen_read, screen), daemon=True)
        if not waiting.screen_full:
            drain.start()
        try:
            wait_in_third_file(tree, waiting, job)
            job.send_signal(sent)
            status = job.wait(timeout=10)
        finally:
            if job.poll() is None:
                job.kill()
                job.wait()
    finally:
        for descriptor in held:
            os.close(descriptor)
    if waiting.screen_full:
        drain.start()
    drain.join(5)
    os.close(screen_read)
    assert status == -sent, b"".join(screen)[-300:]
    assert_tree(snapshot(tree), expected)
    assert b"missing.txt" not in b"".join(screen), "nothing is said of the FILEs after the third"


def test_the_break_key_in_a_terminal_ends_the_batch_in_its_third_file(tty_run, tree, results):
    """Ctrl-C typed while the third FILE, a FIFO, sends nothing: the
    terminal's settings come back, and the batch ends by SIGINT."""
    waiting = WAITS["-o, a FIFO that sends nothing"]
    held = third_file_setup(tree, waiting)
    expected = expected_after_two(tree, waiting, results)
    try:
        job = tty_run("zeltu1", ["-q", "-o", "out", "work/a.txt", "work/b.txt", waiting.third, "work/d.txt",
                                 "work/missing.txt"], tree)
        name = ".c.fifo."
        wait_until(lambda: any(n.startswith(name) for n in new_files(tree / "out")),
                   "the third FILE's new file never appeared")
        job.term.pump(0.2)
        job.term.send("\x03")
        assert job.finish(timeout=10) == -signal.SIGINT
    finally:
        for descriptor in held:
            os.close(descriptor)
    expected["tty-result.json"] = ("file", (tree / "tty-result.json").read_bytes())
    expected["tty-result.json.pid"] = ("file", (tree / "tty-result.json.pid").read_bytes())
    assert_tree(snapshot(tree), expected)
    assert "missing.txt" not in job.term.text(), "nothing is said of the FILEs after the third"


def test_a_fifo_without_a_writer_is_refused_in_place_without_waiting(tree, results):
    """In place a FIFO is refused whatever it holds: the batch does not wait
    for a writer that may never come, and goes on with the next FILE."""
    os.mkfifo(tree / "work.fifo")
    batch = Batch([plain(tree, "a.txt", 1), "work.fifo", plain(tree, "c.txt", 3)],
                  {"work.fifo": Failure(1, "Файл work.fifo - не обычный файл; он оставлен как есть!")})
    try:
        run_batch("zeltu1", "-i", batch, tree, results, timeout=10)
    finally:
        unblock(tree / "work.fifo")


# -- Modes, owners and times -------------------------------------------------


# (mode, owner, group, modification time in ns) of each FILE.
KEPT = {
    "a.txt": (0o640, 1234, 5678, 1_000_000_000_123_456_789),
    "b.sh": (0o755, 0, 5678, 1_100_000_000_000_000_001),
    "c.txt": (0o600, 4321, 4321, 1_200_000_000_999_999_999),
    "d.bin": (0o4755, 1234, 0, 1_300_000_000_500_000_000),  # kept past the change of owner
    "e.txt": (0o2750, 0, 1234, 1_400_000_000_000_000_000),
}


@pytest.mark.skipif(not may_run_as_root(), reason=NO_ROOT_REASON)
@pytest.mark.parametrize("keep", [False, True], ids=["new time", "-k"])
@pytest.mark.parametrize("form", ["-i", "-o"])
def test_the_results_keep_mode_owner_group_and_with_k_the_time(form, keep, tree, results):
    (tree / "out").mkdir()
    for number, (name, (mode, owner, group, modified)) in enumerate(KEPT.items()):
        plain(tree, name, number)
        os.chown(tree / name, owner, group)
        os.chmod(tree / name, mode)
        os.utime(tree / name, ns=(modified - 10**12, modified))
    inputs = {name: (tree / name).read_bytes() for name in KEPT}
    started = time.time_ns() - 2 * 10**9
    ran = run("zeltu1", "-q", *(["-k"] if keep else []), *(["-i"] if form == "-i" else ["-o", "out"]), *KEPT, cwd=tree)
    assert ran.returncode == 0, ran.stdout + ran.stderr
    for name, (mode, owner, group, modified) in KEPT.items():
        result = tree / (name if form == "-i" else "out/" + name)
        info = os.stat(result)
        assert (stat.S_IMODE(info.st_mode), info.st_uid, info.st_gid) == (mode, owner, group), name
        assert result.read_bytes() == results("zeltu1", inputs[name])
        if keep:
            assert info.st_mtime_ns == modified, name
        else:
            assert info.st_mtime_ns >= started, name


# -- The options' refusals ---------------------------------------------------


def value_refusals():
    cases = []
    for tool, short, long in (("zeltu5", "-w", "--width"), ("zeltu4", "-n", "--indent")):
        for value in ("256", "-1", "1.5", "abc", ""):
            cases += [pytest.param(tool, [short, value], short, id=f"{tool} {short} '{value}'"),
                      pytest.param(tool, [f"{long}={value}"], f"{long}={value}", id=f"{tool} {long}='{value}'"),
                      pytest.param(tool, [long, value], long, id=f"{tool} {long} '{value}'")]
        # The value missing: the option is the last word.
        cases += [pytest.param(tool, ["@END", short], short, id=f"{tool} ... {short}"),
                  pytest.param(tool, ["@END", long], long, id=f"{tool} ... {long}")]
    return cases


FORMS = {"two names": ["in.txt", "out.txt"], "-i": ["-i", "a.txt", "b.txt"], "-o": ["-o", "out", "a.txt", "b.txt"]}


def refusal_tree(tree):
    for number, name in enumerate(("in.txt", "a.txt", "b.txt")):
        plain(tree, name, number)
    (tree / "out").mkdir()


@pytest.mark.parametrize("form", sorted(FORMS))
@pytest.mark.parametrize("tool, option, typed", value_refusals())
def test_a_parameter_value_that_is_no_whole_number_from_0_to_255_is_refused(tool, option, typed, form, tree):
    refusal_tree(tree)
    before = snapshot(tree)
    args = FORMS[form] + option[1:] if option[0] == "@END" else option + FORMS[form]
    ran = run(tool, "-q", *args, cwd=tree)
    assert (ran.returncode, ran.stdout) == (1, b"")
    assert screen_lines(ran.stderr) == [f"Ключ {typed}: нужно целое число от 0 до 255!", ""]
    assert_tree(snapshot(tree), before)


@pytest.mark.parametrize("tool, args, message", [
    ("zeltu5", ["-w", "30", "in.txt", "out.txt", "40"], "Параметр задан дважды: ключом --width и в командной строке!"),
    ("zeltu5", ["in.txt", "out.txt", "40", "n", "--width=30"],
     "Параметр задан дважды: ключом --width и в командной строке!"),
    ("zeltu5", ["-y", "in.txt", "out.txt", "40", "n"],
     "Параметр задан дважды: ключом --empty-line и в командной строке!"),
    ("zeltu4", ["in.txt", "out.txt", "3", "-n", "2"], "Параметр задан дважды: ключом --indent и в командной строке!"),
    ("zeltu1", ["-i", "-o", "out", "a.txt"], "Ключи -i и -o несовместимы!"),
    ("zeltu2", ["--output-dir=out", "a.txt", "--in-place"], "Ключи -i и -o несовместимы!"),
    ("zeltu1", ["-i", "a.txt", "-", "b.txt"], "Имя - не годится для ключей -i и -o: у стандартного ввода нет имени!"),
    ("zeltu4", ["-n", "3", "-o", "out", "-"], "Имя - не годится для ключей -i и -o: у стандартного ввода нет имени!"),
    ("zeltu1", ["-i", "a.txt", "-x", "b.txt"], "Неизвестный ключ -x!"),
    ("zeltu5", ["-w", "30", "-y", "-o", "out", "a.txt", "--wrap"], "Неизвестный ключ --wrap!"),
    ("zeltu5", ["-y", "-i", "a.txt", "-30"], "Неизвестный ключ -30!"),
    # Where a parameter of the tool would stand in its two-name form.
    ("zeltu5", ["-w", "30", "-y", "-i", "a.txt", "b.txt", "-x"], "Неизвестный ключ -x!"),
    ("zeltu5", ["-w", "30", "-y", "-i", "a.txt", "b.txt", "in.txt", "-1"], "Неизвестный ключ -1!"),
    ("zeltu4", ["-n", "3", "-o", "out", "a.txt", "b.txt", "-5"], "Неизвестный ключ -5!"),
    ("zeltu1", ["-i"], "Не заданы имена файлов!"),
    ("zeltu2", ["-k", "-o", "out"], "Не заданы имена файлов!"),
    ("zeltu4", ["-n", "3", "--in-place", "--", ""], "Не заданы имена файлов!"),
    ("zeltu1", ["a.txt", "-o"], "Ключ -o: нужно имя папки!"),
    ("zeltu1", ["--output-dir=", "a.txt"], "Ключ --output-dir=: нужно имя папки!"),
], ids=lambda value: " ".join(value) if isinstance(value, list) else None)
def test_the_options_refusals(tool, args, message, tree):
    """Each refused before anything is opened: status 1, its message alone,
    no file touched and none made."""
    refusal_tree(tree)
    before = snapshot(tree)
    ran = run(tool, "-q", *args, cwd=tree)
    assert (ran.returncode, ran.stdout) == (1, b"")
    assert screen_lines(ran.stderr) == [message, ""]
    assert_tree(snapshot(tree), before)


@pytest.mark.parametrize("tool, given, taken, rest", [
    ("zeltu5", "300", "44", ["n"]), ("zeltu5", "256", "0", ["y"]), ("zeltu5", "-1", "255", ["n"]),
    ("zeltu4", "259", "3", []), ("zeltu4", "-254", "2", []),
    ("zeltu5", "44", None, ["n"]), ("zeltu4", "$1F", None, []),
])
def test_a_positional_number_keeps_its_low_8_bits_with_a_note(tool, given, taken, rest, tree):
    """The note says so only when the low 8 bits change the number; the
    output is the same as with the number taken."""
    plain(tree, "in.txt", 1)
    (tree / "in.txt").write_bytes((tree / "in.txt").read_bytes() + crlf(" " * 300 + "слово " * 60))
    ran = run(tool, "-q", "in.txt", "out.txt", given, *rest, cwd=tree)
    reference = run(tool, "-q", "in.txt", "reference.txt", taken or given, *rest, cwd=tree)
    assert ran.returncode == reference.returncode == 0
    assert screen_lines(ran.stderr) == ([f"Предупреждение: число {given} взято как {taken}"] if taken else []) + [""]
    assert (tree / "out.txt").read_bytes() == (tree / "reference.txt").read_bytes()


@pytest.mark.parametrize("tool, args, positional", [
    ("zeltu5", ["-w", "30", "-y"], ["30", "y"]),
    ("zeltu5", ["--width=0030", "--empty-line"], ["30", "y"]),
    ("zeltu5", ["--width", "255", "-y"], ["255", "y"]),
    ("zeltu5", ["-w", "0", "-y"], ["0", "y"]),
    ("zeltu4", ["-n", "003"], ["3"]),
    ("zeltu4", ["--indent=255"], ["255"]),
    ("zeltu4", ["--indent", "0"], ["0"]),
], ids=lambda value: " ".join(value) if isinstance(value, list) else value)
def test_a_parameter_option_gives_what_the_positional_parameter_gives(tool, args, positional, tree, results):
    """In a single run and in a batch alike."""
    plain(tree, "in.txt", 1)
    (tree / "in.txt").write_bytes((tree / "in.txt").read_bytes() + crlf(" " * 20 + "слово " * 60))
    assert run(tool, "-q", "in.txt", "reference.txt", *positional, cwd=tree).returncode == 0
    reference = (tree / "reference.txt").read_bytes()
    ran = run(tool, "-q", *args, "in.txt", "out.txt", cwd=tree)
    assert (ran.returncode, ran.stderr) == (0, b"")
    assert (tree / "out.txt").read_bytes() == reference
    ran = run(tool, "-q", *args, "-i", "in.txt", cwd=tree)
    assert (ran.returncode, ran.stderr) == (0, b"")
    assert (tree / "in.txt").read_bytes() == reference


@pytest.mark.parametrize("args", [
    ["in.txt", "out.txt", "30", "-y"],
    ["-y", "in.txt", "out.txt", "30"],
    ["in.txt", "-y", "out.txt", "30"],
    ["in.txt", "out.txt", "-y", "30"],
    ["--empty-line", "in.txt", "out.txt", "-w", "30"],
    ["-w", "30", "in.txt", "out.txt", "--empty-line"],
    ["--", "in.txt", "out.txt", "30", "-y"],
], ids=" ".join)
def test_y_anywhere_before_the_end_of_options_is_the_empty_line(args, tree):
    """zeltu5 in out 60 -y, the old way of asking for the empty lines, keeps its
    meaning, and so does -y wherever it stands."""
    plain(tree, "in.txt", 1)
    assert run("zeltu5", "-q", "in.txt", "with.txt", "30", "y", cwd=tree).returncode == 0
    assert run("zeltu5", "-q", "in.txt", "without.txt", "30", "n", cwd=tree).returncode == 0
    assert (tree / "with.txt").read_bytes() != (tree / "without.txt").read_bytes()
    ran = run("zeltu5", "-q", *args, cwd=tree)
    assert (ran.returncode, ran.stderr) == (0, b"")
    assert (tree / "out.txt").read_bytes() == (tree / "with.txt").read_bytes()


# -- The line that names the file after a stop -------------------------------


def naming_tree(tree):
    plain(tree, "in.txt", 1)
    plain(tree, "x.txt", 2)
    plain(tree, "locked/x.txt", 3)
    locked_folder(tree, "locked")
    (tree / "full").symlink_to("/dev/full")  # always full


# The arguments, the code, the file named, the cause, and whether the
# stop goes to standard error (the output is standard output).
NAMING = {
    "single, output in a read-only folder": (["in.txt", "locked/out.txt"], 5, "locked/out.txt", "доступ запрещён",
                                             False),
    "single, output in a missing folder": (["in.txt", "nowhere/out.txt"], 3, "nowhere/out.txt", "путь не найден",
                                           False),
    "single, a full device": (["in.txt", "full"], 101, "full", "диск заполнен", False),
    "single, a read that fails": (["/proc/self/mem", "out.txt"], 161, "/proc/self/mem", "ошибка чтения с устройства",
                                  False),
    "single, a read that fails, output -": (["/proc/self/mem", "-"], 161, "/proc/self/mem",
                                            "ошибка чтения с устройства", True),
    "-o, a read-only folder": (["-o", "locked", "x.txt"], 5, "locked/x.txt", "доступ запрещён", False),
    "-o, a missing folder": (["-o", "nowhere", "x.txt"], 3, "nowhere/x.txt", "путь не найден", False),
    "-i, a read-only folder": (["-i", "locked/x.txt"], 5, "locked/x.txt", "доступ запрещён", False),
}


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("case", sorted(NAMING))
def test_a_stop_of_a_file_operation_names_the_file_and_the_cause(case, tool, tree):
    args, code, name, cause, to_standard_error = NAMING[case]
    naming_tree(tree)
    before = snapshot(tree)
    parameters = BATCH_PARAMETERS[tool] if args[0] in ("-i", "-o") else TWO_NAME_PARAMETERS[tool]
    command = [tool_path(tool), "-q", *args, *parameters]
    if "locked" in name and os.geteuid() == 0:
        command = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search", *command]
    ran = run_program(command[0], command[1:], cwd=tree)
    assert ran.returncode == code
    stop = STOP_LINE.format(code=code) + re.escape(f"{tool}: {name}: {cause}\n")
    told, other = (ran.stderr, ran.stdout) if to_standard_error else (ran.stdout, ran.stderr)
    assert re.fullmatch(stop, told.decode()), told
    if to_standard_error:
        assert other == b""
    else:
        assert b"Runtime error" not in other and f"{tool}:".encode() not in other
    if "out.txt" in args and "/proc/self/mem" in args:
        before["out.txt"] = ("file", b"")  # made before the first read, and left so
    assert_tree(snapshot(tree), before)


@pytest.mark.parametrize("tool, args, answers, code", [
    ("zeltu5", ["in.txt", "out.txt"], b"", 162),
    ("zeltu5", ["in.txt", "out.txt"], b"abc\r", 106),
    ("zeltu4", ["in.txt", "out.txt"], b"", 162),
    ("zeltu5", ["-i", "a.txt", "b.txt"], b"", 162),
    ("zeltu5", ["-o", "out", "a.txt", "b.txt"], b"40\r", 162),
    ("zeltu4", ["-o", "out", "a.txt", "b.txt"], b"", 162),
], ids=lambda value: " ".join(value) if isinstance(value, list) else None)
def test_a_stop_with_no_file_has_no_naming_line(tool, args, answers, code, tree):
    refusal_tree(tree)
    before = snapshot(tree)
    ran = run(tool, "-q", *args, cwd=tree, stdin=answers)
    assert ran.returncode == code
    assert re.fullmatch(STOP_LINE.format(code=code), ran.stdout.decode())
    assert f"{tool}:" not in ran.stderr.decode()
    assert_tree(snapshot(tree), before)


# -- One Ctrl-C ends a shell's loop of runs ---------------------------------


SHELLS = {
    "bash": ["/bin/bash", "--norc", "--noprofile", "-i"],
    "dash": ["/bin/dash", "-i"],
}

LOOPS = {
    "two names": ("for i in 1 2 3; do zeltu1 -q in.fifo o$i.txt; done", ["o1.txt"]),
    "-o": ("for i in 1 2 3; do mkdir o$i && zeltu1 -q -o o$i a.txt in.fifo; done", ["o1", "o1/a.txt"]),
}


@pytest.mark.parametrize("loop", sorted(LOOPS))
@pytest.mark.parametrize("kind", sorted(SHELLS))
def test_one_ctrl_c_ends_a_loop_of_runs(kind, loop, terminal, tree, results):
    """The runs wait on a FIFO that sends nothing; Ctrl-C ends the first
    one and the loop with it: only the first run's output is there, the
    shell sees 130, and its terminal's settings are as they were."""
    line, made = LOOPS[loop]
    plain(tree, "a.txt", 1)
    os.mkfifo(tree / "in.fifo")
    held = os.open(tree / "in.fifo", os.O_RDWR | os.O_NONBLOCK)  # a writer that sends nothing
    first_outputs = {"o1.txt": ("file", b""), "o1": ("folder",),
                     "o1/a.txt": ("file", results("zeltu1", (tree / "a.txt").read_bytes()))}
    expected = {**snapshot(tree), **{name: first_outputs[name] for name in made}}
    try:
        shell = terminal(SHELLS[kind][0], SHELLS[kind][1:], tree,
                         env={"PATH": f"{TOOL_DIR}:{os.environ['PATH']}", "PS1": "$ ", "HISTFILE": "/dev/null"})
        shell.send("stty -g > ../before.stty\r")
        shell.send(line + "\r")
        wait_until(lambda: all((tree / name).exists() for name in made), "the first run never began")
        wait_until(lambda: len(children_of(shell.child.pid)) == 1 and
                   process_state(children_of(shell.child.pid)[0]) == "S", "the first run never waited")
        time.sleep(0.3)
        shell.send("\x03")
        shell.send('echo "@@""after=$?"\r')
        shell.wait_for(lambda t: b"@@after=" in t.raw, timeout=10)
        time.sleep(0.5)  # a loop that went on would have begun its second run by now
        assert re.search(rb"@@after=(\d+)", shell.raw).group(1) == b"130"
        assert children_of(shell.child.pid) == []
        shell.send("stty -g > ../after.stty; exit\r")
        shell.wait_exit()
    finally:
        os.close(held)
    assert (tree.parent / "before.stty").read_text() == (tree.parent / "after.stty").read_text()
    assert_tree(snapshot(tree), expected)
