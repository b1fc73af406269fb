# SPDX-License-Identifier: MIT
"""The command line's conventions: -h and -V, -q, the options wherever they
stand before --, the words that look like options but are the tools'
arguments, the arguments past those a tool takes, and the warning about a
Unix text read by the DOS rules."""

import os
import pathlib
import re

import pytest

from conftest import ON_WINE, QUIET, TOOLS, crlf, linux_only, run, screen_lines, screen_text, shell
from test_frame import BANNER_FIRST_LINE

ROOT = pathlib.Path(__file__).parents[2]
VERSION = re.search(r"project\(zeltu VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
ARGUMENTS_SHOWN = {"zeltu1": "", "zeltu2": "", "zeltu4": " [n]", "zeltu5": " [n] [/y]"}
# The options that give a tool's parameters, short and long.
PARAMETER_OPTIONS = {"zeltu1": [], "zeltu2": [], "zeltu4": [("-n", "--indent=")],
                     "zeltu5": [("-w", "--width="), ("-y", "--empty-line")]}
# The screen lines of the banner, zeltu5's empty line after it included.
BANNER_HEIGHT = {"zeltu1": 10, "zeltu2": 10, "zeltu4": 10, "zeltu5": 6}
LF_WARNING = "Предупреждение: строки текста кончаются LF без CR; для текстов Unix есть ключ --unix"
TOO_MANY = "Слишком много параметров!"
NO_OUTPUT = "Не задано имя преобразованного файла!"


def files_of(folder):
    return {p.name: p.read_bytes() for p in folder.iterdir()}


def after_banner(tool, result):
    """The screen lines below the banner, which must be there."""
    lines = screen_lines(result.stderr)
    assert lines[0] == BANNER_FIRST_LINE[tool]
    return lines[BANNER_HEIGHT[tool]:]


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("args", [["--help"], ["-h"], ["in.txt", "out.txt", "-h"], ["-u", "--help", "in.txt"]])
def test_help_shows_the_usage_the_options_the_exit_statuses_and_the_manual_page(tool, args, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    result = run(tool, *args, cwd=scratch)
    assert result.returncode == 0
    assert result.stderr == b""
    out = screen_text(result.stdout).split("\n")
    assert out[0] == f"Использование: {tool} [ключи] исходный_файл новый_файл{ARGUMENTS_SHOWN[tool]}"
    assert out[1] == BANNER_FIRST_LINE[tool], "the banner tells what the tool does"
    assert out[1 + BANNER_HEIGHT[tool]].startswith(f"Пакетом: {tool} [ключи] -i"), "the batch form after the banner"
    for short, long in [*PARAMETER_OPTIONS[tool], ("-8", "--utf8"), ("-u", "--unix"), ("-i", "--in-place"),
                        ("-o", "--output-dir="), ("-k", "--keep-date"), ("-q", "--quiet"), ("-h", "--help"),
                        ("-V", "--version")]:
        option = [line for line in out if line.startswith(f"  {short}, {long}" + ("" if long.endswith("=") else " "))]
        assert len(option) == 1 and len(option[0].split()) > 2, "one option a line, with its meaning"
        if short == "-q":
            assert "предупреждения видны" in option[0], "the warning still shows in a quiet run"
    statuses = [i for i, line in enumerate(out) if line.startswith("Коды завершения: ")]
    assert len(statuses) == 1 and all(code in out[statuses[0]] for code in (" 0 ", " 1 ", " 2-6 ", " 255 "))
    assert "SIGINT" in out[statuses[0] + 1] and " 130 " in out[statuses[0] + 1], "how a break ends on Linux"
    assert out[-2:] == [f"Подробно: {tool}.1.txt" if ON_WINE else f"Подробно: man {tool}", ""]
    assert files_of(scratch) == {"in.txt": crlf("text")}


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("args", [["--version"], ["-V"], ["in.txt", "out.txt", "--version"]])
def test_version_names_the_program_the_package_version_the_copyright_and_the_licence(tool, args, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    result = run(tool, *args, cwd=scratch)
    assert result.returncode == 0
    assert result.stderr == b""
    assert screen_text(result.stdout).split("\n") == [
        f"{tool} (zeltu) {VERSION}",
        "Copyright (C) 2026 the zeltu authors",
        "Лицензия MIT: свободная программа без гарантий; условия в файле LICENSE",
        "",
    ]
    assert (ROOT / "LICENSE").read_text().startswith("MIT License\n\nCopyright (c) 2026 the zeltu authors\n")
    assert files_of(scratch) == {"in.txt": crlf("text")}


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("option", ["--help", "-h", "--version", "-V"])
@pytest.mark.parametrize("command, code", [
    ("{tool} {option} >/dev/full", 101),
    pytest.param("{tool} {option} >&-", 6,  # closed: an invalid handle, not /dev/null
                 marks=linux_only("Wine hands a closed standard descriptor to files of its own")),
    # The reader has gone and the parent ignores SIGPIPE: the write fails.
    pytest.param("trap '' PIPE; {{ sleep .3; {tool} {option}; echo $? >status.txt; }} | true", 31,
                 marks=linux_only("a Windows program gets no SIGPIPE: it ends with 141 whatever its parent ignores")),
])
def test_help_and_version_that_cannot_be_written_stop_with_the_failures_code(tool, option, command, code, scratch):
    result = shell(command.format(tool=tool, option=option), scratch)
    status = int((scratch / "status.txt").read_text()) if (scratch / "status.txt").exists() else result.returncode
    assert status == code
    assert re.fullmatch(rb"Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n" % code, result.stderr), result.stderr
    assert result.stdout == b""


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("front", [[], ["-q"]])
@pytest.mark.parametrize("output", ["b.txt", "new.txt", "a.txt"])
def test_more_arguments_than_the_tool_takes_are_refused_before_anything_is_opened(tool, front, output, scratch):
    files = {"a.txt": crlf(" a"), "b.txt": crlf(" b"), "c.txt": crlf(" c")}
    for name, content in files.items():
        (scratch / name).write_bytes(content)
    # zeltu1 and zeltu2 take 2 arguments, zeltu4 3, zeltu5 4: one more.
    result = run(tool, *front, "a.txt", output, *QUIET[tool], "c.txt", cwd=scratch)
    assert result.returncode == 1
    shown = screen_lines(result.stderr) if front else after_banner(tool, result)
    assert shown == [TOO_MANY, ""], "refused ahead of the name checks"
    assert result.stdout == b""
    assert files_of(scratch) == files


@pytest.mark.parametrize("tool", ["zeltu1", "zeltu2"])
def test_a_shell_pattern_that_names_three_files_overwrites_none(tool, scratch):
    files = {"a.txt": crlf(" a"), "b.txt": crlf(" b"), "c.txt": crlf(" c")}
    for name, content in files.items():
        (scratch / name).write_bytes(content)
    result = shell(f"{tool} *.txt", scratch)
    assert result.returncode == 1
    assert after_banner(tool, result) == [TOO_MANY, ""]
    assert files_of(scratch) == files


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("place", ["front", "between the names", "after the names", "last"])
@pytest.mark.parametrize("spelling", ["--unix", "-u"])
def test_the_unix_option_is_taken_wherever_it_stands(tool, place, spelling, scratch):
    text = b"Title\n\n\n  First paragraph, a long line of words\nline 2\n  Second\n"
    (scratch / "in.txt").write_bytes(text)
    assert run(tool, "--unix", "in.txt", "front.txt", *QUIET[tool], cwd=scratch).returncode == 0
    expected = (scratch / "front.txt").read_bytes()
    assert b"\r" not in expected and expected != text.replace(b"\n", b"\r\n")
    args = {
        "front": [spelling, "in.txt", "out.txt", *QUIET[tool]],
        "between the names": ["in.txt", spelling, "out.txt", *QUIET[tool]],
        "after the names": ["in.txt", "out.txt", spelling, *QUIET[tool]],
        "last": ["in.txt", "out.txt", *QUIET[tool], spelling],
    }[place]
    result = run(tool, *args, cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == expected
    assert LF_WARNING not in screen_lines(result.stderr)
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("args, names, unix", [
    (["--", "--unix", "-q"], ("--unix", "-q"), False),
    (["-u", "--", "-h", "out.txt"], ("-h", "out.txt"), True),
    (["in.txt", "--", "-V"], ("in.txt", "-V"), False),
    (["--", "-x", "--"], ("-x", "--"), False),
])
def test_after_two_dashes_every_word_is_an_argument(args, names, unix, scratch):
    text = crlf("a", " b") if not unix else b"a\n b\n"
    (scratch / names[0]).write_bytes(text)
    result = run("zeltu1", *args, cwd=scratch)
    assert result.returncode == 0
    assert after_banner("zeltu1", result) == [""], "not quiet, no help, no refusal"
    assert (scratch / names[1]).read_bytes() == (b"a\n\n b\n" if unix else crlf("a", "", " b"))
    assert (scratch / names[0]).read_bytes() == text


@pytest.mark.parametrize("tool, args, text, expected", [
    # n = 255 (the low byte of -1), the empty line on
    ("zeltu5", ["-1", "-Y1"], crlf("a b"), crlf("", "a b")),
    ("zeltu5", ["-$1", "-y"], crlf("a b"), crlf("", "a b")),
    ("zeltu5", ["2", "-"], crlf("a b"), crlf("a", "b")),  # a lone - is no
    ("zeltu5", ["2", "-n"], crlf("a b"), crlf("a", "b")),
    ("zeltu4", ["-1"], crlf("", "p"), crlf("", " " * 255 + "p")),
    ("zeltu4", ["-x"], crlf("", "p"), crlf("", "p")),  # not a number: 0
])
def test_words_beginning_with_a_dash_are_the_tools_own_arguments(tool, args, text, expected, scratch):
    (scratch / "in.txt").write_bytes(text)
    result = run(tool, "in.txt", "out.txt", *args, cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == expected
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("tool, args, named", [
    ("zeltu1", ["-x", "in.txt", "out.txt"], "-x"),
    ("zeltu2", ["-uq", "in.txt", "out.txt"], "-uq"),
    ("zeltu2", ["--unix=yes", "in.txt", "out.txt"], "--unix=yes"),
    ("zeltu1", ["in.txt", "--unx", "out.txt"], "--unx"),  # where the output's name goes
    ("zeltu5", ["in.txt", "-x", "60", "n"], "-x"),
    ("zeltu1", ["in.txt", "out.txt", "-1"], "-1"),  # past the tool's arguments
    ("zeltu4", ["in.txt", "out.txt", "3", "-x"], "-x"),
    ("zeltu5", ["in.txt", "out.txt", "60", "n", "--bad"], "--bad"),
    ("zeltu1", ["-x", "-y", "--help"], "-x"),  # the first word that decides
])
def test_an_unknown_option_is_refused_where_it_can_be_no_argument_of_the_tool(tool, args, named, scratch):
    files = {"in.txt": crlf(" text"), "out.txt": b"kept"}
    for name, content in files.items():
        (scratch / name).write_bytes(content)
    result = run(tool, *args, cwd=scratch)
    assert result.returncode == 1
    assert after_banner(tool, result) == [f"Неизвестный ключ {named}!", ""]
    assert result.stdout == b""
    assert files_of(scratch) == files


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("place", ["front", "last"])
@pytest.mark.parametrize("spelling", ["-q", "--quiet"])
def test_a_quiet_run_shows_nothing_on_success(tool, place, spelling, scratch):
    text = crlf(*[(" " if i % 7 == 0 else "") + "слово " * (i % 15) for i in range(250)])
    (scratch / "in.txt").write_bytes(text)
    loud = run(tool, "in.txt", "loud.txt", *QUIET[tool], cwd=scratch)
    assert screen_lines(loud.stderr)[0] == BANNER_FIRST_LINE[tool], "without it, the banner"
    if tool == "zeltu5":
        assert screen_lines(loud.stderr)[-1] == "..", "without it, a mark for every 100th line"
    args = [spelling, "in.txt", "out.txt", *QUIET[tool]] if place == "front" else \
        ["in.txt", "out.txt", *QUIET[tool], spelling]
    result = run(tool, *args, cwd=scratch)
    assert result.returncode == 0
    assert result.stderr == b"" and result.stdout == b""
    assert (scratch / "out.txt").read_bytes() == (scratch / "loud.txt").read_bytes()
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("args, status, screen, stop", [
    (["missing.txt", "out.txt"], 2, ["Файл missing.txt не найден!"], False),
    (["in.txt"], 1, [NO_OUTPUT], False),
    (["in.txt", "./in.txt"], 1, ["Имена файлов не должны совпадать!"], False),
    (["-x", "in.txt", "out.txt"], 1, ["Неизвестный ключ -x!"], False),
    (["in.txt", "out.txt", "a", "b", "c"], 1, [TOO_MANY], False),
    (["in.txt", "/dev/full"], 101, [], True),
])
def test_a_quiet_run_still_shows_its_messages_and_its_stop(tool, args, status, screen, stop, scratch):
    (scratch / "in.txt").write_bytes(crlf(" text"))
    tail = QUIET[tool] if len(args) == 2 else []
    result = run(tool, "-q", *args, *tail, cwd=scratch)
    assert result.returncode == status
    assert screen_lines(result.stderr) == (screen + [""] if screen else [""])
    assert result.stdout.startswith(b"Runtime error 101 at ") == stop
    assert (scratch / "in.txt").read_bytes() == crlf(" text")
    assert not (scratch / "out.txt").exists()


@linux_only("a Windows console is cleared through its buffer, not by an escape sequence")
@pytest.mark.parametrize("quiet", [False, True])
def test_a_quiet_run_asks_its_questions_without_banner_clear_or_marks(tty_run, scratch, quiet):
    text = crlf(*["word " * 20] * 150)
    (scratch / "in.txt").write_bytes(text)
    job = tty_run("zeltu5", ["-q", "in.txt", "out.txt"] if quiet else ["in.txt", "out.txt"], scratch)
    job.answer_zeltu5(40, "n")
    assert job.finish() == 0
    screen = job.term.text()
    assert ("Перевод файла" in screen) != quiet
    assert (b"\x1b[2J" in job.term.raw) != quiet, "the screen is cleared only without -q"
    assert (screen.split("(Y/N)")[1].strip() == "") == quiet, "progress marks only without -q"
    assert run("zeltu5", "in.txt", "expected.txt", "40", "n", cwd=scratch).returncode == 0
    assert (scratch / "out.txt").read_bytes() == (scratch / "expected.txt").read_bytes()
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("text, options, shown", [
    (b"a\n b\n", [], True),
    (b"a\n b", [], True),
    (b"a\n b\n", ["-q"], True),
    (b"a\r\n b\r\n", [], False),
    (b"a\rb\n c\n", [], False),  # a CR among them: no Unix text
    (b"a b", [], False),
    (b"", [], False),
    (b"a\n b\n", ["--unix"], False),
])
@pytest.mark.parametrize("source", ["file", "pipe"])
def test_a_unix_text_read_by_the_dos_rules_is_warned_of(tool, text, options, shown, source, scratch):
    (scratch / "in.txt").write_bytes(text)
    name, stdin = ("in.txt", b"") if source == "file" else ("-", text)
    result = run(tool, *options, name, "out.txt", *QUIET[tool], stdin=stdin, cwd=scratch)
    assert result.returncode == 0
    if "-q" in options:
        assert screen_lines(result.stderr) == [LF_WARNING, ""]
    else:
        assert after_banner(tool, result) == ([LF_WARNING, ""] if shown else [""]), "right after the banner"
    if shown:
        # The output is what it always was: an LF alone is a byte of a DOS line.
        assert (scratch / "out.txt").read_bytes() == text + b"\r\n"
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("source", [
    "file", pytest.param("pipe", marks=linux_only("Wine keeps the terminal in line mode while standard input is a pipe")),
    pytest.param("fifo", marks=linux_only("Windows has no FIFOs"))])
def test_the_warning_follows_zeltu5s_questions_wherever_the_text_comes_from(tty_run, scratch, source):
    """The questions come before the first read, and the warning at that
    read: after them. A FIFO whose writer sends the text only once they are
    answered gets them asked all the same."""
    text = b"a b c\nd e f\n"
    (scratch / "in.txt").write_bytes(text)
    writer = None
    if source == "file":
        job = tty_run("zeltu5", ["in.txt", "out.txt"], scratch)
    elif source == "pipe":
        job = tty_run("zeltu5", ["-", "out.txt"], scratch, shell="cat in.txt | {tool}")
    else:
        os.mkfifo(scratch / "in.fifo")
        writer = os.open(scratch / "in.fifo", os.O_RDWR)  # the only writer, silent so far
        job = tty_run("zeltu5", ["in.fifo", "out.txt"], scratch)
    try:
        job.answer_zeltu5(3, "y")
        if writer is not None:
            os.write(writer, text)
    finally:
        if writer is not None:
            os.close(writer)
    assert job.finish() == 0
    screen = job.term.text().replace("\n", "")
    assert screen.index(LF_WARNING) > screen.index("(Y/N)")
    assert (scratch / "out.txt").read_bytes() == crlf("", "a", "b", "c\nd", "e", "f\n")
    assert (scratch / "in.txt").read_bytes() == text


@pytest.mark.parametrize("options,fourth", [
    (["-w", "5", "--no-empty-line"], "n"),
    (["--width=5", "-y"], "y"),
    (["-y", "--width", "5", "--no-empty-line"], "n"),  # the last answer given stands
])
def test_zeltu5s_answers_as_options_ask_nothing(options, fourth, scratch):
    (scratch / "in.txt").write_bytes(crlf("one two three", " four five"))
    given = run("zeltu5", "-q", *options, "in.txt", "out.txt", cwd=scratch, stdin=b"")
    assert given.returncode == 0, screen_text(given.stderr)
    assert "(Y/N)" not in screen_text(given.stderr)
    positional = run("zeltu5", "-q", "in.txt", "alone.txt", "5", fourth, cwd=scratch)
    assert positional.returncode == 0
    assert (scratch / "out.txt").read_bytes() == (scratch / "alone.txt").read_bytes()
