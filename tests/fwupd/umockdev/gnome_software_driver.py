#!/usr/bin/python3
# Drives GNOME Software as a user does, through the accessibility bus, and
# takes pictures of the screen. One command per run; what it found on
# stdout, the application's accessible tree on stdout when it found nothing.
#   gnome_software_driver.py wait TEXT SECONDS   a row with TEXT
#   gnome_software_driver.py click TEXT BUTTON SECONDS
#                                                BUTTON in the row with TEXT
#   gnome_software_driver.py tree
#   gnome_software_driver.py shot FILE.png       its window
import sys
import time

import gi

APPLICATION = "org.gnome.Software"


def say(*fields):
    print("\t".join(str(f).replace("\n", "\\n") for f in fields), flush=True)


def application():
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APPLICATION:
            return app
    return None


def walk(node, depth=0):
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def text_of(node):
    try:
        return " ".join(filter(None, [node.name, node.description]))
    except Exception:
        return ""


def tree():
    app = application()
    if app is None:
        say("no application", APPLICATION)
        return
    for node, depth in walk(app):
        try:
            say("node", depth, node.getRoleName(), node.name, node.description,
                "showing" if showing(node) else "")
        except Exception:
            pass


def rows_with(text):
    # The rows (list items) whose own or descendants' names hold `text`.
    app = application()
    if app is None:
        return []
    found = []
    for node, _ in walk(app):
        try:
            # GTK 4.8 marks only windows as showing: a row is one of the
            # page's list items.
            if node.getRoleName() != "list item":
                continue
        except Exception:
            continue
        if any(text in text_of(n) for n, _ in walk(node)):
            found.append(node)
    return found


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while True:
        result = predicate()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.5)


def command_wait(text, seconds):
    rows = wait_for(lambda: rows_with(text), float(seconds))
    for row in rows:
        say("row", " | ".join(text_of(n) for n, _ in walk(row) if text_of(n)))
    if not rows:
        tree()
    return bool(rows)


def command_click(text, button, seconds):
    def find():
        for row in rows_with(text):
            for node, _ in walk(row):
                # GNOME Software's buttons carry their text in a label.
                try:
                    if node.getRoleName() == "push button" and any(
                            n.name == button for n, _ in walk(node)):
                        return node
                except Exception:
                    continue
        return None

    target = wait_for(find, float(seconds))
    if target is None:
        tree()
        return False
    action = target.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "click":
            action.doAction(i)
            say("clicked", button)
            return True
    say("no click action on", button)
    return False


def drawn_box(picture):
    # The part of the screen that is not the X server's black background:
    # the application's window (GTK 4.8 tells AT-SPI no screen position).
    width, height = picture.get_width(), picture.get_height()
    stride, channels = picture.get_rowstride(), picture.get_n_channels()
    pixels = picture.get_pixels()
    left, right, top, bottom = width, 0, height, 0
    for y in range(height):
        row = pixels[y * stride:y * stride + width * channels]
        stripped = row.lstrip(b"\0")
        if not stripped:
            continue
        top, bottom = min(top, y), y + 1
        left = min(left, (len(row) - len(stripped)) // channels)
        right = max(right, (len(row.rstrip(b"\0")) + channels - 1) // channels)
    if right <= left or bottom <= top:
        return 0, 0, width, height
    return left, top, right - left, bottom - top


def command_shot(path):
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk
    root = Gdk.get_default_root_window()
    if root is None:
        say("no display")
        return False
    screen = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    if screen is None:
        return False
    x, y, width, height = drawn_box(screen)
    screen.new_subpixbuf(x, y, width, height).savev(path, "png", [], [])
    say("shot", path)
    return True


def main():
    command = sys.argv[1]
    if command == "wait":
        return command_wait(sys.argv[2], sys.argv[3])
    if command == "click":
        return command_click(sys.argv[2], sys.argv[3], sys.argv[4])
    if command == "tree":
        tree()
        return True
    if command == "shot":
        return command_shot(sys.argv[2])
    say("unknown command", command)
    return False


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
