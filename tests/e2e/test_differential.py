# SPDX-License-Identifier: MIT
"""The Windows programs against the Linux ones: the same random DOS and Unix
texts through both, by name and through pipes, give the same output bytes,
the same screen text and the same exit statuses."""

import os
import pathlib
import random

import pytest

from conftest import ON_WINE, SCREEN_ENCODING, run_program, tool_path

LINUX_BIN = pathlib.Path(os.environ.get("ZELTU_LINUX_BIN", ""))

pytestmark = pytest.mark.skipif(
    not ON_WINE or not (LINUX_BIN / "zeltu1").is_file(),
    reason="compares the Windows programs under Wine (ZELTU_RUNNER=wine) with a Linux build (ZELTU_LINUX_BIN)")

# What each tool is given past its file names: the settings that keep it
# from asking, and some that it asks for, answered on standard input.
SETTINGS = [
    ("zeltu1", [], b""),
    ("zeltu2", [], b""),
    ("zeltu4", ["3"], b""),
    ("zeltu4", ["$10"], b""),
    ("zeltu4", [], b"0\r"),
    ("zeltu5", ["20", "/y"], b""),
    ("zeltu5", ["60", "n"], b""),
    ("zeltu5", ["0", "y"], b""),
    ("zeltu5", ["255"], b"n"),
    ("zeltu5", [], b"12\ry"),
]

WORDS_866 = ["Река", "и", "лес", "ёж", "\"да\"", "№", "a", "word", "\u2592", "Ж" * 40, "x" * 300]
WORDS_UTF8 = ["съешь", "же", "ещё", "этих", "мягких", "булок", "forest", "№", "😀", "é", "д" * 130]


def random_dos_text(rng):
    lines = []
    for _ in range(rng.randrange(0, 40)):
        words = [rng.choice(WORDS_866) for _ in range(rng.randrange(0, 30))]
        line = (" " * rng.randrange(0, 4) + " ".join(words)).encode("cp866")
        if rng.random() < 0.1:
            line += bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8))).replace(b"\x1a", b"")
        lines.append(line + rng.choice([b"\r\n", b"\r\n", b"\r\n", b"\r", b"\n"]))
    text = b"".join(lines)
    if rng.random() < 0.2:
        text += b"\x1a" + bytes(rng.randrange(256) for _ in range(5))
    return text


def random_unix_text(rng):
    lines = []
    for _ in range(rng.randrange(0, 40)):
        words = [rng.choice(WORDS_UTF8) for _ in range(rng.randrange(0, 30))]
        line = (" " * rng.randrange(0, 4) + " ".join(words)).encode("utf-8")
        if rng.random() < 0.1:
            line += bytes([rng.randrange(128, 256), 0x1a, 13])
        lines.append(line + rng.choice([b"\n", b"\n", b"\r\n"]))
    text = b"".join(lines)
    if rng.random() < 0.3:
        text += "без конца строки".encode("utf-8")
    return text


def run_tool(command, args, cwd, stdin):
    result = run_program(command, args, cwd=cwd, stdin=stdin)
    return result.returncode, result.stdout, result.stderr


def by_name(command, options, settings, answers, text, folder):
    folder.mkdir()
    (folder / "in.txt").write_bytes(text)
    status, stdout, screen = run_tool(command, [*options, "in.txt", "out.txt", *settings], folder, answers)
    assert (folder / "in.txt").read_bytes() == text, "the input was changed"
    out = (folder / "out.txt").read_bytes() if (folder / "out.txt").exists() else None
    return status, out, stdout, screen


def through_pipes(command, options, settings, text, folder):
    folder.mkdir()
    status, stdout, screen = run_tool(command, [*options, "-", "-", *settings], folder, text)
    return status, None, stdout, screen


@pytest.mark.parametrize("seed", range(6))
@pytest.mark.parametrize("unix", [False, True], ids=["dos", "unix"])
@pytest.mark.parametrize("tool, settings, answers", SETTINGS, ids=lambda v: " ".join(v) if isinstance(v, list) else None)
def test_windows_and_linux_programs_agree(tool, settings, answers, unix, seed, scratch):
    rng = random.Random(f"{tool} {settings} {unix} {seed}")
    text = random_unix_text(rng) if unix else random_dos_text(rng)
    options = ["--unix"] if unix else []
    runs = {}
    for build, command in (("linux", str(LINUX_BIN / tool)), ("windows", tool_path(tool))):
        runs[build] = [by_name(command, options, settings, answers, text, scratch / f"{build}-by-name")]
        if not answers:  # standard input carries the text
            runs[build].append(through_pipes(command, options, settings, text, scratch / f"{build}-piped"))
    for (linux, windows) in zip(runs["linux"], runs["windows"]):
        assert windows[:3] == linux[:3], "status, output file or standard output differ"
        assert windows[3].decode(SCREEN_ENCODING) == linux[3].decode("utf-8"), "the screens differ"
    assert runs["linux"][0][0] == 0
