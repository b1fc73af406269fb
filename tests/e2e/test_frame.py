# SPDX-License-Identifier: MIT
"""What every tool shares: the argument checks, the input that cannot be
opened, the stop message, the screen and the exit statuses."""

import os
import re
import stat
import subprocess

import pytest

from conftest import (NO_ROOT_REASON, QUIET, TOOLS, UTF8, cp866, crlf, file_stop, linux_only, may_run_as_root, run,
                      screen_lines, screen_text, tool_path)


BANNER_FIRST_LINE = {
    "zeltu1": "┌───────────────────────────────────────────────┐",
    "zeltu2": "┌────────────────────────────────────────────────────┐",
    "zeltu4": "┌──────────────────────────────────────────────────────┐",
    "zeltu5": "Перевод файла, содержащего длинные строки (равные абзацу) в файл,",
}
BANNER_WIDTH = {"zeltu1": 49, "zeltu2": 54, "zeltu4": 56}


def banner_and_message(tool, result):
    lines = screen_lines(result.stderr)
    assert lines[0] == BANNER_FIRST_LINE[tool]
    return lines


NO_NAMES, NO_OUTPUT = "Не заданы имена файлов!", "Не задано имя преобразованного файла!"


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("args, message", [
    ([], NO_NAMES),
    (["   "], NO_NAMES),
    (["\t", " \t "], NO_NAMES),
    (["in.txt"], NO_OUTPUT),
    (["in.txt", "in.txt"], "Имена файлов не должны совпадать!"),
    # An empty argument keeps its place: the others do not move up.
    (["", "out.txt"], NO_NAMES),
    (["  ", "in.txt"], NO_NAMES),
    (["in.txt", ""], NO_OUTPUT),
    (["in.txt", " \t"], NO_OUTPUT),
])
def test_refused_command_lines(tool, args, message, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    result = run(tool, *args, cwd=scratch)
    assert result.returncode == 1
    lines = banner_and_message(tool, result)
    assert message in lines
    assert result.stdout == b""
    assert sorted(p.name for p in scratch.iterdir()) == ["in.txt"], "nothing opened or created"
    assert (scratch / "in.txt").read_bytes() == crlf("text")


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("second", ["link.txt", "sym.txt", "./in.txt", "sub/../in.txt"])
def test_two_names_of_one_file_are_refused(tool, second, scratch):
    original = crlf(" a red line", "text")
    (scratch / "in.txt").write_bytes(original)
    (scratch / "sub").mkdir()
    os.link(scratch / "in.txt", scratch / "link.txt")
    os.symlink("in.txt", scratch / "sym.txt")
    result = run(tool, "in.txt", second, *QUIET[tool], cwd=scratch)
    assert result.returncode == 1
    assert "Имена файлов не должны совпадать!" in screen_lines(result.stderr)
    assert (scratch / "in.txt").read_bytes() == original


@pytest.mark.parametrize("tool", TOOLS)
def test_banner_is_shown_in_utf8_on_standard_error(tool, scratch):
    (scratch / "in.txt").write_bytes(b"")
    result = run(tool, "in.txt", "out.txt", *QUIET[tool], cwd=scratch)
    assert result.returncode == 0
    assert result.stdout == b""
    lines = banner_and_message(tool, result)
    if tool in BANNER_WIDTH:
        banner = lines[:10]
        assert all(len(line) == BANNER_WIDTH[tool] for line in banner), banner
        assert banner[-1].startswith("└") and all(line.startswith("│") for line in banner[1:-1])
    else:
        assert lines[3] == "Формат вызова: zeltu5 <oldfile> <newfile> [n] [/y]"
        assert lines[4] == "(n - предельно допустимая длина строки)"
        assert lines[5] == ""
    assert (scratch / "out.txt").read_bytes() == b""


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("name, status", [
    ("missing.txt", 2),
    ("no-folder/missing.txt", 3),
    ("folder", 5),
    ("нет файла.txt", 2),
])
def test_input_that_cannot_be_opened(tool, name, status, scratch):
    (scratch / "folder").mkdir()
    (scratch / "out.txt").write_bytes(b"kept")
    result = run(tool, name, "out.txt", *QUIET[tool], cwd=scratch)
    assert result.returncode == status
    assert f"Файл {name} не найден!" in screen_lines(result.stderr)
    assert (scratch / "out.txt").read_bytes() == b"kept"


# A name or option as given, and as the screen shows it: control characters
# become "?", so that a planted name can neither retitle nor clear the
# terminal. Bytes 0x80 to 0x9F are the C1 controls of an 8-bit terminal in
# an ASCII or ISO-8859 locale (0x9B is CSI there), letters in KOI8-R,
# CP1251 and CP866, and in a UTF-8 locale U+0080 to U+009F are the controls.
CONTROLS = [
    # given, shown in UTF-8, in ASCII or ISO-8859, in KOI8-R, CP1251 or CP866
    (b"\x1b]0;owned\x07\x1b[2Jx", b"?]0;owned??[2Jx", b"?]0;owned??[2Jx", b"?]0;owned??[2Jx"),
    (b"a\x7fb\tc\nd\re\x01", b"a?b?c?d?e?", b"a?b?c?d?e?", b"a?b?c?d?e?"),
    (b"x\x9b2J\x9b31mRED\x80\x9f\xa0", b"x\x9b2J\x9b31mRED\x80\x9f\xa0", b"x?2J?31mRED??\xa0",
     b"x\x9b2J\x9b31mRED\x80\x9f\xa0"),
    (b"a\xc2\x9b2Jb\xc2\x80\xc2\x9f", b"a?2Jb??", b"a\xc2?2Jb\xc2?\xc2?", b"a\xc2\x9b2Jb\xc2\x80\xc2\x9f"),
    (b"\xc2\xa0\xc3\xa9\xd1\x84\xc2", b"\xc2\xa0\xc3\xa9\xd1\x84\xc2", b"\xc2\xa0\xc3\xa9\xd1?\xc2",
     b"\xc2\xa0\xc3\xa9\xd1\x84\xc2"),
]

# Each locale: the column of CONTROLS it shows, and its encoding of the
# messages around a name or option (None: the C locale's transliteration).
LOCALES = {
    "C.UTF-8": (1, "utf-8"), "C": (2, None), "ISO-8859-5": (2, "iso8859_5"),
    "KOI8-R": (3, "koi8_r"), "CP1251": (3, "cp1251"), "IBM866": (3, "cp866"),
}
AROUND = {"name": ("Файл ", " не найден!"), "option": ("Неизвестный ключ -", "!")}
AROUND_IN_C = {"name": (b"Fajl ", b" ne najden!"), "option": (b"Neizvestny`j klyuch -", b"!")}


@linux_only("a Windows program has no locale: its screen is code page 866")
@pytest.mark.parametrize("locale", LOCALES)
@pytest.mark.parametrize("given", [row[0] for row in CONTROLS])
@pytest.mark.parametrize("place, status", [("name", 2), ("option", 1)])
def test_control_characters_of_the_command_line_are_shown_as_question_marks(place, status, given, locale, scratch,
                                                                            russian_locale):
    import subprocess
    from conftest import tool_path
    column, encoding = LOCALES[locale]
    env = {"LC_ALL": locale, "LANG": locale} if locale in ("C", "C.UTF-8") else russian_locale(locale)
    (scratch / "in.txt").write_bytes(crlf("text"))
    args = [given, b"out.txt"] if place == "name" else [b"-" + given, b"in.txt", b"out.txt"]
    result = subprocess.run([tool_path("zeltu1").encode(), *args], cwd=scratch, capture_output=True,
                            env={**os.environ, **env}, start_new_session=True)
    assert result.returncode == status
    before, after = AROUND_IN_C[place] if encoding is None else (text.encode(encoding) for text in AROUND[place])
    shown = next(row for row in CONTROLS if row[0] == given)[column]
    assert result.stderr.endswith(b"\n" + before + shown + after + b"\n"), result.stderr[-200:]
    assert not (scratch / "out.txt").exists()
    assert (scratch / "in.txt").read_bytes() == crlf("text")


@pytest.mark.skipif(not may_run_as_root(), reason=f"runs a tool as another user: {NO_ROOT_REASON}")
@linux_only("Wine refuses a prefix that another user owns")
@pytest.mark.parametrize("tool", TOOLS)
def test_input_readable_only_by_another_user(tool, scratch):
    os.chmod(scratch, 0o777)
    (scratch / "private.txt").write_bytes(crlf("secret"))
    os.chmod(scratch / "private.txt", 0o600)
    import subprocess
    from conftest import tool_path
    result = subprocess.run(
        ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", tool_path(tool),
         "private.txt", "out.txt", *QUIET[tool]],
        cwd=scratch, stdin=subprocess.DEVNULL, capture_output=True, start_new_session=True)
    assert result.returncode == 5
    assert "Файл private.txt не найден!" in screen_lines(result.stderr)
    assert not (scratch / "out.txt").exists()


@pytest.mark.parametrize("tool", TOOLS)
def test_output_that_cannot_be_created_stops_the_run(tool, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    (scratch / "folder").mkdir()
    for output, code, cause in [("no-folder/out.txt", 3, "путь не найден"), ("folder", 5, "доступ запрещён")]:
        result = run(tool, "in.txt", output, *QUIET[tool], cwd=scratch)
        assert result.returncode == code
        assert file_stop(code, tool, output, cause).fullmatch(result.stdout), result.stdout
    assert (scratch / "in.txt").read_bytes() == crlf("text")


@pytest.mark.parametrize("tool", TOOLS)
def test_output_to_a_full_device_stops_with_101(tool, scratch):
    (scratch / "in.txt").write_bytes(crlf("text", "more"))
    result = run(tool, "in.txt", "/dev/full", *QUIET[tool], cwd=scratch)
    assert result.returncode == 101
    assert result.stdout.startswith(b"Runtime error 101 at ")


@linux_only("/dev/stdout and /dev/full are Linux's")
@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("output", ["/dev/stdout", "/dev/full"])
def test_a_stop_on_a_device_that_is_standard_output_is_told_on_standard_error(tool, output, scratch):
    """The output is standard output under another name: its stop would be
    lost in the full device."""
    (scratch / "in.txt").write_bytes(crlf("text", "more"))
    result = subprocess.run(["/bin/sh", "-c", f'exec "$0" in.txt {output} "$@" > /dev/full', tool_path(tool), *QUIET[tool]],
                            cwd=scratch, stdin=subprocess.DEVNULL, capture_output=True, timeout=60, start_new_session=True,
                            env={**os.environ, **UTF8})
    assert result.returncode == 101
    assert file_stop(101, tool, output, "диск заполнен").search(result.stderr), screen_text(result.stderr)


@pytest.mark.parametrize("tool", TOOLS)
def test_every_stop_site_has_its_own_fixed_place(tool, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    def place(output):
        # The stop message's place; the line after it names the file.
        stdout = run(tool, "in.txt", output, *QUIET[tool], cwd=scratch).stdout
        return re.match(rb"Runtime error \d{3} at ([0-9A-F]{4}:[0-9A-F]{4})\.\r\n", stdout).group(1)

    places = {place("no-folder/out") for _ in range(2)}
    assert len(places) == 1
    assert place("/dev/full") not in places


@pytest.mark.parametrize("tool", TOOLS)
def test_names_are_used_whole(tool, scratch):
    long_name = "ф" * 60 + " and a blank.txt"  # 136 bytes of UTF-8
    (scratch / long_name).write_bytes(crlf("text"))
    result = run(tool, long_name, long_name + ".out", *QUIET[tool], cwd=scratch)
    assert result.returncode == 0
    assert (scratch / (long_name + ".out")).exists()
    cut = (long_name + ".out").encode()[:79]
    assert cut not in os.listdir(os.fsencode(scratch))


@linux_only("/dev/stdin names the input of the Wine server, not the program's")
@pytest.mark.parametrize("tool", TOOLS)
def test_input_from_a_pipe(tool, scratch):
    import subprocess
    from conftest import tool_path
    with open(scratch / "in.txt", "wb") as f:
        f.write(crlf("text"))
    feeder = subprocess.Popen(["cat", str(scratch / "in.txt")], stdout=subprocess.PIPE)
    result = subprocess.run([tool_path(tool), "/dev/stdin", "out.txt", *QUIET[tool]], cwd=scratch,
                            stdin=feeder.stdout, capture_output=True, start_new_session=True)
    feeder.wait()
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes().endswith(crlf("text"))


@linux_only("/proc is a Linux file system")
def test_a_file_that_tells_no_size_is_read_whole(scratch):
    content = open("/proc/version", "rb").read()  # a regular file of size 0
    assert content and os.stat("/proc/version").st_size == 0
    result = run("zeltu1", "/proc/version", "out.txt", cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "out.txt").read_bytes() == content + b"\r\n", "its LF ends no line"


@pytest.mark.parametrize("tool", TOOLS)
def test_the_input_is_never_changed(tool, scratch):
    original = crlf("Заголовок", "", "  Первый абзац.", "\tтаб", "") + b"\x1atail"
    (scratch / "in.txt").write_bytes(original)
    os.chmod(scratch / "in.txt", stat.S_IRUSR)
    result = run(tool, "in.txt", "out.txt", *QUIET[tool], cwd=scratch)
    assert result.returncode == 0
    assert (scratch / "in.txt").read_bytes() == original
    assert b"\x1a" not in (scratch / "out.txt").read_bytes()
