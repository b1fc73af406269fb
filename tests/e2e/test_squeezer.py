# SPDX-License-Identifier: MIT
"""zeltu2: every run of empty lines loses one line."""

import pytest

from conftest import crlf, run


def squeeze(scratch, given):
    (scratch / "in.txt").write_bytes(given)
    result = run("zeltu2", "in.txt", "out.txt", cwd=scratch)
    assert result.returncode == 0
    return (scratch / "out.txt").read_bytes()


@pytest.mark.parametrize("name, lines, expected", [
    ("worked example",
     ["Title", "", "", "  First paragraph", "", "  Second paragraph", "", ""],
     ["Title", "", "  First paragraph", "  Second paragraph", ""]),
    ("single empty line between text is dropped", ["a", "", "b"], ["a", "b"]),
    ("run at the start", ["", "", "", "a"], ["", "", "a"]),
    ("single empty first line", ["", "a"], ["a"]),
    ("one empty line at the end stays", ["a", ""], ["a", ""]),
    ("input of one empty line", [""], [""]),
    ("input of two empty lines", ["", ""], [""]),
    ("lines of spaces split runs", ["a", "", " ", "", "b"], ["a", " ", "b"]),
    ("tabs are not empty", ["\t", "", "\t"], ["\t", "\t"]),
    ("empty input", [], []),
])
def test_squeezing(scratch, name, lines, expected):
    assert squeeze(scratch, crlf(*lines)) == crlf(*expected)


@pytest.mark.parametrize("k", [1, 2, 3, 255, 256, 257, 258, 600])
def test_runs_of_any_length(scratch, k):
    between = squeeze(scratch, crlf("a", *[""] * k, "b"))
    assert between == crlf("a", *[""] * (k - 1), "b")
    at_end = squeeze(scratch, crlf("a", *[""] * k))
    assert at_end == crlf("a", *[""] * max(k - 1, 1))


def test_running_over_its_own_output_shortens_again(scratch):
    first = squeeze(scratch, crlf("a", "", "", "", "b"))
    assert squeeze(scratch, first) == crlf("a", "", "b")


def test_a_long_line_is_not_empty(scratch):
    long_line = "ж" * 1000
    assert squeeze(scratch, crlf("", long_line, "", "", "x")) == crlf(long_line, "", "x")
