#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a generated Russian text in code page 866 with CR LF line ends.

    make_text.py lines    FILE MB   lines of prose as a wrapped text: red lines,
                                    empty lines between paragraphs, runs of them
    make_text.py paragraphs FILE MB one paragraph per line (300 to 1,500 bytes)
    make_text.py single   FILE MB   one single paragraph, no line end inside
"""

import random
import sys

WORDS = ("и в не на что он с как по но она к это из у за от так же вот да его все было "
         "река лес поле дорога осень вечер утро ветер вода дом окно печка паром берег туман "
         "старик мальчик отец город деревня письмо сумка школа время года слово голос "
         "медленно тихо долго вдруг снова потом уже ещё очень далеко близко сегодня завтра "
         "смотрел говорил думал шёл стоял молчал ответил спросил вспомнил увидел услышал").split()


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(4, 14))]
    words[0] = words[0].capitalize()
    return " ".join(words) + rng.choice([".", ".", ".", "!", "?", ","])


def paragraph(rng, low, high):
    text = ""
    target = rng.randint(low, high)
    while len(text) < target:
        text += sentence(rng) + " "
    return text.rstrip()


def wrapped_lines(rng):
    """Lines of about 60 characters; a red line starts each paragraph."""
    while True:
        words = paragraph(rng, 200, 900).split(" ")
        line = " "
        for word in words:
            if len(line) + len(word) > 60:
                yield line.rstrip()
                line = ""
            line += word + " "
        yield line.rstrip()
        for _ in range(rng.choice([0, 0, 1, 1, 1, 2, 3])):
            yield ""


def main():
    kind, path, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(866)
    limit = megabytes * 1_000_000
    with open(path, "wb", buffering=1 << 20) as out:
        written = 0
        if kind == "single":
            while written < limit:
                chunk = (paragraph(rng, 5000, 6000) + " ").encode("cp866")
                out.write(chunk)
                written += len(chunk)
            out.write(b"\r\n")
            return
        source = wrapped_lines(rng) if kind == "lines" else iter(lambda: paragraph(rng, 300, 1500), None)
        block = []
        for line in source:
            block.append(line.encode("cp866") + b"\r\n")
            if len(block) == 10000:
                data = b"".join(block)
                block.clear()
                # the same generated block again and again: fast to write, and
                # every tool sees the same mix of lines throughout
                while written < limit:
                    out.write(data)
                    written += len(data)
                return


main()
