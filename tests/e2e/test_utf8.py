# SPDX-License-Identifier: MIT
"""-8 (--utf8): UTF-8 texts with DOS line ends; the byte-order mark in the
UTF-8 modes; the notes when a text seems not to fit the options; the output
made before the first read. Outputs are checked against small models of
the tools' rules over lines, kept here apart from the program."""

import os
import re
import select
import signal
import subprocess
import time

import pytest

from conftest import linux_only, fifo_end, run, screen_lines, screen_text, tool_path, UTF8

BOM = b"\xef\xbb\xbf"
# The options of each mode.
MODES = {"dos": [], "utf8": ["--utf8"], "unix": ["--unix"]}
LINE_END = {"dos": b"\r\n", "utf8": b"\r\n", "unix": b"\n"}
# The screen lines of the banner, zeltu5's empty line after it included.
BANNER_HEIGHT = {"zeltu1": 10, "zeltu2": 10, "zeltu4": 10, "zeltu5": 6}

LOOKS_UTF8 = "Предупреждение: текст похож на UTF-8; для него есть ключ --utf8 (--unix для строк с LF)"
NOT_UTF8 = "Предупреждение: в тексте есть байты не UTF-8; текст DOS читается без ключа"
LF_ONLY = "Предупреждение: строки текста кончаются LF без CR; для текстов Unix есть ключ --unix"


# The model. A text is split into lines by its mode, each tool's rule maps
# the lines to lines, and they are joined with the mode's line end.

def text_lines(data, mode):
    """The mark the output begins with, and the lines of a text as a mode
    reads them. DOS line ends (DOS mode and -8): CR ends a line, an LF right
    after it belongs to the line end, Ctrl-Z ends the data. Unix: LF ends a
    line, a CR right before it belongs to the line end. In the UTF-8 modes
    a mark that begins the text is kept apart from the first line."""
    mark = b""
    if mode != "dos" and data.startswith(BOM):
        mark, data = BOM, data[len(BOM):]
    if mode == "unix":
        *ended, last = data.split(b"\n")
        lines = [line[:-1] if line.endswith(b"\r") else line for line in ended]
    else:
        *lines, last = re.split(rb"\r\n?", data.split(b"\x1a")[0])
    return mark, lines + ([last] if last else [])


def join_lines(mark, lines, mode):
    return mark + b"".join(line + LINE_END[mode] for line in lines)


def characters(line, mode):
    """The characters of a line as zeltu5 counts them: bytes in DOS mode,
    else UTF-8 characters, each byte of no valid sequence one of its own."""
    if mode == "dos":
        return [bytes([byte]) for byte in line]
    return [c.encode("utf-8", "surrogateescape") for c in line.decode("utf-8", "surrogateescape")]


def separate(lines):
    out = []
    for line in lines:
        if line.startswith(b" "):
            out.append(b"")
        out.append(line)
    return out


def squeeze(lines):
    out, run_length = [], 0
    for line in lines:
        if not line:
            run_length += 1
            continue
        out += [b""] * (run_length - 1) if run_length > 1 else []
        run_length = 0
        out.append(line)
    if run_length:
        out += [b""] * max(run_length - 1, 1)
    return out


def indent(lines, width):
    out, i = [], 0
    while i < len(lines):
        if lines[i].lstrip(b" "):
            out.append(lines[i])
            i += 1
            continue
        following = lines[i + 1] if i + 1 < len(lines) else b""
        out += [b"", b" " * width + following.lstrip(b" ")]
        i += 2
    return out


def wrap_line(chars, n):
    """A line as pieces: the break space is the last space among the first
    n characters; without one, the piece runs to the first space after
    them, or the rest stands whole."""
    pieces, start = [], 0
    while len(chars) - start > n:
        window = chars[start:start + n]
        if b" " in window:
            j = start + len(window) - 1 - window[::-1].index(b" ")
        else:
            j = next((k for k in range(start + n, len(chars)) if chars[k] == b" "), None)
            if j is None:
                break
        pieces.append(b"".join(chars[start:j]))
        start = j + 1
    pieces.append(b"".join(chars[start:]))
    return pieces


def wrap(lines, n, empty_line, mode):
    out = []
    for line in lines:
        if empty_line:
            out.append(b"")
        out += wrap_line(characters(line, mode), n)
    return out


def model(tool, args, data, mode):
    mark, lines = text_lines(data, mode)
    if tool == "zeltu1":
        lines = separate(lines)
    elif tool == "zeltu2":
        lines = squeeze(lines)
    elif tool == "zeltu4":
        lines = indent(lines, int(args[0]))
    else:
        lines = wrap(lines, int(args[0]), args[1] in ("y", "/y"), mode)
    return join_lines(mark, lines, mode)


# The tools with settings that keep them from asking.
TOOL_RUNS = [("zeltu1", []), ("zeltu2", []), ("zeltu4", ["3"]), ("zeltu5", ["12", "n"]), ("zeltu5", ["20", "/y"])]


def tool_id(tool, args):
    return "-".join([tool, *args]).replace("/", "")


def convert(scratch, tool, options, given, args=(), quiet=True):
    """Runs a tool over in.txt; gives the output and the screen's lines."""
    (scratch / "in.txt").write_bytes(given)
    result = run(tool, *(["-q"] if quiet else []), *options, "in.txt", "out.txt", *args, cwd=scratch)
    assert result.returncode == 0, screen_text(result.stderr)
    assert (scratch / "in.txt").read_bytes() == given
    return (scratch / "out.txt").read_bytes(), screen_lines(result.stderr)


def notes_of(tool, screen, quiet):
    """The lines shown after the banner (all of them in a quiet run), which
    hold the notes and nothing else: the last one is the empty rest."""
    shown = screen if quiet else screen[BANNER_HEIGHT[tool]:]
    assert shown[-1] == "", screen
    return shown[:-1]


# -8: UTF-8 characters with DOS line ends.

UTF8_TEXTS = {
    "CR LF": "Заголовок\r\n\r\n\r\n  Первый абзац, довольно длинный, чтобы его разбить на части.\r\n"
             "его продолжение\r\n   \r\nВторой абзац  с двумя  пробелами № 5, ёж, Ё — нет\r\n\r\n\tтаб\r\n"
             "  красная строка\r\n",
    "lone CR": "Строка\r  абзац идёт дальше\rещё\r\r\r  конец текста\r",
    "CR CR LF": "а\r\r\n б в г д е ж з\r\n",
    "Ctrl-Z ends the data": "один\r\n  два три четыре пять\x1a  шесть\r\n\r\n",
    "Ctrl-Z after a line end": "один\r\n\r\n  два\r\n\x1a\r\n  хвост за концом",
    "LF alone is data": "раз\nдва\r\n  три\nчетыре пять шесть\r\n",
    "last line without a line end": "  начало абзаца\r\nконец без конца строки",
    "Latin, Cyrillic and signs": "  Река и forest у дороги — «да» № 5\r\n€ и \U0001F600 тоже \U0001F600\U0001F600 да\r\n",
    "empty": "",
}
UTF8_TEXTS = {name: text.encode() for name, text in UTF8_TEXTS.items()}
UTF8_TEXTS["bytes of no sequence"] = b"ab\xd0 \xff\xfe x\x80 \xed\xa0\x80 " + "пять шесть семь\r\n".encode()


@pytest.mark.parametrize("spelling", ["-8 first", "--utf8 last"])
@pytest.mark.parametrize("name", UTF8_TEXTS)
@pytest.mark.parametrize("tool, args", [pytest.param(*t, id=tool_id(*t)) for t in TOOL_RUNS])
def test_utf8_texts_with_dos_line_ends(scratch, spelling, name, tool, args):
    given = UTF8_TEXTS[name]
    option, place = spelling.split()
    (scratch / "in.txt").write_bytes(given)
    words = [option, "in.txt", "out.txt", *args] if place == "first" else ["in.txt", "out.txt", *args, option]
    result = run(tool, "-q", *words, cwd=scratch)
    assert result.returncode == 0, screen_text(result.stderr)
    assert (scratch / "out.txt").read_bytes() == model(tool, args, given, "utf8")


@pytest.mark.parametrize("tool, args, given, expected", [
    # CR, CR LF and a lone CR end lines; Ctrl-Z ends the data, a line cut
    # by it gets a line end; an LF alone is a byte of the line.
    ("zeltu1", [], "а\r б\r\n в\x1a г\r\n", "а\r\n\r\n б\r\n\r\n в\r\n"),
    ("zeltu1", [], "а\nб\r\n в", "а\nб\r\n\r\n в\r\n"),
    ("zeltu2", [], "а\r\r\r\n\rб\r\n\r\n\x1a\r\n\r\n", "а\r\n\r\n\r\nб\r\n\r\n"),
    ("zeltu4", ["2"], "а\r  \r   б\rв\x1aг", "а\r\n\r\n  б\r\nв\r\n"),
    # Widths count characters: "ёж ёж" is five of them, and so it fits.
    ("zeltu5", ["5", "n"], "ёж ёж\r\nёжик ёж\r", "ёж ёж\r\nёжик\r\nёж\r\n"),
    ("zeltu5", ["4", "/y"], "№ — «да»\r\n\x1a", "\r\n№ —\r\n«да»\r\n"),
])
def test_utf8_literal_cases(scratch, tool, args, given, expected):
    assert convert(scratch, tool, ["-8"], given.encode(), args)[0] == expected.encode()


# A line of 60 Cyrillic letters and spaces: 60 characters, 110 bytes.
SIXTY = "Тихо шумел лес за рекой и ветер гнал облака над полями моими"


@pytest.mark.parametrize("n, line, pieces", [
    (60, SIXTY, [SIXTY]),
    (59, SIXTY, ["Тихо шумел лес за рекой и ветер гнал облака над полями", "моими"]),
    (60, SIXTY + "!", ["Тихо шумел лес за рекой и ветер гнал облака над полями", "моими!"]),
    (10, "съешь же ещё этих мягких булок", ["съешь же", "ещё этих", "мягких", "булок"]),
    (6, "ёжик", ["ёжик"]),
    (5, "длинноеслово и ещё", ["длинноеслово", "и ещё"]),
    (3, "\U0001F600\U0001F600\U0001F600 ab", ["\U0001F600\U0001F600\U0001F600", "ab"]),
    (0, "а б", ["а", "б"]),
])
def test_zeltu5_counts_characters_with_utf8_and_bytes_in_dos_mode(scratch, n, line, pieces):
    assert len(SIXTY) == 60
    given = (line + "\r\n").encode()
    utf8, _ = convert(scratch, "zeltu5", ["-8"], given, [str(n), "n"])
    assert utf8 == "".join(piece + "\r\n" for piece in pieces).encode()
    unix, _ = convert(scratch, "zeltu5", ["--unix"], given, [str(n), "n"])
    assert unix == utf8.replace(b"\r\n", b"\n"), "-8 breaks lines as --unix does"
    dos, _ = convert(scratch, "zeltu5", [], given, [str(n), "n"])
    assert dos == model("zeltu5", [str(n), "n"], given, "dos")
    if line == SIXTY:
        assert dos.count(b"\r\n") > 1 and max(map(len, dos.split(b"\r\n"))) < 60, "in DOS mode 60 bytes are less"


def long_paragraph(length):
    """A Cyrillic paragraph of words and spaces, of exactly length bytes."""
    words = ("жук ползёт по ветке " * (length // 20 + 1)).encode()
    cut = words[:length]
    while len(cut.decode("utf-8", "ignore").encode()) != len(cut):
        cut = cut[:-1]
    return cut + b"x" * (length - len(cut))


@pytest.mark.parametrize("tool, args", [pytest.param(*t, id=tool_id(*t)) for t in TOOL_RUNS[:4]])
@pytest.mark.parametrize("length", [131071, 131072, 132098, 132099])
def test_utf8_lines_longer_than_the_buffer(scratch, tool, args, length):
    """A CR that ends a piece of a long line waits for the next read, which
    shows whether an LF makes it part of the line end; the wrapper counts
    the characters of a paragraph across its pieces."""
    given = b" " + long_paragraph(length) + b"\r\n \xd1\x91\xd0\xb6 b\r\n"
    assert convert(scratch, tool, ["-8"], given, args)[0] == model(tool, args, given, "utf8")


@pytest.mark.parametrize("before", [66040, 66044, 66046])
def test_zeltu5_holds_n_characters_of_four_bytes_across_pieces_of_a_long_line(scratch, before):
    """A paragraph longer than the read buffer goes through in pieces; where
    one ends, the wrapper holds back n characters and the one after them,
    which may all take four bytes."""
    line = "a " * before + "\U0001F600" * 3 + " \U0001F600 \U0001F600  b c d"
    out, _ = convert(scratch, "zeltu5", ["-8"], (line + "\r\n").encode(), ["3", "n"])
    assert out.decode().split("\r\n")[:-1] == ["a"] * before + [
        "\U0001F600" * 3, "\U0001F600", "\U0001F600 ", "b", "c d"]


@pytest.mark.parametrize("tool, args", [pytest.param(*t, id=tool_id(*t)) for t in TOOL_RUNS])
@pytest.mark.parametrize("head", range(1062, 1068))
def test_a_cr_lf_that_a_read_cuts_in_two_is_one_line_end(scratch, tool, args, head):
    """Short lines that the block scan takes: a CR last in the bytes of a
    read waits for the next, which shows whether an LF makes it part of the
    line end. A head of 1066 bytes puts a CR at the last byte of the first
    read of 128 KiB."""
    given = b"x" * head + b"\r\n" + " ж\r\n".encode() * 30000
    assert convert(scratch, tool, ["-8"], given, args)[0] == model(tool, args, given, "utf8")


@pytest.mark.parametrize("options", [["-u", "-8"], ["--utf8", "--unix"], ["-8", "in.txt", "out.txt", "-u"]])
def test_unix_and_utf8_are_refused_together(scratch, options):
    (scratch / "in.txt").write_bytes(b"a\r\n")
    words = options if "in.txt" in options else [*options, "in.txt", "out.txt"]
    result = run("zeltu1", *words, cwd=scratch)
    assert result.returncode == 1
    assert screen_lines(result.stderr)[BANNER_HEIGHT["zeltu1"]:] == ["Ключи --unix и --utf8 несовместимы!", ""]
    assert not (scratch / "out.txt").exists()


# The byte-order mark: ordinary bytes in DOS mode; in -8 and --unix written
# first, and no part of the first line.

def mark_texts(mode):
    end = LINE_END[mode]
    return {
        "only the mark": BOM,
        "the mark and a line end": BOM + end,
        "the mark and a red line": BOM + b" x" + end + b"y" + end,
        "the mark and a red line without a line end": BOM + b" x",
        "the mark and text": BOM + "Текст".encode() + end + " абзац".encode() + end,
        "the mark and a line of spaces": BOM + b"   " + end + "   абзац".encode() + end,
        "the mark and two empty lines": BOM + end + end + b"x" + end,
        "the mark and a line of five": BOM + b"ab cd" + end + b"ab cd ef" + end,
        "the mark and Ctrl-Z": BOM + b"\x1a x" + end,
        "two marks": BOM + BOM + b" x" + end,
        "a mark later in the text": b"a" + end + BOM + b" x" + end,
        "a mark cut short": BOM[:2] + b" x" + end,
    }


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("name", mark_texts("dos"))
@pytest.mark.parametrize("tool, args", [pytest.param(*t, id=tool_id(*t)) for t in
                                        [("zeltu1", []), ("zeltu2", []), ("zeltu4", ["2"]), ("zeltu5", ["5", "n"]),
                                         ("zeltu5", ["5", "/y"])]])
def test_the_byte_order_mark_in_each_mode(scratch, mode, name, tool, args):
    given = mark_texts(mode)[name]
    assert convert(scratch, tool, MODES[mode], given, args)[0] == model(tool, args, given, mode)


@pytest.mark.parametrize("tool, args, options, given, expected", [
    # zeltu1 sees the line after the mark, which begins with a space.
    ("zeltu1", [], ["-8"], BOM + b" x\r\n", BOM + b"\r\n x\r\n"),
    ("zeltu1", [], ["--unix"], BOM + b" x\n", BOM + b"\n x\n"),
    ("zeltu1", [], [], BOM + b" x\r\n", BOM + b" x\r\n"),
    # A text of the mark alone has no line; in DOS mode it is a line.
    ("zeltu1", [], ["-8"], BOM, BOM),
    ("zeltu2", [], ["--unix"], BOM, BOM),
    ("zeltu2", [], [], BOM, BOM + b"\r\n"),
    # The mark and a line end: one empty line after the mark.
    ("zeltu1", [], ["-8"], BOM + b"\r\n", BOM + b"\r\n"),
    ("zeltu4", ["2"], ["-8"], BOM + b"\r\n", BOM + b"\r\n  \r\n"),
    ("zeltu5", ["5", "/y"], ["--unix"], BOM + b"\n", BOM + b"\n\n"),
    # zeltu4 sees a mark line after the mark.
    ("zeltu4", ["2"], ["-8"], BOM + b"  \r\n  a\r\n", BOM + b"\r\n  a\r\n"),
    ("zeltu4", ["2"], [], BOM + b"  \r\n  a\r\n", BOM + b"  \r\n  a\r\n"),
    # zeltu2 sees an empty first line, which begins a run.
    ("zeltu2", [], ["-8"], BOM + b"\r\nx\r\n", BOM + b"x\r\n"),
    ("zeltu2", [], [], BOM + b"\r\nx\r\n", BOM + b"\r\nx\r\n"),
    # zeltu5 counts no character for the mark, and its empty line comes
    # after the mark.
    ("zeltu5", ["5", "n"], ["-8"], BOM + b"ab cd\r\n", BOM + b"ab cd\r\n"),
    ("zeltu5", ["5", "/y"], ["-8"], BOM + b"ab cd\r\n", BOM + b"\r\nab cd\r\n"),
    ("zeltu5", ["5", "n"], [], BOM + b"ab cd\r\n", BOM + b"ab\r\ncd\r\n"),
])
def test_the_byte_order_mark_literal_cases(scratch, tool, args, options, given, expected):
    assert convert(scratch, tool, options, given, args)[0] == expected


# The notes.

CP866 = "Привет, мир\r\nвторая строка\r\n".encode("cp866")


def case(name, *values):
    return pytest.param(*values, id=name)


@pytest.mark.parametrize("mode, given, notes", [
    case("dos-ascii", "dos", b"plain text\r\n second\r\n", []),
    case("dos-cp866", "dos", CP866, []),
    case("dos-cp866-lf", "dos", CP866.replace(b"\r\n", b"\n"), [LF_ONLY]),
    case("dos-utf8", "dos", "Привет, мир\r\n".encode(), [LOOKS_UTF8]),
    case("dos-utf8-lf", "dos", "Привет, мир\nвторая\n".encode(), [LOOKS_UTF8]),  # in place of the LF note
    case("dos-ascii-lf", "dos", b"plain\ntext\n", [LF_ONLY]),
    case("dos-mark-only", "dos", BOM, [LOOKS_UTF8]),
    case("dos-mark-ascii", "dos", BOM + b"plain\r\n", [LOOKS_UTF8]),
    # The whole first read is looked at, not its first line alone.
    case("dos-utf8-after-an-ascii-line", "dos", b"Chapter 1\r\n" + "Привет, мир\r\n".encode(), [LOOKS_UTF8]),
    case("dos-utf8-after-an-empty-line", "dos", b"\r\n" + "Привет, мир\r\n".encode(), [LOOKS_UTF8]),
    case("dos-utf8-after-ctrl-z", "dos", b"plain\r\n\x1a" + "Привет, мир\r\n".encode(), []),
    case("utf8-utf8", "utf8", "Привет, мир\r\n вторая\r\n".encode(), []),
    case("utf8-ascii", "utf8", b"plain text\r\n", []),
    case("utf8-mark-utf8", "utf8", BOM + "Привет\r\n".encode(), []),
    case("utf8-cp866", "utf8", CP866, [NOT_UTF8]),
    case("utf8-byte-ff", "utf8", b"plain \xff text\r\n", [NOT_UTF8]),
    case("utf8-letter-cut-short", "utf8", "аб".encode() + b"\xd0 " + "в\r\n".encode(), [NOT_UTF8]),
    case("utf8-cp866-after-an-ascii-line", "utf8", b"Chapter 1\r\n" + CP866, [NOT_UTF8]),
    case("utf8-cp866-after-ctrl-z", "utf8", "Привет\r\n\x1a".encode() + CP866, []),
    # The first read holds more than its 64 KiB looked at, and the look ends
    # within a letter, which goes on after it.
    case("utf8-letter-cut-at-64-kib", "utf8", b"a" + "я".encode() * 40000 + b"\r\n\x1a", []),
    case("utf8-utf8-lf", "utf8", "Привет\nмир\n".encode(), [LF_ONLY]),
    case("unix-utf8", "unix", "Привет, мир\n вторая\n".encode(), []),
    case("unix-ascii", "unix", b"plain\ntext\n", []),
    case("unix-utf8-crlf", "unix", "Привет\r\nмир\r\n".encode(), []),
    case("unix-cp866-lf", "unix", CP866.replace(b"\r\n", b"\n"), [NOT_UTF8]),
    case("unix-cp866", "unix", CP866, [NOT_UTF8]),
    case("unix-cp866-after-an-ascii-line", "unix", b"Chapter 1\n" + CP866.replace(b"\r\n", b"\n"), [NOT_UTF8]),
])
@pytest.mark.parametrize("quiet", [True, False], ids=["quiet", "banner"])
@pytest.mark.parametrize("tool, args", [("zeltu1", []), ("zeltu2", []), ("zeltu4", ["3"]), ("zeltu5", ["12", "n"])])
def test_notes_on_the_text_form(scratch, mode, given, notes, quiet, tool, args):
    """A note comes right after the banner, also with -q; the output and
    the status are those of the text's mode."""
    out, screen = convert(scratch, tool, MODES[mode], given, args, quiet=quiet)
    assert notes_of(tool, screen, quiet) == notes
    assert out == model(tool, args, given, mode)


def feed_in_two_writes(tool, options, first, second, args, pause=0.4):
    """Runs a tool on standard input, which gets first, a pause, then second;
    gives the status, its output and its screen."""
    process = subprocess.Popen([tool_path(tool), "-q", *options, "-", "-", *args], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env={**os.environ, **UTF8},
                               start_new_session=True)
    process.stdin.write(first)
    process.stdin.flush()
    time.sleep(pause)
    process.stdin.write(second)
    process.stdin.close()
    out = process.stdout.read()
    screen = process.stderr.read()
    return process.wait(timeout=20), out, screen_lines(screen)


@linux_only("the pipe is fed by this test's own writes")
@pytest.mark.parametrize("tool, args", [("zeltu1", []), ("zeltu5", ["12", "n"])])
@pytest.mark.parametrize("mode, first, second, notes", [
    case("dos-utf8", "dos", b"Abc ", "абв где\r\nжз\r\n".encode(), [LOOKS_UTF8]),
    case("dos-letter-cut-in-two", "dos", "Abc а".encode()[:-1], "а".encode()[-1:] + "бв\r\n".encode(), [LOOKS_UTF8]),
    case("utf8-cp866", "utf8", b"Abc ", "Привет\r\n".encode("cp866"), [NOT_UTF8]),
    case("utf8-letter-cut-in-two", "utf8", "Abc ж".encode()[:-1], "ж".encode()[-1:] + b"\r\n", []),
    case("dos-lf", "dos", b"abc", b" def\nghi\n", [LF_ONLY]),
    # The first DOS line holds an LF, and its CR comes with the second write.
    case("dos-lf-then-cr", "dos", b"abc\n", b"def\r\n", []),
    case("utf8-lf-then-cr", "utf8", "абв\n".encode(), "где\r\n".encode(), []),
    # A mark cut in two is a mark.
    case("utf8-mark-cut-in-two", "utf8", BOM[:1], BOM[1:] + b" x\r\n", []),
    case("unix-mark-cut-in-two", "unix", BOM[:2], BOM[2:] + " ж\n".encode(), []),
])
def test_a_first_line_in_two_writes_gets_the_note_of_one(tool, args, mode, first, second, notes):
    together = run(tool, "-q", *MODES[mode], "-", "-", *args, stdin=first + second)
    assert together.returncode == 0
    assert screen_lines(together.stderr) == [*notes, ""]
    status, out, screen = feed_in_two_writes(tool, MODES[mode], first, second, args)
    assert status == 0
    assert screen == [*notes, ""], "two writes, and the note of one"
    assert out == together.stdout == model(tool, args, first + second, mode)


@linux_only("the pipe is fed by this test's own writes")
def test_the_note_comes_at_the_first_line_end_while_the_text_goes_on():
    """The first read ends at the first line end: a note does not wait for
    64 KiB of a text that comes slowly, or for its end."""
    process = subprocess.Popen([tool_path("zeltu1"), "-q", "-", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env={**os.environ, **UTF8}, start_new_session=True)
    try:
        process.stdin.write("Привет, мир\r\n".encode())
        process.stdin.flush()
        ready, _, _ = select.select([process.stderr], [], [], 5)
        shown = os.read(process.stderr.fileno(), 4096) if ready else b""
        process.stdin.write(b"  more\r\n")
        process.stdin.close()
        assert process.wait(timeout=20) == 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert LOOKS_UTF8 in shown.decode(), "the note came before the text ended"


# The order: the output is made before the first read, and zeltu5's
# questions come before it.

def wait_until(predicate, timeout=5):
    end = time.monotonic() + timeout
    while not predicate() and time.monotonic() < end:
        time.sleep(0.02)
    return predicate()


@linux_only("Windows has no FIFOs")
@pytest.mark.parametrize("mode", ["dos", "utf8"])
@pytest.mark.parametrize("tool, args", [("zeltu1", []), ("zeltu2", []), ("zeltu4", ["3"]), ("zeltu5", ["12", "n"])])
def test_a_break_while_a_fifo_sends_nothing_leaves_an_empty_output(scratch, mode, tool, args):
    os.mkfifo(scratch / "in.fifo")
    (scratch / "out.txt").write_bytes(b"old text")
    process = subprocess.Popen([tool_path(tool), "-q", *MODES[mode], "in.fifo", "out.txt", *args], cwd=scratch,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env={**os.environ, **UTF8}, start_new_session=True)
    try:
        with fifo_end(scratch / "in.fifo", "wb"):
            # Once it is emptied the tool waits for its first read.
            wait_until(lambda: (scratch / "out.txt").stat().st_size == 0)
            time.sleep(0.2)
            process.send_signal(signal.SIGINT)
            process.wait(timeout=10)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert process.returncode == -signal.SIGINT
    assert (scratch / "out.txt").read_bytes() == b"", "the output is made before the first read"


@linux_only("Windows has no FIFOs")
def test_zeltu5_asks_before_a_fifo_sends_anything(tty_run, scratch):
    text = "Привет, мир и все остальные\r\n".encode()
    os.mkfifo(scratch / "in.fifo")
    job = tty_run("zeltu5", ["in.fifo", "out.txt"], scratch)
    with fifo_end(scratch / "in.fifo", "wb") as writer:
        job.answer_zeltu5(10, "n")
        assert wait_until(lambda: (scratch / "out.txt").exists()), "the output is made once both answers are in"
        job.term.pump(0.2)
        assert (scratch / "out.txt").read_bytes() == b""
        assert LOOKS_UTF8 not in job.term.text().replace("\n", ""), "no note before the first read"
        writer.write(text)
    assert job.finish() == 0
    screen = job.term.text().replace("\n", "")
    assert screen.index(LOOKS_UTF8) > screen.index("(Y/N)"), "the note comes at the first read, after the questions"
    assert (scratch / "out.txt").read_bytes() == model("zeltu5", ["10", "n"], text, "dos")
