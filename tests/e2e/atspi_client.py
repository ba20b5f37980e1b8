#!/usr/bin/python3
"""A screen reader's view of the game, through AT-SPI with pyatspi: no mouse, no pixel.

usage: atspi_client.py PID tree MARKER FILE   writes the tree of the shown window holding an element named
                                              MARKER, one element a line, as the game's tree fixtures do
       atspi_client.py PID press NAME         runs the press action of the shown element called NAME
       atspi_client.py PID match              plays a whole Normal match on the open Normal screen

Exits 0 when all went as expected; otherwise prints what did not, on stderr, and exits 1.
"""

import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 30.0
HANDS = ("グー", "チョキ", "パー")
BLANK = "なし"
MODES = ("ノーマルモード", "あとだしモード", "タイミングモード")
CPU, PLAYER = "ＣＰＵ", "わたし"
# The hand each hand beats.
BEATS = {"グー": "チョキ", "チョキ": "パー", "パー": "グー"}


class Failure(Exception):
    pass


# The roles by the words of the tree fixtures. AT-SPI's own names for them changed between releases
# (at-spi2-core 2.46 calls a push button "push button", 2.56 "button"), so they are read by number.
ROLE_WORDS = {
    pyatspi.ROLE_FRAME: "frame",
    pyatspi.ROLE_LABEL: "label",
    pyatspi.ROLE_LINK: "link",
    pyatspi.ROLE_IMAGE: "image",
    pyatspi.ROLE_PUSH_BUTTON: "push button",
}


def role_of(acc):
    return ROLE_WORDS.get(acc.getRole(), acc.getRoleName())


def say(text):
    print(f"atspi: {text}", flush=True)


def pump(seconds=0.0):
    """Lets the events that have come in reach the listeners, for at least `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(what, predicate, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except Exception:  # the tree may change under a call; try again
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        pump(0.02)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(acc):
    names = actions(acc)
    if "Press" not in names:
        raise Failure(f"{role_of(acc)} '{acc.name}' offers no press action ({names})")
    acc.queryAction().doAction(names.index("Press"))


def application(pid):
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        return None

    return wait_for(f"the game (pid {pid}) on the accessibility bus", find)


def shown_frame(app, marker):
    """The shown window of the game that holds an element named `marker`."""

    def find():
        for frame in children(app):
            if role_of(frame) == "frame" and showing(frame):
                if any(child.name == marker for child in children(frame)):
                    return frame
        return None

    return wait_for(f"a shown window holding '{marker}'", find)


def line_of(acc):
    line = f"{role_of(acc)} '{acc.name}'"
    if acc.description:
        line += f" ({acc.description})"
    names = actions(acc)
    if names:
        line += " [" + ", ".join(names) + "]"
    if not showing(acc):
        line += " {hidden}"
    return line


def tree_lines(acc, depth=0):
    lines = ["  " * depth + line_of(acc)]
    for child in children(acc):
        lines += tree_lines(child, depth + 1)
    return lines


def element(frame, role, name=None, description=None, index=0):
    found = [c for c in children(frame) if role_of(c) == role and (name is None or c.name == name)
             and (description is None or c.description == description)]
    if len(found) <= index:
        raise Failure(f"no {role} '{name}' ({description}) in '{frame.name}'")
    return found[index]


def judge(player, cpu):
    if player == cpu:
        return "tie"
    return "player" if BEATS[player] == cpu else "cpu"


class Listener:
    """Counts the name-changed events of the elements it is asked about."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self.heard, "object:property-change:accessible-name",
                                               "object:text-changed:insert", "object:state-changed:showing")

    def heard(self, event):
        self.events.append((event.type, event.source, event.detail1))

    def mark(self):
        pump()
        return len(self.events)

    def count(self, source, since=0, kind="object:property-change:accessible-name"):
        pump()
        return sum(1 for t, s, _ in self.events[since:] if t == kind and s == source)


class Match:
    def __init__(self, app):
        self.app = app
        self.listener = Listener()
        self.frame = shown_frame(app, "勝　負")
        f = self.frame
        self.go = element(f, "push button", "勝　負")
        self.deme = element(f, "image", description=PLAYER)
        self.deme2 = element(f, "image", description=CPU)
        if sorted(self.hands) != sorted(HANDS):
            raise Failure(f"the pictures to pick from are {sorted(self.hands)}")
        self.cpu_score = element(f, "label", description=CPU, index=0)
        self.player_score = element(f, "label", description=PLAYER, index=0)
        self.mode = element(f, "label", "")
        self.late_stops = 0
        self.last_round = 0

    # The elements that show in play are new objects to a reader each time they show (the game renews them
    # so that no state read while they were hidden stays): they are looked up afresh, as a reader meets them.
    @property
    def stop(self):
        return element(self.frame, "push button", "Stop")

    @property
    def stop2(self):
        return element(self.frame, "push button", "↑Stop↓")

    @property
    def hands(self):
        """The hand pictures picked from: the images that offer a press action."""
        pickable = [c for c in children(self.frame) if role_of(c) == "image" and "Press" in actions(c)]
        return {hand.name: hand for hand in pickable}

    @property
    def cpu_result(self):
        return element(self.frame, "label", description=CPU, index=1)

    @property
    def player_result(self):
        return element(self.frame, "label", description=PLAYER, index=1)

    def scores(self):
        return int(self.cpu_score.name), int(self.player_score.name)

    def play(self):
        rounds = 0
        pick = 0
        while max(self.scores()) < 5:
            rounds += 1
            if rounds > 60:
                raise Failure("the match did not end in 60 rounds")
            wait_for("勝　負 to show", lambda: showing(self.go))
            before = self.scores()
            since = self.last_round = self.listener.mark()
            press(self.go)
            while True:  # a tie replays the round without the start button
                mode = wait_for("the mode's name", lambda: self.mode.name in MODES and self.mode.name)
                if mode == "ノーマルモード":
                    name = HANDS[pick % 3]
                    pick += 1
                    wait_for("the hand pictures to show", lambda: showing(self.hands[name]))
                    press(self.hands[name])
                elif mode == "あとだしモード":
                    wait_for("Stop to show", lambda: showing(self.stop))
                    cpu = wait_for("the computer's hand", lambda: self.deme2.name in HANDS and self.deme2.name)
                    # Stop on the hand that beats it, as the roulette's name changes are heard.
                    want = next(h for h in HANDS if BEATS[h] == cpu)
                    try:
                        wait_for(f"the roulette to show {want}", lambda: self.deme.name == want, timeout=5)
                    except Failure:
                        pass
                    press(self.stop)
                    self.late_stops += 1
                else:
                    wait_for("↑Stop↓ to show", lambda: showing(self.stop2))
                    press(self.stop2)
                player, cpu = self.deme.name, self.deme2.name
                if player not in HANDS or cpu not in HANDS:
                    raise Failure(f"after the {mode} play the hands read '{player}' and '{cpu}'")
                expected = judge(player, cpu)
                judged = wait_for("the judge", lambda: self.scores() != before or self.deme.name == BLANK)
                after = self.scores()
                say(f"round {rounds}, {mode}: わたし {player}, ＣＰＵ {cpu}: {expected}; "
                    f"ＣＰＵ {after[0]} 対 {after[1]} わたし")
                if judged and expected == "tie":
                    if after != before or self.deme2.name != BLANK:
                        raise Failure(f"a tie of {player} against {cpu} left {after}, {self.deme2.name}")
                    continue
                want = (before[0] + 1, before[1]) if expected == "cpu" else (before[0], before[1] + 1)
                if after != want:
                    raise Failure(f"{player} against {cpu} scored {before} -> {after}, not {want}")
                break
            # The new score was heard once, as it came.
            scored = self.cpu_score if expected == "cpu" else self.player_score
            heard = self.listener.count(scored, since)
            if heard != 1:
                raise Failure(f"the score '{scored.name}' was announced {heard} times in its round")
        return rounds

    def check_end(self):
        cpu, player = self.scores()
        result, score, text = ((self.cpu_result, self.cpu_score, "ＣＰＵの勝ち") if cpu == 5
                               else (self.player_result, self.player_score, "私の勝ち"))
        if result.name != text:
            raise Failure(f"the score is ＣＰＵ {cpu} 対 {player} わたし but the result reads '{result.name}'")
        blinking = self.listener.mark()
        pump(2.6)  # five blinks
        blinks = self.listener.count(result, blinking, "object:state-changed:showing")
        if blinks < 4:
            raise Failure(f"the result blinked {blinks} times in 2.6 s")
        # Over the last round and the blinking after it: the fifth point and the result, once each.
        for label, kind in ((result, "object:property-change:accessible-name"),
                            (result, "object:text-changed:insert"),
                            (score, "object:property-change:accessible-name"),
                            (score, "object:text-changed:insert")):
            heard = self.listener.count(label, self.last_round, kind)
            if heard != 1:
                raise Failure(f"'{label.name}' had {heard} {kind} events in the last round and its blinking")
        if showing(self.go):
            raise Failure("勝　負 shows after the match")
        say(f"result: '{result.name}' at ＣＰＵ {cpu} 対 {player} わたし, blinking ({blinks} changes of showing), "
            "announced once")


def main(argv):
    pid, command, args = int(argv[1]), argv[2], argv[3:]
    app = application(pid)
    if command == "tree":
        frame = shown_frame(app, args[0])
        with open(args[1], "w", encoding="utf-8") as out:
            out.write("\n".join(tree_lines(frame)) + "\n")
    elif command == "press":
        def find():
            for frame in children(app):
                for child in children(frame) if showing(frame) else []:
                    if child.name == args[0] and showing(child):
                        return child
            return None
        press(wait_for(f"a shown '{args[0]}'", find))
    elif command == "match":
        match = Match(app)
        rounds = match.play()
        if match.late_stops == 0:
            raise Failure("no late-play round was stopped")
        match.check_end()
        say(f"{rounds} rounds played, Stop pressed in {match.late_stops} late-play rounds")
    else:
        raise Failure(f"unknown command {command}")


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Failure as failure:
        print(f"atspi: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
