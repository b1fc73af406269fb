# SPDX-License-Identifier: MIT
"""Windows at home: /? asks for help there, and is a name elsewhere; a run
started from a shell never waits for a key before it ends."""

import pytest

from conftest import ON_WINE, TOOLS, crlf, run, screen_text, wine_only

def files_of(folder):
    return {p.name: p.read_bytes() for p in folder.iterdir()}


FAILED_RUNS = [
    (["missing.txt", "out.txt"], 2),          # the not-found message
    (["in.txt", "in.txt"], 1),                # a refusal
    (["-x", "in.txt", "out.txt"], 1),         # an unknown option
]


@pytest.mark.parametrize("tool", TOOLS)
def test_slash_question_mark_is_help_on_windows_and_a_name_elsewhere(tool, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    result = run(tool, "/?", cwd=scratch)
    out = screen_text(result.stdout).split("\n")
    if ON_WINE:
        assert result.returncode == 0
        assert out[0].startswith(f"Использование: {tool} [ключи] исходный_файл новый_файл")
        assert out[-2:] == [f"Подробно: {tool}.1.txt", ""], "the page's text comes with the programs"
    else:
        # One name, no output name: refused before anything is opened.
        assert result.returncode == 1
        assert "Не задано имя преобразованного файла!" in screen_text(result.stderr)
    assert files_of(scratch) == {"in.txt": crlf("text")}


@pytest.mark.parametrize("tool", TOOLS)
@pytest.mark.parametrize("args,status", FAILED_RUNS)
def test_a_run_from_a_shell_that_ends_with_a_message_does_not_wait_for_a_key(tool, args, status, scratch):
    (scratch / "in.txt").write_bytes(crlf("text"))
    # No key comes: a run that waited would be ended by the timeout.
    parameters = {"zeltu4": ["3"], "zeltu5": ["60", "n"]}.get(tool, [])
    result = run(tool, "-q", *args, *parameters, cwd=scratch, stdin=b"", timeout=30)
    assert result.returncode == status
    assert "Нажмите любую клавишу" not in screen_text(result.stderr)


@pytest.mark.parametrize("tool", TOOLS)
def test_wildcards_of_a_batch_are_expanded_on_windows_only(tool, scratch):
    texts = {"a.txt": crlf(" one"), "b.txt": crlf(" two"), "c.dat": crlf(" three")}
    for name, text in texts.items():
        (scratch / name).write_bytes(text)
    (scratch / "out").mkdir()
    parameters = {"zeltu4": ["-n", "3"], "zeltu5": ["-w", "60", "--no-empty-line"]}.get(tool, [])
    result = run(tool, "-q", *parameters, "-o", "out", "*.txt", cwd=scratch)
    written = files_of(scratch / "out")
    if ON_WINE:
        # cmd leaves * to the program: the names that match, in order.
        assert result.returncode == 0
        assert sorted(written) == ["a.txt", "b.txt"]
        for name in written:
            alone = run(tool, "-q", *parameters, name, "alone.txt", cwd=scratch)
            assert alone.returncode == 0
            assert written[name] == (scratch / "alone.txt").read_bytes()
            (scratch / "alone.txt").unlink()
    else:
        # A POSIX shell expands; the program takes the word as it stands.
        assert result.returncode == 2
        assert "Файл *.txt не найден!" in screen_text(result.stderr)
        assert written == {}
    assert {name: (scratch / name).read_bytes() for name in texts} == texts



SAME_NAMES = "Имена файлов не должны совпадать!"
WRITTEN_BEFORE = "уже записано в папку в этом запуске!"


@pytest.mark.parametrize("words, cwd, status, message, results", [
    # DIR/NAME is FILE though code page 866 has no em dash for its name.
    (["-o", ".", "Глава — 1.txt"], ".", 1, SAME_NAMES, {}),
    # Two names that code page 866 shows alike are two names.
    (["-o", "out", "a/Müller.txt", "b/Möller.txt"], ".", 0, None,
     {"Müller.txt": "a/Müller.txt", "Möller.txt": "b/Möller.txt"}),
    # A drive without a folder is the drive's current folder: DIR/NAME is FILE.
    pytest.param(["-o", "Z:", "Müller.txt"], "a", 1, SAME_NAMES, {}, marks=wine_only("a drive letter")),
    # Windows drops the dots and spaces that end a name, and folds case.
    pytest.param(["-o", "out", "a/Müller.txt", "b/müller.txt. "], ".", 1, WRITTEN_BEFORE,
                 {"Müller.txt": "a/Müller.txt"}, marks=wine_only("Windows' own names")),
])
def test_a_batch_into_a_folder_compares_the_names_as_the_host_has_them(words, cwd, status, message, results, scratch):
    """On Windows the names were compared as code page 866 shows them:
    -o . on a name with an em dash rewrote the file itself."""
    texts = {"Глава — 1.txt": crlf("Title", " First"), "a/Müller.txt": crlf(" one"), "b/Möller.txt": crlf(" two"),
             "b/müller.txt": crlf(" three")}
    for name, text in texts.items():
        (scratch / name).parent.mkdir(exist_ok=True)
        (scratch / name).write_bytes(text)
    (scratch / "out").mkdir()
    result = run("zeltu1", "-q", *words, cwd=scratch / cwd)
    assert result.returncode == status, screen_text(result.stderr)
    if message:
        assert message in screen_text(result.stderr)
    for name, text in texts.items():
        assert (scratch / name).read_bytes() == text, f"{name} is as it was"
    # Each text is one red line: its result has an empty line ahead.
    written = {p.name: p.read_bytes() for p in (scratch / "out").iterdir()}
    assert written == {leaf: b"\r\n" + texts[source] for leaf, source in results.items()}
