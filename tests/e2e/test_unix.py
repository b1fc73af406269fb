# SPDX-License-Identifier: MIT
"""--unix: texts in UTF-8 with LF line ends, widths counted in characters."""

import pytest

from conftest import QUIET, TOOLS, run, screen_text


def convert(scratch, tool, given, *args, options=("--unix",)):
    (scratch / "in.txt").write_bytes(given)
    result = run(tool, *options, "in.txt", "out.txt", *args, cwd=scratch)
    assert result.returncode == 0, screen_text(result.stderr)
    assert (scratch / "in.txt").read_bytes() == given
    return (scratch / "out.txt").read_bytes()


@pytest.mark.parametrize("name, given, expected", [
    ("LF ends a line", b"a\nb\n", b"a\nb\n"),
    ("a CR before the LF belongs to the line end", b"a\r\n b\r\n", b"a\n\n b\n"),
    ("a lone CR is data", b"a\rb\n \r\n", b"a\rb\n\n \n"),
    ("a last line without LF", b"a\n b", b"a\n\n b\n"),
    ("Ctrl-Z is data", b"x\x1a y\n\x1a\n", b"x\x1a y\n\x1a\n"),
    ("an empty text", b"", b""),
])
def test_unix_line_ends(scratch, name, given, expected):
    assert convert(scratch, "zeltu1", given) == expected


# A CR LF among lines that the fast paths take block by block.
LONG = (b"x" * 50 + b"\n") * 8 + b"abc\r\n" + (b"y" * 50 + b"\n") * 8


@pytest.mark.parametrize("through", ["files", "pipe"])
@pytest.mark.parametrize("tool, args, given, expected", [
    *[pytest.param(tool, QUIET[tool], LONG, LONG.replace(b"\r", b""), id=f"{tool}-blocks") for tool in TOOLS],
    # Each tool's lines passed through unchanged, and those its rule changes.
    ("zeltu1", [], b"abc\r\n de\r\nf\r\n", b"abc\n\n de\nf\n"),
    ("zeltu2", [], b"abc\r\n\r\n\r\nde\r\nf\r\n", b"abc\n\nde\nf\n"),
    ("zeltu4", ["2"], b"abc\r\n \r\n   de\r\nf\r\n", b"abc\n\n  de\nf\n"),
    ("zeltu5", ["60", "n"], b"abc\r\nde\n", b"abc\nde\n"),  # lines that fit
    ("zeltu5", ["3", "n"], b"abc de\r\nfg\r\n", b"abc\nde\nfg\n"),  # a line that is broken
    ("zeltu5", ["60", "/y"], b"abc\r\nde\r\n", b"\nabc\n\nde\n"),
])
def test_a_cr_before_the_lf_belongs_to_the_line_end_in_every_tool(scratch, through, tool, args, given, expected):
    if through == "files":
        assert convert(scratch, tool, given, *args) == expected
    else:
        result = run(tool, "--unix", "-", "-", *args, stdin=given, cwd=scratch)
        assert result.returncode == 0, screen_text(result.stderr)
        assert result.stdout == expected


@pytest.mark.parametrize("tool, args, given, expected", [
    ("zeltu2", [], "a\n\n\n b\n\n", "a\n\n b\n\n"),
    ("zeltu4", ["2"], "Заголовок\n   \n    Абзац\nдальше\n", "Заголовок\n\n  Абзац\nдальше\n"),
    ("zeltu5", ["5", "/y"], "один два\n", "\nодин\nдва\n"),
])
def test_the_other_rules_are_the_same(scratch, tool, args, given, expected):
    assert convert(scratch, tool, given.encode(), *args) == expected.encode()


@pytest.mark.parametrize("n, line, pieces", [
    (10, "съешь же ещё этих мягких булок", ["съешь же", "ещё этих", "мягких", "булок"]),
    (9, "один два три четыре пять", ["один два", "три", "четыре", "пять"]),
    (12, "Река и forest у дороги", ["Река и", "forest у", "дороги"]),  # Latin and Cyrillic together
    (6, "ёжик", ["ёжик"]),  # four characters, eight bytes: it fits
    (5, "длинноеслово и ещё", ["длинноеслово", "и ещё"]),  # a word longer than n stands whole
    (4, "№ — «да»", ["№ —", "«да»"]),
    (0, "а б", ["а", "б"]),
])
def test_zeltu5_counts_characters(scratch, n, line, pieces):
    out = convert(scratch, "zeltu5", (line + "\n").encode(), str(n), "n")
    assert out.decode().split("\n")[:-1] == pieces


def test_zeltu5_holds_n_characters_of_four_bytes_across_pieces_of_a_long_line(scratch):
    """A paragraph longer than the read buffer goes through in pieces; where
    one ends, the wrapper holds back n characters and the one after them,
    which may all take four bytes."""
    line = "a " * 66044 + "\U0001F600" * 3 + "  b c d"
    out = convert(scratch, "zeltu5", (line + "\n").encode(), "3", "n")
    assert out.decode().split("\n")[:-1] == ["a"] * 66044 + ["\U0001F600" * 3, " b", "c d"]


@pytest.mark.parametrize("tool, args", [("zeltu1", []), ("zeltu2", []), ("zeltu4", ["2"])])
@pytest.mark.parametrize("length", [131072, 132098, 132099, 132100])
def test_a_cr_lf_after_a_line_longer_than_the_buffer_is_a_line_end(scratch, tool, args, length):
    """The CR that ends one piece of a long line waits for the next read,
    which shows whether the LF after it makes it part of the line end. A
    line of 132,099 bytes fills the reader's buffer (128 KiB read and the
    piece it may hold behind) up to its CR."""
    given = b"a" * length + b"\r\nb\n"
    assert convert(scratch, tool, given, *args) == b"a" * length + b"\nb\n"


@pytest.mark.parametrize("n, line, pieces", [
    # A byte of no valid sequence is one character of its own.
    (3, b"\xff\xfe x\x80", [b"\xff\xfe", b"x\x80"]),
    (4, b"ab\xd0 cd", [b"ab\xd0", b"cd"]),  # a two-byte lead without its second byte
    (3, b"\xe2\x80 ab", [b"\xe2\x80", b"ab"]),  # three bytes cut short: two characters
    (2, b"\xf0\x9f\x98\x80\xf0\x9f\x98\x80 a", [b"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", b"a"]),
    (3, b"\xed\xa0\x80 a", [b"\xed\xa0\x80", b"a"]),  # a surrogate is three characters
])
def test_zeltu5_counts_invalid_bytes_one_each(scratch, n, line, pieces):
    out = convert(scratch, "zeltu5", line + b"\n", str(n), "n")
    assert out.split(b"\n")[:-1] == pieces


PROSE = ["Заголовок", "", "", "  Первый абзац, довольно длинный, чтобы его разбить на части.",
         "его продолжение", "   ", "Второй абзац  с двумя  пробелами № 5, ёж, Ё — нет", "", "", "", "\tтаб",
         "  красная строка", ""]


@pytest.mark.parametrize("tool, args", [
    ("zeltu1", []), ("zeltu2", []), ("zeltu4", ["3"]), ("zeltu5", ["12", "n"]), ("zeltu5", ["20", "/y"]),
])
def test_a_unix_text_gives_what_its_dos_form_gives(scratch, tool, args):
    """On characters code page 866 has, the Unix text converted comes out as
    the DOS text converted, turned back into UTF-8 with LF."""
    prose = [line.replace("—", "-") for line in PROSE]
    dos = convert(scratch, tool, "".join(line + "\r\n" for line in prose).encode("cp866"), *args, options=())
    unix = convert(scratch, tool, "".join(line + "\n" for line in prose).encode("utf-8"), *args)
    assert unix == dos.decode("cp866").replace("\r\n", "\n").encode("utf-8")


@pytest.mark.parametrize("tool", TOOLS)
def test_a_name_beginning_with_a_dash_follows_two_dashes(tool, scratch):
    (scratch / "-in.txt").write_bytes(b"a\n b\n")
    result = run(tool, "-u", "--", "-in.txt", "-out.txt", *QUIET[tool], cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "-out.txt").exists()
    refused = run(tool, "-in.txt", "-out.txt", *QUIET[tool], cwd=scratch)
    assert refused.returncode == 1 and "Неизвестный ключ -in.txt!" in screen_text(refused.stderr)
