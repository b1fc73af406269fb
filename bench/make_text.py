#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a generated Russian text in code page 866 with CR LF line ends.

    make_text.py lines    FILE MB   lines of prose as a wrapped text: red lines,
                                    empty lines between paragraphs, runs of them
    make_text.py paragraphs FILE MB one paragraph per line (300 to 1,500 bytes)
    make_text.py single   FILE MB   one single paragraph, no line end inside
    make_text.py prose    FILE MB   short prose: paragraphs of one to three lines
                                    of 20 to 70 characters, wrapped at 70, a red
                                    line of 2 to 5 spaces and one empty line after
                                    each, so about a third of the lines begin with
                                    spaces and a third are empty
    make_text.py prose-paragraphs FILE MB
                                    the same short paragraphs, one per line
    make_text.py dialogue FILE MB   a dialogue: every line a spoken line of 20 to
                                    70 characters that begins with spaces

The words are the script's own; nothing is read from elsewhere.
"""

import itertools
import random
import sys

WORDS = ("и в не на что он с как по но она к это из у за от так же вот да его все было "
         "река лес поле дорога осень вечер утро ветер вода дом окно печка паром берег туман "
         "старик мальчик отец город деревня письмо сумка школа время года слово голос "
         "медленно тихо долго вдруг снова потом уже ещё очень далеко близко сегодня завтра "
         "смотрел говорил думал шёл стоял молчал ответил спросил вспомнил увидел услышал").split()

# The short prose and the dialogue draw on a wider stock of longer words too,
# so that their words are about as long as those of ordinary Russian prose.
MORE_WORDS = ("тропинка мельница колодец крыльцо огород сосед соседка бабушка телега лошадь "
              "собака кошка самовар скамейка калитка забор овраг пригорок рябина черёмуха берёза "
              "тетрадь учитель товарищ перрон вокзал поезд пристань лодка сторож кузница "
              "хозяйка работник председатель почтальон гармонь валенки тулуп рукавицы "
              "осторожно неторопливо по-прежнему наконец почему-то когда-нибудь нарочно "
              "задумчиво негромко сердито весело устало внимательно нехотя "
              "возвращался собирался оглянулся улыбнулся рассказывал приходила уходили "
              "поднялся опустился прислушивался остановились переглянулись торопилась "
              "холодный тёплый тяжёлый серый зелёный пустой широкий узкий старый новый "
              "последний первый знакомый далёкий тихий тёмный светлый мокрый сухой").split()

PROSE_WORDS = WORDS + MORE_WORDS

SPEAKERS = ("старик", "мальчик", "отец", "бабушка", "сосед", "хозяйка", "учитель", "почтальон", "она", "он")
SPEECH_VERBS = ("сказал", "спросил", "ответил", "крикнул", "прошептал", "повторил", "проворчал")


def sentence(rng, words=WORDS):
    chosen = [rng.choice(words) for _ in range(rng.randint(4, 14))]
    chosen[0] = chosen[0].capitalize()
    return " ".join(chosen) + rng.choice([".", ".", ".", "!", "?", ","])


def paragraph(rng, low, high, words=WORDS):
    text = ""
    target = rng.randint(low, high)
    while len(text) < target:
        text += sentence(rng, words) + " "
    return text.rstrip()


def phrase(rng, length, words):
    """Words up to about `length` characters, a sentence's start and end."""
    chosen = [rng.choice(words).capitalize()]
    while True:
        word = rng.choice(words)
        if len(chosen) > 1 and sum(map(len, chosen)) + len(chosen) + len(word) > length:
            break
        chosen.append(word)
    return " ".join(chosen) + rng.choice([".", ".", "!", "?"])


def wrap(words, width, red_line=""):
    """Lines of at most `width` characters, broken between words; the first
    begins with the red line."""
    line = red_line
    for word in words:
        if len(line) + len(word) > width:
            yield line.rstrip()
            line = ""
        line += word + " "
    yield line.rstrip()


def wrapped_lines(rng):
    """Lines of about 60 characters; a red line starts each paragraph."""
    while True:
        yield from wrap(paragraph(rng, 200, 900).split(" "), 60, " ")
        for _ in range(rng.choice([0, 0, 1, 1, 1, 2, 3])):
            yield ""


def short_paragraph(rng):
    """A red line and the text of one, two or three lines of 70 characters."""
    red_line = " " * rng.randint(2, 5)
    line_count = rng.choice([1, 1, 2, 2, 3])
    length = 70 * (line_count - 1) + rng.randint(20, 65) - len(red_line)
    return red_line + phrase(rng, length, PROSE_WORDS)


def short_paragraphs(rng):
    """About 100,000 lines' worth: more than any cache or predictor holds."""
    return [short_paragraph(rng) for _ in range(36000)]


def short_prose(paragraphs):
    """Each paragraph wrapped at 70, its red line kept, and an empty line."""
    for text in paragraphs:
        words = text.lstrip(" ")
        yield from wrap(words.split(" "), 70, text[:len(text) - len(words)])
        yield ""


def dialogue_line(rng):
    red_line = " " * rng.randint(2, 5)
    line = f"{red_line}- {phrase(rng, rng.randint(10, 40), PROSE_WORDS)}"
    if rng.random() < 0.5:
        line = line[:-1] + f", - {rng.choice(SPEECH_VERBS)} {rng.choice(SPEAKERS)}."
    return line


def write_repeated(out, lines, limit):
    """Writes the lines again and again until `limit` bytes are written: fast
    to write, and every tool sees the same mix of lines throughout."""
    data = b"".join(line.encode("cp866") + b"\r\n" for line in lines)
    written = 0
    while written < limit:
        out.write(data)
        written += len(data)


def main():
    kind, path, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(866)
    limit = megabytes * 1_000_000
    with open(path, "wb", buffering=1 << 20) as out:
        if kind == "single":
            written = 0
            while written < limit:
                chunk = (paragraph(rng, 5000, 6000) + " ").encode("cp866")
                out.write(chunk)
                written += len(chunk)
            out.write(b"\r\n")
        elif kind == "lines":
            write_repeated(out, itertools.islice(wrapped_lines(rng), 10000), limit)
        elif kind == "paragraphs":
            write_repeated(out, [paragraph(rng, 300, 1500) for _ in range(10000)], limit)
        elif kind == "prose":
            write_repeated(out, short_prose(short_paragraphs(rng)), limit)
        elif kind == "prose-paragraphs":
            write_repeated(out, short_paragraphs(rng), limit)
        elif kind == "dialogue":
            write_repeated(out, [dialogue_line(rng) for _ in range(100000)], limit)
        else:
            sys.exit(f"unknown text: {kind}")


main()
