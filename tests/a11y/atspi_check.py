"""The tool as a screen reader reads it, through the accessibility bus (run by
atspi_session.sh): every control named, the window active again with a focused control
after the open dialog and after each message box, a message box's text present, the
menus' shortcuts in the form screen readers announce, disabled items reachable, and the
mode and the equal-parts choice following an accessibility Toggle.

usage: atspi_check.py TOOL_TEXTS   (the tool's texts, one "name=value" a line)
"""
import os
import subprocess
import sys
import time
import warnings
from pathlib import Path

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TIMEOUT = float(os.environ.get("YWF_ATSPI_TIMEOUT", "20"))
WORK = Path(os.environ["YWF_ATSPI_WORK"])
PID = int(os.environ["YWF_TOOL_PID"])
TEXTS = dict(line.split("=", 1) for line in Path(sys.argv[1]).read_text("utf-8").splitlines() if "=" in line)
failures = []
warnings.filterwarnings("ignore", category=DeprecationWarning)  # get_action_name: the only reader here
MENUS = {Atspi.Role.MENU, Atspi.Role.POPUP_MENU}


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(fn, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = fn()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def key(*combos):
    subprocess.run(["xdotool", "key", "--delay", "60", *combos], check=True)


def role(a):
    return a.get_role()


def name(a):
    if a is None:
        return ""
    try:
        return a.get_name() or ""
    except GLib.Error:
        return ""


def states(a):
    try:
        return a.get_state_set()
    except GLib.Error:
        return Atspi.StateSet.new([])


def has(a, state):
    return states(a).contains(state)


def walk(a, depth=0):
    if a is None or depth > 40:
        return
    yield a
    try:
        n = a.get_child_count()
    except GLib.Error:
        return
    for i in range(n):
        try:
            c = a.get_child_at_index(i)
        except GLib.Error:
            continue
        yield from walk(c, depth + 1)


def find_app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        try:
            if a is not None and a.get_process_id() == PID:
                a.set_cache_mask(Atspi.Cache.NONE)
                return a
        except GLib.Error:
            continue
    return None


def top_levels(app):
    return [app.get_child_at_index(i) for i in range(app.get_child_count())]


def find(root, roles, wanted=None, showing=True):
    for a in walk(root):
        if role(a) in roles and (wanted is None or name(a) == wanted):
            if not showing or has(a, Atspi.StateType.SHOWING):
                return a
    return None


def window(app, title):
    for w in top_levels(app):
        if w is not None and name(w) == title and has(w, Atspi.StateType.SHOWING):
            return w
    return None


def modal(app, main):
    for w in top_levels(app):
        if w is not None and w != main and has(w, Atspi.StateType.SHOWING) and role(w) not in MENUS:
            if role(w) in (Atspi.Role.DIALOG, Atspi.Role.ALERT, Atspi.Role.FILE_CHOOSER):
                return w
    return None


def focused_in(root):
    for a in walk(root):
        if has(a, Atspi.StateType.FOCUSED) and role(a) not in (Atspi.Role.FRAME, Atspi.Role.MENU_ITEM):
            return a
    return None


def action_index(a, wanted):
    for i in range(a.get_n_actions()):
        if a.get_action_name(i).lower() == wanted.lower():
            return i
    return -1


def back_in_main(main, what, expected_focus=None):
    active = wait_for(lambda: has(main, Atspi.StateType.ACTIVE))
    check(bool(active), f"{what}: the main window is active again")
    focus = wait_for(lambda: focused_in(main))
    ok = focus is not None and (expected_focus is None or name(focus) == expected_focus)
    check(ok, f"{what}: the focus is on {expected_focus or 'a control'} (found {name(focus) if focus else None!r})")


def open_file(app, main, path, expected_title):
    """Space on 打开文件..., the path into the dialog's name box, Return."""
    button = find(main, {Atspi.Role.PUSH_BUTTON}, TEXTS["openButton"])
    button.grab_focus()
    wait_for(lambda: has(button, Atspi.StateType.FOCUSED))
    key("space")
    dialog = wait_for(lambda: modal(app, main))
    if not check(dialog is not None and name(dialog) == expected_title,
                 f"the open dialog is shown, titled {expected_title!r}"):
        return False
    if os.environ.get("LANG", "").startswith("zh"):
        english = [name(a) for a in walk(dialog) if has(a, Atspi.StateType.SHOWING)
                   and role(a) in (Atspi.Role.LABEL, Atspi.Role.PUSH_BUTTON)
                   and any(w in name(a) for w in ("Look in", "File name", "Files of type", "Open", "Cancel"))]
        check(not english, f"the open dialog shows no English under {os.environ['LANG']} ({english})")
    edit = None
    for a in walk(dialog):
        if role(a) == Atspi.Role.TEXT and has(a, Atspi.StateType.EDITABLE) and has(a, Atspi.StateType.SHOWING):
            if "file" in name(a).lower() or "文件" in name(a):
                edit = a
    check(edit is not None, "the dialog's file-name box is named")
    edit.grab_focus()
    wait_for(lambda: has(edit, Atspi.StateType.FOCUSED))
    edit.set_text_contents(str(path))
    wait_for(lambda: edit.get_text(0, -1) in (str(path), path.name))
    key("Return")
    return wait_for(lambda: not has(dialog, Atspi.StateType.SHOWING) or modal(app, main) != dialog)


def message_box(app, main, text, what):
    box = wait_for(lambda: modal(app, main))
    if not check(box is not None, f"{what}: a message box is shown"):
        return
    texts = [name(a) for a in walk(box) if role(a) == Atspi.Role.LABEL]
    try:
        texts.append(box.get_description() or "")
    except GLib.Error:
        pass
    check(any(text in t for t in texts), f"{what}: its text {text!r} is present (labels {texts})")
    check(wait_for(lambda: has(box, Atspi.StateType.ACTIVE)), f"{what}: the box is active")
    key("Return")
    wait_for(lambda: modal(app, main) is None)


def main():
    app = wait_for(find_app)
    if not check(app is not None, "the tool is on the accessibility bus"):
        return 1
    main = wait_for(lambda: window(app, TEXTS["windowCaption"]))
    if not check(main is not None, "the main window is shown"):
        return 1
    check(wait_for(lambda: has(main, Atspi.StateType.ACTIVE)), "the main window is active at start")

    # Every control a user can reach has a name.
    unnamed = [role(a).value_nick for a in walk(main)
               if has(a, Atspi.StateType.FOCUSABLE) and has(a, Atspi.StateType.SHOWING) and not name(a)]
    check(not unnamed, f"every focusable control is named (unnamed: {unnamed})")
    for control in ("numberEditName", "equalPartsBox", "mp3Radio", "txtRadio", "openButton",
                    "cutButton", "unloadButton", "contactButton"):
        found = any(name(a) == TEXTS[control] for a in walk(main) if has(a, Atspi.StateType.SHOWING))
        check(found, f"a control is named {TEXTS[control]!r}")

    # The menus: shortcuts in the accelerator form, the disabled items reachable.
    play = find(main, {Atspi.Role.MENU_ITEM}, TEXTS["playItem"], showing=False)
    binding = play.get_key_binding(0) if play is not None else ""
    check(binding.split(";")[-1] == "<Control>p", f"the Play item's key binding is announced as Ctrl+P ({binding!r})")

    # An accessibility Toggle on the radio buttons switches the mode.
    txt = find(main, {Atspi.Role.RADIO_BUTTON}, TEXTS["txtRadio"])
    mp3 = find(main, {Atspi.Role.RADIO_BUTTON}, TEXTS["mp3Radio"])
    txt.do_action(action_index(txt, "toggle"))
    check(wait_for(lambda: not has(play, Atspi.StateType.ENABLED)),
          "Toggle on TXT文件: TXT mode (the Play item is disabled)")
    check(has(txt, Atspi.StateType.CHECKED) and not has(mp3, Atspi.StateType.CHECKED),
          "Toggle on TXT文件: only TXT文件 is checked")

    # F10 opens the first menu; Down reaches the disabled Play item.
    back = find(main, {Atspi.Role.PUSH_BUTTON}, TEXTS["contactButton"])
    back.grab_focus()
    wait_for(lambda: has(back, Atspi.StateType.FOCUSED))
    key("F10")
    menu = wait_for(lambda: find(app, MENUS, TEXTS["fileMenu"]))
    check(menu is not None, "F10 opens the first menu, named by its caption (main active: %s, "
          "focus: %r, top levels: %s)" % (has(main, Atspi.StateType.ACTIVE), name(focused_in(main)),
                                          [(role(w).value_nick, name(w), has(w, Atspi.StateType.SHOWING))
                                           for w in top_levels(app) if w is not None]))
    key("Down")
    selected = wait_for(lambda: next((a for a in walk(menu) if role(a) == Atspi.Role.MENU_ITEM
                                      and has(a, Atspi.StateType.FOCUSED)), None) if menu else None)
    check(selected is not None and not has(selected, Atspi.StateType.ENABLED),
          f"in TXT mode, Down in the menu reaches a disabled item ({name(selected) if selected else None!r})")
    key("Escape", "Escape")
    wait_for(lambda: find(app, MENUS, TEXTS["fileMenu"]) is None)

    mp3.do_action(action_index(mp3, "toggle"))
    check(wait_for(lambda: has(play, Atspi.StateType.ENABLED)), "Toggle on MP3文件: MP3 mode again")

    # The equal-parts box keeps its mirror: Toggle ticks it, then Space unticks it.
    box = find(main, {Atspi.Role.CHECK_BOX}, TEXTS["equalPartsBox"])
    box.do_action(action_index(box, "toggle"))
    check(wait_for(lambda: has(box, Atspi.StateType.CHECKED)), "Toggle ticks 等份切割")
    box.grab_focus()
    wait_for(lambda: has(box, Atspi.StateType.FOCUSED))
    key("space")
    check(wait_for(lambda: not has(box, Atspi.StateType.CHECKED)), "then Space unticks it")

    # A refused file: the warning's text, then the window back with the focus.
    sample = WORK / "sample.txt"
    sample.write_bytes(b"abcdefghij\n")
    if open_file(app, main, sample, TEXTS["mp3DialogTitle"]):
        message_box(app, main, TEXTS["mp3Refused"], "a .txt in MP3 mode")
        back_in_main(main, "after the warning", TEXTS["openButton"])

    # A load in TXT mode: the window back, the focus on the button that opened the dialog.
    txt.do_action(action_index(txt, "toggle"))
    wait_for(lambda: not has(play, Atspi.StateType.ENABLED))
    if open_file(app, main, sample, TEXTS["txtDialogTitle"]):
        check(wait_for(lambda: not has(txt, Atspi.StateType.ENABLED)), "the TXT file is loaded")
        back_in_main(main, "after the open dialog", TEXTS["openButton"])

    # The help message from the menu, by keyboard.
    key("F10", "Right", "Return")
    message_box(app, main, TEXTS["helpTextStart"], "the help message")
    back_in_main(main, "after the help message")

    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
