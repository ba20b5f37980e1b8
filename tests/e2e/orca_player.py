#!/usr/bin/python3
"""A blind player at the keyboard: plays a whole Normal match on the game, hearing only what the screen reader
speaks (the lines a speech module writes to a file) and the game's own sound (the capture of its audio
output), and acting only with keys (xdotool). Every key is decided by what was heard, as a listener would:
Return on a button spoken as focused, the arrow keys among the hands until the one wanted is spoken, space
on a Stop after a random wait or, in one late-play round, on the roulette's cue of the hand wanted.

usage: orca_player.py SPOKEN CAPTURE LOG [SEED]

SPOKEN is the file of utterances, CAPTURE the raw 32-bit float stereo capture at 48000 Hz, LOG where every
decision is written with what it was decided on. Exits 0 when the match was played to its end and every
round was heard (its mode, both hands, its outcome, リーチ and the result); otherwise prints what was not,
on stderr, and exits 1. The cue pitches come from E2E_CUE_TONES ("HAND:HZ ..."); without it no round is
stopped on a cue.
"""

import math
import os
import random
import re
import struct
import subprocess
import sys
import time
import unicodedata

TIMEOUT = float(os.environ.get("E2E_TIMEOUT", "30"))
HANDS = ("グー", "チョキ", "パー")
MODES = ("ノーマルモード", "あとだしモード", "タイミングモード")
BEATS = {"グー": "チョキ", "チョキ": "パー", "パー": "グー"}
CPU, PLAYER = "ＣＰＵ", "わたし"
# The words screen readers put after a focused element's name: its role, in Orca 43's and 48's English.
ROLES = ("push button", "button", "image", "graphic", "toggle button", "label")
RATE = 48000
FRAME = 8


class Failure(Exception):
    pass


def norm(text):
    """Text as compared: the speech server and the reader may turn full-width letters and digits, the
    ideographic space and punctuation into their plain forms or words, so all of those go: NFKC, then no
    spaces and no punctuation, in lower case."""
    text = unicodedata.normalize("NFKC", text).lower()
    return "".join(c for c in text if not unicodedata.category(c)[0] in "PZS")


NORM_ROLES = tuple(sorted((norm(r) for r in ROLES), key=len, reverse=True))
NORM_HANDS = {norm(h): h for h in HANDS}


class Log:
    def __init__(self, path):
        self.out = open(path, "a", encoding="utf-8", buffering=1)
        self.start = time.monotonic()

    def __call__(self, text):
        line = f"{time.monotonic() - self.start:7.2f} {text}"
        self.out.write(line + "\n")
        print(f"orca player: {text}", flush=True)


class Speech:
    """The utterances as they come; a cursor that moves past what has been acted on."""

    def __init__(self, path, log):
        self.path = path
        self.file = open(path, encoding="utf-8")
        self.partial = ""
        self.lines = []
        self.next = 0
        self.log = log
        self.last_focus = None  # the element last spoken as focused, as norm() gives its name
        self.last_focus_at = -1  # and the index of that utterance

    def pump(self):
        chunk = self.file.read()
        if chunk:
            chunk = self.partial + chunk
            *complete, self.partial = chunk.split("\n")
            for line in complete:
                self.lines.append(line)
                self.log(f"heard: {line}")
                if focused(line):
                    self.last_focus, self.last_focus_at = focused(line), len(self.lines) - 1

    def wait(self, what, test, timeout=TIMEOUT):
        """The first utterance from the cursor on for which test(line) holds; the cursor moves past it."""
        end = time.monotonic() + timeout
        while True:
            self.pump()
            while self.next < len(self.lines):
                line = self.lines[self.next]
                self.next += 1
                value = test(line)
                if value:
                    return value
            if time.monotonic() > end:
                recent = " | ".join(self.lines[-8:])
                raise Failure(f"did not hear {what} within {timeout:.0f} s (last heard: {recent})")
            time.sleep(0.02)

    def wait_since(self, mark, what, test, timeout=TIMEOUT):
        """Like wait, from utterance `mark` on, whatever the cursor passed; the cursor goes past the one
        found if it was not already."""
        end = time.monotonic() + timeout
        while True:
            self.pump()
            for index in range(mark, len(self.lines)):
                value = test(self.lines[index])
                if value:
                    self.next = max(self.next, index + 1)
                    return value
            if time.monotonic() > end:
                recent = " | ".join(self.lines[-8:])
                raise Failure(f"did not hear {what} within {timeout:.0f} s (last heard: {recent})")
            time.sleep(0.02)

    def wait_focus(self, what, test, timeout=TIMEOUT, grace=1.5, since=None):
        """test(name) of the element spoken as focused from the cursor on, or from utterance `since` on
        when that is given (a focus spoken just before what the cursor waited for). A reader says nothing
        when the focus comes back to the element it last spoke (its focus never left it, as when a hidden
        element is shown again): after `grace` seconds with no other focus spoken, the last one spoken
        stands."""
        start = time.monotonic()
        if since is not None and self.last_focus_at >= since and test(self.last_focus):
            return test(self.last_focus)
        while True:
            self.pump()
            while self.next < len(self.lines):
                line = self.lines[self.next]
                self.next += 1
                name = focused(line)
                value = name and test(name)
                if value:
                    return value
            if time.monotonic() - start > grace and self.last_focus:
                value = test(self.last_focus)
                if value:
                    self.log(f"the focus is still where it was last spoken: {self.last_focus}")
                    return value
            if time.monotonic() - start > timeout:
                recent = " | ".join(self.lines[-8:])
                raise Failure(f"did not hear {what} within {timeout:.0f} s (last heard: {recent})")
            time.sleep(0.02)

    def settle(self, seconds):
        """Listens for `seconds`; the utterances heard meanwhile, the cursor left where it was."""
        end = time.monotonic() + seconds
        start = len(self.lines)
        while time.monotonic() < end:
            self.pump()
            time.sleep(0.02)
        return self.lines[start:]


def focused(line):
    """The name of the element a line speaks as focused (name, then a role word), or None."""
    text = norm(line)
    for role in NORM_ROLES:
        if text.endswith(role) and len(text) > len(role):
            return text[: -len(role)]
    return None


def focus_on(name):
    """A test of a focused element's name (as focused() gives it) for the element called `name`."""
    # A name with symbols in it ("↑Stop↓") may have them spoken as words: its letters are what tell.
    if any(unicodedata.category(c)[0] == "S" for c in name):
        return lambda focus: norm(name) in focus
    return lambda focus: focus == norm(name)


def focus_on_hand(focus):
    return NORM_HANDS.get(focus)


def saying(text):
    return lambda line: norm(text) in norm(line) and line


HANDS_LINE = re.compile(norm(CPU) + "(" + "|".join(NORM_HANDS) + ")" + norm(PLAYER) + "(" + "|".join(NORM_HANDS) + ")")


def both_hands(line):
    found = HANDS_LINE.search(norm(line))
    return found and (NORM_HANDS[found.group(1)], NORM_HANDS[found.group(2)])


def mode_of(line):
    text = norm(line)
    return next((m for m in MODES if norm(m) in text), None)


def judge(player, cpu):
    if player == cpu:
        return "tie"
    return "player" if BEATS[player] == cpu else "cpu"


class Ear:
    """Hears the roulette's cues in the capture as it grows: a Goertzel filter per cue pitch over the last
    40 ms, a cue taken when one pitch rises well above the rest after a quiet moment."""

    WINDOW = RATE * 40 // 1000

    def __init__(self, path, tones):
        self.path = path
        self.tones = tones  # hand -> Hz

    def levels(self):
        try:
            with open(self.path, "rb") as capture:
                capture.seek(0, os.SEEK_END)
                size = capture.tell() // FRAME * FRAME
                if size < self.WINDOW * FRAME:
                    return {}
                capture.seek(size - self.WINDOW * FRAME)
                data = capture.read(self.WINDOW * FRAME)
        except OSError:
            return {}
        samples = struct.unpack(f"<{len(data) // 4}f", data)
        # The right channel: the player's roulette in the timing mode; the late-play cue is in both.
        right = samples[1::2]
        return {hand: goertzel(right, hz) for hand, hz in self.tones.items()}

    def wait_cue(self, hand, timeout):
        """Waits for the cue of `hand` to start; returns True when it did."""
        end = time.monotonic() + timeout
        quiet = False
        while time.monotonic() < end:
            levels = self.levels()
            if levels:
                loudest = max(levels, key=levels.get)
                level = levels[loudest]
                others = max(v for h, v in levels.items() if h != loudest)
                if level > 0.02 and level > 4 * others:
                    if loudest == hand and quiet:
                        return True
                    quiet = loudest != hand
                else:
                    quiet = True
            time.sleep(0.005)
        return False


def goertzel(samples, hz):
    k = 2 * math.cos(2 * math.pi * hz / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - k * s1 * s2
    return 2 * math.sqrt(max(power, 0.0)) / len(samples)


def key(log, name, why):
    log(f"key {name}: {why}")
    subprocess.run(["xdotool", "key", name], check=True, timeout=10)


class Player:
    def __init__(self, speech, ear, log, rng):
        self.speech, self.ear, self.log, self.rng = speech, ear, log, rng
        self.score = [0, 0]  # ＣＰＵ, わたし
        self.heard = {"modes": [], "hands": 0, "outcomes": 0, "reach": [], "result": None}
        self.cue_round_done = False
        self.judged_at = 0

    def open_normal(self):
        self.speech.wait_focus("普通 spoken as focused", focus_on("普通"))
        key(self.log, "Return", "普通 has the focus")
        self.speech.wait_focus("勝　負 spoken as focused", focus_on("勝　負"))
        key(self.log, "Return", "勝　負 has the focus")

    def pick_hand(self):
        current = self.speech.wait_focus("a hand spoken as focused", focus_on_hand)
        want = self.rng.choice(HANDS)
        moves = 0
        while current != want:
            moves += 1
            if moves > 6:
                raise Failure(f"the arrow keys did not bring the focus from {current} to {want}")
            key(self.log, "Right", f"{current} has the focus, {want} is wanted")
            current = self.speech.wait_focus("the next hand spoken as focused", lambda f: f != norm(current) and
                                             focus_on_hand(f), timeout=5)
        key(self.log, "Return", f"{want} has the focus")
        return want

    def stop(self, name, since, cue_hand=None):
        self.speech.wait_focus(f"{name} spoken as focused", focus_on(name), since=since)
        if cue_hand:
            if not self.ear.wait_cue(cue_hand, timeout=10):
                raise Failure(f"the cue of {cue_hand} was not heard in 10 s of roulette")
            key(self.log, "space", f"the cue of {cue_hand} sounds")
            return
        wait = self.rng.uniform(0.3, 2.5)
        self.log(f"waiting {wait:.2f} s before the stop")
        time.sleep(wait)
        key(self.log, "space", f"{name} has the focus, {wait:.2f} s of roulette")

    def late_play_target(self, start):
        """The hand to stop on in the late-play round played by ear: the one that beats the computer's, when
        the computer's hand was spoken as the mode began; otherwise one chosen here."""
        for line in self.speech.lines[start:]:
            text = norm(line)
            if norm(CPU) in text and norm(PLAYER) not in text:
                for n, hand in NORM_HANDS.items():
                    if n in text:
                        return next(h for h in HANDS if BEATS[h] == hand), hand
        return self.rng.choice(HANDS), None

    def play_round(self, number):
        """One round from its count-in to its point (ties replayed); the first count-in already started."""
        while True:
            start = self.speech.next
            mode = self.speech.wait("the round's mode", mode_of)
            self.heard["modes"].append(mode)
            self.log(f"round {number}: {mode}")
            picked = cue_hand = None
            if mode == "ノーマルモード":
                picked = self.pick_hand()
            elif mode == "あとだしモード":
                if self.ear.tones and not self.cue_round_done:
                    self.speech.settle(0.3)
                    cue_hand, cpu_seen = self.late_play_target(start)
                    self.log(f"stopping on the cue of {cue_hand}"
                             + (f", which beats the computer's {cpu_seen}" if cpu_seen else
                                " (the computer's hand was not spoken before the stop)"))
                    self.cue_round_done = True
                self.stop("Stop", start, cue_hand)
            else:
                self.stop("↑Stop↓", start)
            cpu, mine = self.speech.wait("both hands", both_hands)
            self.judged_at = self.speech.next
            self.heard["hands"] += 1
            self.log(f"heard the hands: {CPU} {cpu}, {PLAYER} {mine}")
            for expected, what in ((picked, "picked"), (cue_hand, "stopped on its cue")):
                if expected and mine != expected:
                    raise Failure(f"{expected} was {what} but the hands spoken give {PLAYER} {mine}")
            outcome = judge(mine, cpu)
            if outcome == "tie":
                self.speech.wait("the replay of the tie", saying("あ い"))
                self.heard["outcomes"] += 1
                continue
            self.score[0 if outcome == "cpu" else 1] += 1
            text = f"{CPU} {self.score[0]} 対 {self.score[1]} {PLAYER}"
            self.speech.wait_since(self.judged_at, f"the score {text}", saying(text))
            self.heard["outcomes"] += 1
            return outcome

    def reach_and_result(self, outcome):
        side = 0 if outcome == "cpu" else 1
        name = CPU if side == 0 else PLAYER
        if self.score[side] == 4:
            self.speech.wait_since(self.judged_at, f"リーチ of {name}", saying(f"{name} リーチ"))
            self.heard["reach"].append(name)
        if self.score[side] == 5:
            result = "ＣＰＵの勝ち" if side == 0 else "私の勝ち"
            self.speech.wait_since(self.judged_at, f"the result {result}", saying(result))
            self.heard["result"] = result
            # The result blinks: it is spoken once, and no round can start.
            heard = [line for line in self.speech.lines[self.judged_at:] if norm(result) in norm(line)]
            if len(heard) != 1:
                raise Failure(f"the result was spoken {len(heard)} times: {heard}")
            later = self.speech.settle(3.0)
            again = [line for line in later if norm(result) in norm(line)]
            if again:
                raise Failure(f"the result was spoken again while it blinked: {again}")
            if any(focused(line) == norm("勝　負") for line in later):
                raise Failure("勝　負 took the focus after the match ended")
            return True
        return False

    def play_match(self):
        self.open_normal()
        for number in range(1, 40):
            self.speech.wait("the count-in", saying("じゃん"))
            outcome = self.play_round(number)
            self.log(f"score: {CPU} {self.score[0]} 対 {self.score[1]} {PLAYER}")
            if self.reach_and_result(outcome):
                return
            self.speech.wait_focus("勝　負 spoken as focused", focus_on("勝　負"))
            key(self.log, "Return", "勝　負 has the focus again")
        raise Failure("the match did not end in 40 rounds")


def main(argv):
    spoken, capture, log_path = argv[1:4]
    seed = int(argv[4]) if len(argv) > 4 else random.randrange(1 << 30)
    log = Log(log_path)
    log(f"seed {seed}")
    tones = {}
    for word in os.environ.get("E2E_CUE_TONES", "").split():
        hand, hz = word.split(":")
        tones[hand] = float(hz)
    player = Player(Speech(spoken, log), Ear(capture, tones), log, random.Random(seed))
    try:
        player.play_match()
    except Failure as failure:
        log.out.write(f"FAILED: {failure}\n")
        print(f"orca player: FAILED: {failure}", file=sys.stderr)
        return 1
    heard = player.heard
    log(f"match over: {heard['result']} at {CPU} {player.score[0]} 対 {player.score[1]} {PLAYER}; "
        f"modes {' '.join(heard['modes'])}; reach {' '.join(heard['reach']) or 'none'}")
    if "あとだしモード" not in heard["modes"] or "タイミングモード" not in heard["modes"]:
        log("FAILED: the match passed no late-play or no timing round")
        return 1
    if tones and not player.cue_round_done:
        log("FAILED: no late-play round was stopped on a cue")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
