# SPDX-License-Identifier: MIT
"""zeltu5: paragraphs broken at spaces to a maximum length, an optional
empty line ahead of each, a progress mark every 100 lines."""

import os

import pytest

from conftest import BREAK_STATUS, crlf, run, screen_lines, screen_text


def wrap(scratch, lines, n, option="n"):
    (scratch / "in.txt").write_bytes(crlf(*lines))
    result = run("zeltu5", "in.txt", "out.txt", str(n), option, cwd=scratch)
    assert result.returncode == 0, result.stdout
    return (scratch / "out.txt").read_bytes()


@pytest.mark.parametrize("n, line, pieces", [
    (10, "the quick brown fox jumps over the lazy dog", ["the quick", "brown fox", "jumps", "over the", "lazy dog"]),
    (9, "one two three four five six", ["one two", "three", "four", "five six"]),
    (10, "abcdefghij", ["abcdefghij"]),
    (5, "aaa   bbb", ["aaa ", " bbb"]),
    (7, "word1 word2  word3", ["word1", "word2 ", "word3"]),
    (10, " abcdefghi jk", ["", "abcdefghi", "jk"]),
    (10, "alpha beta gamma", ["alpha", "beta gamma"]),
    (10, "alpha beta gamma1", ["alpha", "beta", "gamma1"]),
    (10, "abcdefghijk", ["abcdefghijk"]),             # n + 1 characters, no space: whole
    (255, "x " * 127, ["x " * 127]),                 # nothing is longer than 255 here
    # no break point among the first n: the long word runs to the next space
    (5, "abcdefgh ij kl", ["abcdefgh", "ij kl"]),
    (5, "ab cdefghijk lm", ["ab", "cdefghijk", "lm"]),
    (5, "abcdefgh ij kl mn", ["abcdefgh", "ij", "kl mn"]),  # after the long word, breaks as before
    (4, "abcdefgh", ["abcdefgh"]),
    (0, "one two  three", ["one", "two", "", "three"]),
    (0, "", [""]),
    (3, "Съешь же ещё", ["Съешь", "же", "ещё"]),
])
def test_breaking(scratch, n, line, pieces):
    assert wrap(scratch, [line], n) == crlf(*pieces)


@pytest.mark.parametrize("n, lines, pieces", [
    # An over-long word at a paragraph's end does not go on into the next.
    (5, ["abcdefghij", "a b cdefgh"], ["abcdefghij", "a b", "cdefgh"]),
])
def test_each_paragraph_is_broken_on_its_own(scratch, n, lines, pieces):
    assert wrap(scratch, lines, n) == crlf(*pieces)


def test_no_line_is_longer_than_n_and_nothing_is_lost(scratch):
    words = ("Тихо шумел лес за рекой и ветер гнал облака над полями "
             "а старый мельник смотрел на воду думая о своём ").split(" ")
    paragraph = " ".join(words[i % len(words)] for i in range(700))  # over 3,000 bytes
    for n in (1, 10, 60, 254):
        pieces = wrap(scratch, [paragraph], n).decode("cp866").split("\r\n")[:-1]
        assert " ".join(pieces) == paragraph
        assert all(len(p) < n or " " not in p for p in pieces)


def test_a_paragraph_longer_than_255_bytes_is_broken_whole(scratch):
    paragraph = " ".join(["слово"] * 60)  # 359 bytes
    out = wrap(scratch, [paragraph], 60).decode("cp866").split("\r\n")[:-1]
    assert " ".join(out) == paragraph
    assert max(len(p) for p in out) < 60


@pytest.mark.parametrize("option, on", [
    ("y", True), ("Y", True), ("/y", True), ("-Y", True), ("/yes", True), ("-Y1", True),
    ("n", False), ("/n", False), ("yes", False), ("/", False), ("-", False), ("Y/", False), ("д", False),
])
def test_empty_line_option(scratch, option, on):
    out = wrap(scratch, ["", "abc"], 10, option)
    assert out == (crlf("", "", "", "abc") if on else crlf("", "abc"))


def test_empty_input_gives_empty_output_even_with_the_option(scratch):
    assert wrap(scratch, [], 10, "/y") == b""


@pytest.mark.parametrize("lines, marks", [(99, 0), (100, 1), (250, 2), (1000, 10), (30000, 300)])
def test_progress_marks(scratch, lines, marks):
    (scratch / "in.txt").write_bytes(crlf(*["строка"] * lines))
    result = run("zeltu5", "in.txt", "out.txt", "60", "n", cwd=scratch)
    screen = screen_text(result.stderr)
    assert screen.endswith("\n\n" + "." * marks), "the marks follow the banner's empty line, no line end after"


@pytest.mark.parametrize("argument, n", [("300", 44), ("-1", 255), ("$0a", 10), ("256", 0)])
def test_length_argument_keeps_its_low_8_bits(scratch, argument, n):
    line = "a " * 200
    out = wrap(scratch, [line], argument).decode().split("\r\n")[:-1]
    if n == 0:
        assert out == ["a"] * 200 + [""]
    else:
        # a piece ends before the last space among the first n characters
        assert {len(p) for p in out[:-1]} == {n - 1 if n % 2 == 0 else n - 2} and len(out[-1]) <= n


@pytest.mark.parametrize("args, typed, prompts", [
    (["abc", "/y"], b"10\n", ["number"]),
    (["60"], b"y", ["key"]),
    ([], b"10\ny", ["number", "key"]),
])
def test_prompts_when_settings_are_missing(scratch, args, typed, prompts):
    (scratch / "in.txt").write_bytes(crlf("", "abc"))
    result = run("zeltu5", "in.txt", "out.txt", *args, stdin=typed, cwd=scratch)
    assert result.returncode == 0
    screen = screen_text(result.stderr)
    assert ("Введите предельную длину строки: " in screen) == ("number" in prompts)
    assert ("Вставлять ли пустую строку после каждого абзаца? (Y/N)" in screen) == ("key" in prompts)
    assert (scratch / "out.txt").read_bytes() == crlf("", "", "", "abc")


def test_the_key_prompt_ignores_other_keys(scratch):
    (scratch / "in.txt").write_bytes(crlf("abc"))
    result = run("zeltu5", "in.txt", "out.txt", "10", stdin="q\x1b1 \r\nдНнn".encode("cp866"), cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == crlf("abc")


def test_nothing_is_asked_when_the_input_is_missing(scratch):
    result = run("zeltu5", "missing.txt", "out.txt", cwd=scratch)
    assert result.returncode == 2
    assert "Введите" not in screen_text(result.stderr)
    assert not (scratch / "out.txt").exists()


def test_a_typed_text_that_is_no_number_stops_before_the_output_exists(scratch):
    (scratch / "in.txt").write_bytes(crlf("abc"))
    (scratch / "out.txt").write_bytes(b"old")
    result = run("zeltu5", "in.txt", "out.txt", stdin=b"abc\n", cwd=scratch)
    assert result.returncode == 106
    assert result.stdout.startswith(b"Runtime error 106 at ")
    assert (scratch / "out.txt").read_bytes() == b"old"


def test_prompts_in_a_terminal(tty_run, scratch):
    (scratch / "in.txt").write_bytes(crlf(*["строка"] * 250))
    job = tty_run("zeltu5", ["in.txt", "out.txt"], scratch)
    term = job.term
    term.wait_text("Введите предельную длину строки:")
    assert term.line(0).startswith("Перевод файла"), "the screen was cleared: the banner stands at the top"
    assert term.line(5) == "" and term.line(6) == "Введите предельную длину строки:"
    assert term.cursor() == (6, len("Введите предельную длину строки: ")), "the cursor waits behind the prompt"
    term.send("40\r")
    term.wait_text("(Y/N)")
    assert term.line(7) == "Вставлять ли пустую строку после каждого абзаца? (Y/N)"
    term.send("x")
    term.pump(0.2)
    assert not (scratch / "out.txt").exists(), "the output is created only once both answers are in"
    term.send("n")
    assert job.finish() == 0
    assert term.line(7) == "Вставлять ли пустую строку после каждого абзаца? (Y/N).."
    assert "x" not in term.line(7) and "n" not in term.line(7).split("?")[1], "the key is not echoed"


@pytest.mark.parametrize("keys, answer", [
    # An extended key is 0 and its scan code, which may be the code of a
    # letter: no answer either way.
    ("\x1b[17;2~", "n"),  # Shift+F6, scan code 89, that of Y
    ("\x1b2", "n"),       # Alt+2, scan code 121, that of y
    ("\x1b[18;3~", "y"),  # Alt+F7, scan code 110, that of n
    ("\x1b[17;2~\x1b[18;3~\x1bOP", "Y"),
])
def test_extended_keys_do_not_answer_the_key_prompt(tty_run, scratch, keys, answer):
    (scratch / "in.txt").write_bytes(crlf("abc"))
    job = tty_run("zeltu5", ["in.txt", "out.txt", "40"], scratch)
    job.term.wait_text("(Y/N)")
    job.term.send(keys)
    job.term.pump(0.3)
    assert not (scratch / "out.txt").exists(), "an extended key answered the question"
    job.term.send(answer)
    assert job.finish() == 0
    assert (scratch / "out.txt").read_bytes() == (crlf("", "abc") if answer in "yY" else crlf("abc"))
    assert (scratch / "in.txt").read_bytes() == crlf("abc")


@pytest.mark.parametrize("at", ["number", "key"])
def test_break_at_a_prompt(tty_run, scratch, at):
    (scratch / "in.txt").write_bytes(crlf("abc"))
    job = tty_run("zeltu5", ["in.txt", "out.txt"] + (["40"] if at == "key" else []), scratch)
    job.term.wait_text("(Y/N)" if at == "key" else "строки:")
    job.term.send("\x03")
    assert job.finish() == BREAK_STATUS
    assert job.term.text().count("^C") == 1
    assert not (scratch / "out.txt").exists()


def test_a_stop_at_the_number_prompt_restores_the_terminal(tty_run, scratch):
    (scratch / "in.txt").write_bytes(crlf("abc"))
    job = tty_run("zeltu5", ["in.txt", "out.txt"], scratch)
    job.term.wait_text("строки:")
    job.term.send("xyz\r")
    assert job.finish() == 106
    assert "Runtime error 106 at " in job.term.text()


def test_sigterm_at_a_prompt_restores_the_terminal(tty_run, scratch):
    import signal
    (scratch / "in.txt").write_bytes(crlf("abc"))
    job = tty_run("zeltu5", ["in.txt", "out.txt", "40"], scratch)
    job.term.wait_text("(Y/N)")
    os.kill(job.pid(), signal.SIGTERM)
    assert job.finish() == -signal.SIGTERM
