#!/usr/bin/python3
"""A speech-dispatcher output module that speaks into a file: each message it is given becomes one line of
the file named by the SpeechFile line of its configuration file, at once, with the SSML markup taken off.
Lines of other kinds than text are written as "char: X", "key: X" or "icon: X".

usage (by speech-dispatcher): speech_to_file.py CONFIGFILE

It talks speech-dispatcher's module protocol on its standard input and output: INIT, SET, AUDIO, LOGLEVEL,
DEBUG, LIST VOICES, SPEAK, CHAR, KEY, SOUND_ICON, STOP, PAUSE and QUIT. A message is written and ended
(BEGIN, its index marks, END) before the next command is read, so a STOP always finds it idle.
"""

import html
import re
import sys

KINDS = {"SPEAK": None, "CHAR": "char", "KEY": "key", "SOUND_ICON": "icon"}
MARK = re.compile(r"""<mark\s+name\s*=\s*["']([^"']*)["']\s*/>""")
TAG = re.compile(r"<[^>]*>")


def config_file(path):
    with open(path, encoding="utf-8") as config:
        for line in config:
            words = line.split(None, 1)
            if len(words) == 2 and words[0] == "SpeechFile":
                return words[1].strip().strip('"')
    raise SystemExit(f"speech_to_file: {path} names no SpeechFile")


def send(*lines):
    for line in lines:
        sys.stdout.write(line + "\n")
    sys.stdout.flush()


def read_line():
    line = sys.stdin.readline()
    if not line:
        raise SystemExit(0)
    return line[:-1] if line.endswith("\n") else line


def read_block():
    """The lines up to the one holding a single dot; a leading dot that doubles a line's first is dropped."""
    lines = []
    while True:
        line = read_line()
        if line == ".":
            return lines
        lines.append(line[1:] if line.startswith("..") else line)


def spoken(ssml):
    """The words of an SSML message on one line, every other space kept as it came (U+3000 too)."""
    text = html.unescape(TAG.sub("", ssml))
    return re.sub(r"[\r\n]+", " ", text).strip(" ")


def main(argv):
    out = open(config_file(argv[1]), "a", encoding="utf-8", buffering=1)
    if read_line() != "INIT":
        raise SystemExit("speech_to_file: the server did not start with INIT")
    send("299-speech_to_file: writing to a file", "299 OK LOADED SUCCESSFULLY")
    while True:
        command = read_line()
        if command in KINDS:
            send("202 OK RECEIVING MESSAGE")
            message = "\n".join(read_block())
            send("200 OK SPEAKING", "701 BEGIN")
            words = spoken(message)
            if KINDS[command]:
                words = f"{KINDS[command]}: {words}"
            out.write(words + "\n")
            for mark in MARK.findall(message):
                send(f"700-{mark}", "700 INDEX MARK")
            send("702 END")
        elif command in ("SET", "AUDIO", "LOGLEVEL"):
            kind = {"SET": "", "AUDIO": "AUDIO ", "LOGLEVEL": "LOGLEVEL "}[command]
            send(f"207 OK RECEIVING {kind}SETTINGS")
            read_block()
            send({"SET": "203 OK SETTINGS RECEIVED", "AUDIO": "203 OK AUDIO INITIALIZED",
                  "LOGLEVEL": "203 OK LOGLEVEL SET"}[command])
        elif command.startswith("DEBUG"):
            send("200 OK DEBUGGING " + ("ON" if " ON" in command else "OFF"))
        elif command == "LIST VOICES":
            send("200-file\tja\tnone", "200-file\ten\tnone", "200 OK VOICE LIST SENT")
        elif command in ("STOP", "PAUSE"):
            pass  # nothing is ever left speaking: each message ended before this was read
        elif command == "QUIT":
            send("210 OK QUIT")
            return 0
        else:
            send("300 ERR UNKNOWN COMMAND")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
