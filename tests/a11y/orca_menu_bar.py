"""Does Orca say a menu's name when the user moves along the menu bar with Right/Left?

A manual measurement, not a ctest case (its outcome depends on the machine's timing).
Needs the accessibility kit (KIT, kept outside this repository) and a built tool. From the
repository root:

    $KIT/run.sh --wm openbox --no-app --keep build/ui/yinwen \
        tests/a11y/orca_menu_bar.py --n 6 --out /tmp/menu_bar.txt

Each try, by keyboard only: F10 opens the first menu, then Right, Right, Left, Left, and
Escape until the menus are closed. After each move the words Orca speaks are read from
its debug log (SPEECH OUTPUT) and checked: the name of the menu reached must be heard,
and the number box (the focus of the main window, left while a menu is open) must not.
"""
import argparse
import os
import sys
import time
from pathlib import Path

ap = argparse.ArgumentParser()
ap.add_argument("--n", type=int, default=6)
ap.add_argument("--out", default=None)
opts = ap.parse_known_args()[0]
sys.path.insert(0, str(Path(os.environ["HARNESS_DIR"]) / "orca"))
import listen_driver as L  # noqa: E402  (the kit's Orca driver: processes, keys, Orca's log)

L.T = L.Transcript(Path(opts.out or L.WORK / "menu_bar.txt"))

MENUS = ["f文件(和f)", "g关于(和g)", "b播报(和b)"]
NUMBER_BOX = "份数或长度"
# (key, index of the menu reached)
MOVES = [("Right", 1), ("Right", 2), ("Left", 1), ("Left", 0)]


def said(utts) -> str:
    return " | ".join(t.strip() for _, t, k in utts if k == "speech") or "(nothing)"


def main():
    L.start_speech_dispatcher()
    prefs = L.WORK / "orca-prefs"
    L.write_orca_settings(prefs)
    L.start(["/usr/bin/python3", str(L.HERE / "orca_launch.py"), str(prefs), str(L.ORCA_LOG)], "orca.out")
    if not L.speech.wait_for(r"Screen reader on", 40):
        print("Orca did not start")
        return 3
    L.app_proc = L.start([L.APP], "app.log")
    os.environ["HARNESS_APP_PID"] = str(L.app_proc.pid)
    L.record("app launched", L.speech.collect(2.5, first_timeout=15))

    # results[i] = (name heard, number box heard) for MOVES[i], per try
    results = [[] for _ in MOVES]
    for n in range(opts.n):
        L.speech.drain()
        L.press_key("F10")
        L.T.add(f"try {n + 1}: F10: {said(L.speech.collect(1.0, first_timeout=3))}")
        for i, (key, target) in enumerate(MOVES):
            L.press_key(key)
            utts = L.speech.collect(1.0, first_timeout=3)
            text = said(utts)
            name = MENUS[target] in text
            box = NUMBER_BOX in text
            results[i].append((name, box))
            L.T.add(f"try {n + 1}: {key} to {MENUS[target]}: name {'yes' if name else 'NO'}, "
                    f"number box {'YES' if box else 'no'}: {text}")
        for _ in range(2):
            L.press_key("Escape")
            time.sleep(0.4)
        L.T.add(f"try {n + 1}: Escape, Escape: {said(L.speech.collect(1.0, first_timeout=2))}")
        time.sleep(0.8)

    L.T.add("")
    L.T.add(f"Summary, of {opts.n} tries: menu name heard / number box heard")
    names = boxes = 0
    for (key, target), got in zip(MOVES, results):
        nm = sum(1 for a, _ in got if a)
        bx = sum(1 for _, b in got if b)
        names += nm
        boxes += bx
        L.T.add(f"  {key} to {MENUS[target]}: name {nm} of {len(got)}, number box {bx} of {len(got)}")
    total = opts.n * len(MOVES)
    L.T.add(f"All moves: name {names} of {total}, number box {boxes} of {total}")
    L.T.save()
    return 0


if __name__ == "__main__":
    rc = 1
    try:
        rc = main()
    finally:
        L.stop_children()
    sys.exit(rc)
