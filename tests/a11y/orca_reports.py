"""Are the reports of the b播报(和b) menu heard in full while the Orca screen reader runs?

A manual measurement, not a ctest case (its outcome depends on the machine's timing).
Needs the accessibility kit (its folder is KIT below; kept outside this repository) and
a built tool. From the repository root:

    $KIT/run.sh --wm openbox --no-app --keep build/ui/yinwen \
        tests/a11y/orca_reports.py --n 6 --out /tmp/reports.txt

Options: --n N tries per case and way (default 6); --ways key,menu (default both);
--only SUBSTRING runs only the cases whose name contains it; --lang-voice zh (Orca's
voice). Afterwards, or on a kept scratch folder, every report the log shows is counted:
    python3 tests/a11y/orca_reports.py --analyse SCRATCH/logs/speechd/speech-dispatcher.log

The tool sends its reports straight to speech-dispatcher (SSIP), not through Orca, so
Orca's debug log never shows them. Each try is judged from speech-dispatcher's own log
(LogLevel 5, the kit's private server): the report's text is queued, handed to the
speech module, and then either ends (INDEX MARK __spd_end: spoken whole) or is stopped
(__spd_stopped: cut off), or it is never handed to the module (dropped). What Orca says
in the same moments is written beside it.

Everything is driven by keyboard only (XTEST keys through xdotool, held ~0.1 s): each
report is asked for by its Ctrl shortcut, and again through the menu bar (F10, Right to
b播报(和b), Down to the item, Return), since Orca speaks the focus when the menu closes.
The MP3 is made of a committed fixture and lies in the kit's scratch folder, whose name
is lower-case (capital W/R/U/O are taken by the tool's global hotkeys).
"""
import argparse
import os
import re
import sys
import time
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
ap = argparse.ArgumentParser()
ap.add_argument("--n", type=int, default=6)
ap.add_argument("--ways", default="key,menu")
ap.add_argument("--only", default="")
ap.add_argument("--out", default=None)
ap.add_argument("--analyse", default=None, help="only count, in a kept speech-dispatcher log")
opts = ap.parse_known_args()[0]
if not opts.analyse:
    sys.path.insert(0, str(Path(os.environ["HARNESS_DIR"]) / "orca"))
    import listen_driver as L  # noqa: E402  (the kit's Orca driver: processes, keys, Orca's log)

    L.T = L.Transcript(Path(opts.out or L.WORK / "reports.txt"))

# The b播报(和b) menu, in order (the Down presses from its first item).
MENU_INDEX = {"ctrl+i": 0, "ctrl+m": 1, "ctrl+l": 2, "ctrl+b": 3, "ctrl+o": 4, "ctrl+w": 5,
              "ctrl+r": 6, "ctrl+s": 7, "ctrl+f": 8, "ctrl+g": 9}
COPIES = 10  # the fixture (4 s of tone) ten times over: a 40 s MP3


# ---------------------------------------------------------------- speech-dispatcher's log

ENTRY = re.compile(r"^\[\w{3} \w{3} +\d+ [\d:]+ \d{4} : \d+\] speechd:", re.M)
QUEUED = re.compile(r"Queueing message \|(.*)\| with priority (\d)", re.S)
SENT = re.compile(r"Command sent to output module: \|<speak>(.*)</speak>\|", re.S)
MARK = re.compile(r"INDEX MARK: (__spd_\w+)")


def same(text: str) -> str:
    """Letters and digits only: speech-dispatcher rewrites the rest before it hands the text
    on (NFKC turns "，" into ",", its symbol table "Shift+O" into "Shift O")."""
    return "".join(c for c in unicodedata.normalize("NFKC", text) if c.isalnum())


class SpeechdLog:
    """Events of speech-dispatcher's log, read from a moving offset: ("queued", text),
    ("sent", text), ("begin"/"end"/"stopped", "")."""

    def __init__(self, path: Path):
        self.path = path
        self.pos = 0
        self.buf = ""
        self.events: list[tuple[str, str]] = []

    def read(self):
        try:
            with open(self.path, "r", encoding="utf-8", errors="replace") as f:
                f.seek(self.pos)
                chunk = f.read()
                self.pos = f.tell()
        except FileNotFoundError:
            return
        self.buf += chunk
        starts = [m.start() for m in ENTRY.finditer(self.buf)]
        if not starts:
            return
        # The last entry may still be written: keep it for the next read.
        for a, b in zip(starts, starts[1:]):
            self._parse(self.buf[a:b])
        self.buf = self.buf[starts[-1]:]

    def _parse(self, entry: str):
        body = entry.split("speechd:", 1)[1]
        if m := QUEUED.search(body):
            self.events.append(("queued", m.group(1)))
        elif m := SENT.search(body):
            self.events.append(("sent", same(re.sub(r"<[^>]*>", "", m.group(1)))))
        elif m := MARK.search(body):
            kind = {"__spd_begin": "begin", "__spd_end": "end", "__spd_stopped": "stopped"}.get(m.group(1))
            if kind:
                self.events.append((kind, ""))

    def verdict(self, since: int, text: str) -> str:
        """What became of the last report containing `text` queued at or after event `since`:
        WHOLE, CUT, SPEAKING, WAITING (queued, not yet handed on), DROPPED or ABSENT."""
        ev = self.events
        queued = [i for i in range(since, len(ev)) if ev[i][0] == "queued" and text in ev[i][1]]
        if not queued:
            return "ABSENT"
        q = queued[-1]
        sent = next((i for i in range(q + 1, len(ev)) if ev[i][0] == "sent" and same(text) in ev[i][1]), None)
        if sent is None:
            return "WAITING"
        for kind, _ in ev[sent + 1:]:
            if kind == "end":
                return "WHOLE"
            if kind == "stopped":
                return "CUT"
            if kind == "sent":  # another text handed on with no end of this one seen
                return "CUT"
        return "SPEAKING"


    def tally(self, texts) -> dict:
        """For each text: how often it was handed on, and how often it then ended whole."""
        out = {}
        for t in texts:
            key = same(t)
            whole = cut = 0
            for i, (kind, said) in enumerate(self.events):
                if kind != "sent" or key not in said:
                    continue
                end = next((k for k, _ in self.events[i + 1:] if k in ("end", "stopped", "sent")), None)
                whole += end == "end"
                cut += end != "end"
            out[t] = (whole, cut)
        return out


# Every text the cases listen for.
REPORT_TEXTS = ["没有调入文件", "没有在播放，共 ", "开始标记未设置，从开头算起，结束标记未设置",
                "请先用Shift+O设置结束标记", "请先用Shift+U设置开始标记", "没有在播放，无法快进或快退",
                "全局热键已暂停", "全局热键已恢复", "已播放 ", "已到文件结尾", "秒，长度 ",
                "播放选区，长度 ", "选区播放完毕", "试听完毕"]


def print_tally(log: "SpeechdLog", write):
    log.read()
    log.buf += "\n[Thu Jan  1 00:00:00 1970 : 0] speechd: end"  # let the last entry be read
    log.read()
    write("Every report in speech-dispatcher's log: handed to the voice, then whole / cut")
    for text, (whole, cut) in log.tally(REPORT_TEXTS).items():
        write(f"  {whole} whole, {cut} cut   {text.strip()}")


# ---------------------------------------------------------------- cases

@dataclass
class Case:
    name: str
    key: str                     # the Ctrl shortcut (also picks the menu item)
    texts: list                  # texts (or one of alternatives, a tuple) that must all be heard whole
    setup: list = field(default_factory=list)  # keys before each try, not measured
    wait: float = 0.0            # seconds the tool needs before the last report comes


def cases():
    not_loaded = "没有调入文件"
    out = [Case(f"not loaded: {k}", k, [not_loaded]) for k in
           ("ctrl+i", "ctrl+m", "ctrl+l", "ctrl+o", "ctrl+s")]
    return out


def loaded_cases():
    stop = ["ctrl+t"]
    return [
        Case("stopped: position", "ctrl+i", ["没有在播放，共 "], stop),
        Case("stopped: marks unset", "ctrl+m", ["开始标记未设置，从开头算起，结束标记未设置"], stop),
        Case("stopped: selection, no end mark", "ctrl+l", ["请先用Shift+O设置结束标记"], stop),
        Case("stopped: after start, no start mark", "ctrl+b", ["请先用Shift+U设置开始标记"], stop),
        Case("stopped: step back 1 s", "ctrl+w", ["没有在播放，无法快进或快退"], stop),
        Case("stopped: step forward 10 s", "ctrl+f", ["没有在播放，无法快进或快退"], stop),
        Case("suspend / resume hotkeys", "ctrl+g", [("全局热键已暂停", "全局热键已恢复")]),
        Case("playing: position", "ctrl+i", ["已播放 "], ["ctrl+p"]),
        Case("playing: forward 10 s at the end", "ctrl+f", ["已到文件结尾"],
             ["ctrl+p", "ctrl+f", "ctrl+f", "ctrl+f"]),
    ]


def marked_cases():
    stop = ["ctrl+t"]
    return [
        Case("marks set: marks", "ctrl+m", ["秒，长度 "], stop),
        Case("marks set: play the selection", "ctrl+l", ["播放选区，长度 ", "选区播放完毕"], stop, wait=4.0),
        Case("marks set: 3 s after the start", "ctrl+b", ["试听完毕"], stop, wait=3.5),
        Case("marks set: 3 s before the end", "ctrl+o", ["试听完毕"], stop, wait=3.5),
    ]


# ---------------------------------------------------------------- running

SDLOG = None
results: list[tuple[str, str, list[str]]] = []   # (case, way, verdict per try)


def press_keys(keys, gap=0.4):
    for k in keys:
        L.press_key(k)
        time.sleep(gap)


def ask(case: Case, way: str):
    if way == "key":
        L.press_key(case.key)
        return
    L.press_key("F10")
    time.sleep(0.6)
    for _ in range(2):
        L.press_key("Right")
        time.sleep(0.5)
    for _ in range(MENU_INDEX[case.key]):
        L.press_key("Down")
        time.sleep(0.3)
    time.sleep(0.3)
    L.press_key("Return")


def judge(since: int, case: Case, deadline: float) -> tuple[str, list[str]]:
    """Every text of the case: WHOLE when each is spoken whole; else the first failure."""
    while True:
        SDLOG.read()
        verdicts = []
        for t in case.texts:
            alts = t if isinstance(t, tuple) else (t,)
            vs = [SDLOG.verdict(since, a) for a in alts]
            verdicts.append(next((v for v in vs if v != "ABSENT"), "ABSENT"))
        settled = all(v in ("WHOLE", "CUT") for v in verdicts)
        if settled or time.monotonic() > deadline:
            bad = [v for v in verdicts if v != "WHOLE"]
            return (bad[0] if bad else "WHOLE"), verdicts
        time.sleep(0.2)


def run_case(case: Case, way: str):
    got = []
    for i in range(opts.n):
        if case.setup:
            press_keys(case.setup, gap=0.6)
            time.sleep(0.8)
        L.speech.drain()
        SDLOG.read()
        since = len(SDLOG.events)
        ask(case, way)
        verdict, each = judge(since, case, time.monotonic() + 8 + case.wait)
        orca = L.speech.collect(1.0, first_timeout=0.5, max_total=3)
        said = " | ".join(t.strip() for _, t, k in orca if k == "speech") or "(nothing)"
        L.T.add(f"  {case.name} [{way}] try {i + 1}: {verdict}  {each}   Orca: {said[:160]}")
        got.append(verdict)
        time.sleep(0.8)
    results.append((case.name, way, got))


def load_mp3(path: Path):
    L.tab_to("打开文件...")
    L.step("Space: 打开文件...", "space", quiet=2.5, first_timeout=10)
    L.step("type the MP3's path", type_text=str(path), quiet=2.0)
    L.step("Return (the MP3 loads)", "Return", quiet=3.0, first_timeout=10)
    L.after_dialog("the file dialog closed")


def set_marks():
    L.T.add("== marks: Ctrl+P, Shift+U after ~2 s, Shift+O after ~5 s more, Ctrl+T ==")
    press_keys(["ctrl+p"])
    time.sleep(2)
    L.press_key("shift+u")
    time.sleep(5)
    L.press_key("shift+o")
    time.sleep(1)
    L.press_key("ctrl+t")
    time.sleep(1.5)


def main():
    global SDLOG
    L.FX.mkdir(exist_ok=True)
    mp3 = L.FX / "tone40.mp3"
    frames = (REPO / "tests/fixtures/mp3/cbr_mono_44k.mp3").read_bytes()
    mp3.write_bytes(frames * COPIES)
    L.start_speech_dispatcher()
    SDLOG = SpeechdLog(L.LOGS / "speechd" / "speech-dispatcher.log")
    prefs = L.WORK / "orca-prefs"
    L.write_orca_settings(prefs)
    L.start(["/usr/bin/python3", str(L.HERE / "orca_launch.py"), str(prefs), str(L.ORCA_LOG)], "orca.out")
    if not L.speech.wait_for(r"Screen reader on", 40):
        print("Orca did not start")
        return 3
    L.start(["xmessage", "-geometry", "+0+0", "another window"], "xmessage.log")
    time.sleep(2)
    L.app_proc = L.start([L.APP], "app.log")
    os.environ["HARNESS_APP_PID"] = str(L.app_proc.pid)
    L.record("app launched", L.speech.collect(2.5, first_timeout=15))
    ways = [w for w in opts.ways.split(",") if w]

    def phase(title, group):
        chosen = [c for c in group if opts.only in c.name]
        if not chosen:
            return
        L.T.add(f"== {title} ==")
        for c in chosen:
            for w in ways:
                run_case(c, w)

    phase("nothing loaded", cases())
    L.T.add("== loading the 40 s MP3 ==")
    load_mp3(mp3)
    phase("loaded", loaded_cases())
    if any(opts.only in c.name for c in marked_cases()):
        set_marks()
    phase("marks set", marked_cases())

    L.T.add("")
    L.T.add(f"Summary: heard whole, of {opts.n} tries (speech-dispatcher's log)")
    total = whole = 0
    for name, way, got in results:
        w = got.count("WHOLE")
        total += len(got)
        whole += w
        other = {v: got.count(v) for v in sorted(set(got)) if v != "WHOLE"}
        L.T.add(f"  {w} of {len(got)}  {name} [{way}]" + (f"   {other}" if other else ""))
    L.T.add(f"All: {whole} of {total} heard whole")
    L.T.add("")
    print_tally(SDLOG, L.T.add)
    L.T.save()
    return 0


if __name__ == "__main__" and opts.analyse:
    print_tally(SpeechdLog(Path(opts.analyse)), print)
    sys.exit(0)
if __name__ == "__main__":
    rc = 1
    try:
        rc = main()
    finally:
        L.stop_children()
    sys.exit(rc)
