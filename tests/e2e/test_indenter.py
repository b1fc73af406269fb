# SPDX-License-Identifier: MIT
"""zeltu4: a mark line (empty, or spaces only) becomes an empty line, and
the line after it gets exactly n leading spaces."""

import pytest

from conftest import BREAK_STATUS, crlf, run, screen_text

SP = " "


def indent(scratch, given, width):
    (scratch / "in.txt").write_bytes(given)
    result = run("zeltu4", "in.txt", "out.txt", width, cwd=scratch)
    assert result.returncode == 0
    return (scratch / "out.txt").read_bytes()


@pytest.mark.parametrize("name, width, lines, expected", [
    ("worked example", "3",
     ["Title", "", "First paragraph", "line 2", "  ", "     Second paragraph", "", "", "Third paragraph", ""],
     ["Title", "", "   First paragraph", "line 2", "", "   Second paragraph", "", "   ", "Third paragraph", "",
      "   "]),
    ("width 0 strips only", "0", ["", "   Абзац", "  дальше"], ["", "Абзац", "  дальше"]),
    ("mark line at the end, width 0", "0", ["x", ""], ["x", "", ""]),
    ("tabs are not blanks", "2", ["", "\tтаб", "\t", "x"], ["", "  \tтаб", "\t", "x"]),
    ("a line of tabs is ordinary", "2", ["\t\t", "y"], ["\t\t", "y"]),
    ("two mark lines in a row", "4", ["", "", "text"], ["", "    ", "text"]),
    ("first line is never indented", "5", ["  keeps its own"], ["  keeps its own"]),
    ("argument 300 is 44", "300", ["", "p"], ["", SP * 44 + "p"]),
    ("argument -1 is 255 and the text follows whole", "-1", ["", "  абзац"], ["", SP * 255 + "абзац"]),
    ("width 255 with a long first line", "255", ["", "д" * 300], ["", SP * 255 + "д" * 300]),
    ("argument that is no number is 0", "abc", ["", "  p"], ["", "p"]),
    ("hex argument", "$10", ["", "p"], ["", SP * 16 + "p"]),
    ("empty input", "3", [], []),
    ("a first line of spaces longer than the buffer", "3", [SP * 300_000, "p"], ["", "   p"]),
    # Only the line's own leading spaces go: the spaces where a later piece
    # of a long first line begins stay.
    ("a long first line with runs of spaces", "2", ["", "  " + ("a" + SP * 999) * 400 + "b"],
     ["", SP * 2 + ("a" + SP * 999) * 400 + "b"]),
])
def test_indenting(scratch, name, width, lines, expected):
    assert indent(scratch, crlf(*lines), width) == crlf(*expected)


def test_the_prompt_comes_before_the_input_is_opened(scratch):
    result = run("zeltu4", "missing.txt", "out.txt", stdin=b"7\n", cwd=scratch)
    screen = screen_text(result.stderr)
    assert screen.index("Введите количество пробелов в красной строке: 7") < screen.index("Файл missing.txt не найден!")
    assert result.returncode == 2


def test_a_typed_text_that_is_no_number_is_asked_again(scratch):
    (scratch / "in.txt").write_bytes(crlf("", "p"))
    result = run("zeltu4", "in.txt", "out.txt", stdin=b"abc def\n\n  x\n6 y\n", cwd=scratch)
    assert result.returncode == 0, "the pending status must not pass for a missing input"
    prompt = "Введите количество пробелов в красной строке: "
    assert screen_text(result.stderr).count(prompt) == 3
    assert (scratch / "out.txt").read_bytes() == crlf("", " " * 6 + "p")


def test_prompt_in_a_terminal(tty_run, scratch):
    (scratch / "in.txt").write_bytes(crlf("", "p"))
    job = tty_run("zeltu4", ["in.txt", "out.txt"], scratch)
    prompt = "Введите количество пробелов в красной строке:"
    job.term.wait_text(prompt)
    row, column = job.term.cursor()
    assert column == len(prompt) + 1
    assert not (scratch / "out.txt").exists()
    job.term.send("12x\r")
    job.term.wait_for(lambda t: t.text().count(prompt) == 2)
    assert job.term.line(row + 1).startswith(prompt), "asked again on the next line"
    job.term.send("2\r")
    assert job.finish() == 0
    assert (scratch / "out.txt").read_bytes() == crlf("", "  p")


def test_break_at_the_prompt(tty_run, scratch):
    (scratch / "in.txt").write_bytes(crlf("", "p"))
    job = tty_run("zeltu4", ["in.txt", "out.txt"], scratch)
    job.term.wait_text("строке:")
    job.term.send("1\x03")
    assert job.finish() == BREAK_STATUS
    assert job.term.text().count("^C") == 1
    assert not (scratch / "out.txt").exists()


@pytest.mark.parametrize("unix", [False, True], ids=["dos", "unix"])
def test_mark_lines_of_spaces_that_end_around_a_block_edge(unix, scratch):
    """Past the first read the lines come through the walk of 64-byte
    blocks: a mark line of spaces may begin in one block and end at, or
    just around, the end of the next. Each length is tried at every place
    in a block."""
    end = b"\n" if unix else b"\r\n"
    first_read = [b"x" * (64 - len(end))] * 2048  # 128 KiB of lines the rule leaves
    given, expected = list(first_read), list(first_read)
    for place in range(1, 65):  # the filler line before the mark is never empty
        for spaces in [*range(60, 68), *range(124, 132)]:
            given += [b"y" * place, b" " * spaces, b"b"]
            expected += [b"y" * place, b"", b"   b"]
    (scratch / "in.txt").write_bytes(b"".join(line + end for line in given))
    result = run("zeltu4", *(["-u"] if unix else []), "-q", "in.txt", "out.txt", "3", cwd=scratch)
    assert result.returncode == 0, screen_text(result.stderr)
    assert (scratch / "out.txt").read_bytes() == b"".join(line + end for line in expected)
