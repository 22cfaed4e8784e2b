"""The real zuna program driven through the accessibility tree, as a user would.

Run inside `xvfb-run -a dbus-run-session -- scripts/with-accessibility`. Arguments: the zuna program, zuna-cli, a statement file to import.
Every wait is bounded; a failure names what did not appear.
"""
import ctypes
import ctypes.util
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

from dogtail import config, tree
from dogtail.predicate import GenericPredicate
from dogtail.rawinput import keyCombo, typeText

config.searchCutoffCount = 1
config.defaultDelay = 0.1
config.actionDelay = 0.1

ZUNA, CLI, STATEMENT = sys.argv[1:4]
STEP_TIMEOUT = 60


def wait_for(find, what, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under our feet while windows come and go
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def zuna_app():
    return wait_for(lambda: next((a for a in tree.root.applications() if a.name == "zuna"), None),
                    "zuna on the accessibility bus")


def child(node, name=None, role=None):
    return node.findChild(GenericPredicate(name=name, roleName=role), retry=False, requireResult=False)


def click(node):
    """A mouse click on the node's place on the screen. Not its accessible action: a handler that
    opens a modal dialog would hold the accessibility call, and the program would stop answering."""
    wait_for(lambda: node.showing and node.position[0] >= 0, "the place of " + repr(node.name))
    node.click()


def answer_dialog(app, text_part, button="OK"):
    """Waits for a message dialog showing text_part, returns its texts, presses the button."""
    def find():
        for dialog in app.findChildren(GenericPredicate(roleName="alert"), recursive=False):
            texts = [label.name for label in dialog.findChildren(GenericPredicate(roleName="label"))]
            if any(text_part in text for text in texts):
                return dialog, texts
        return None
    dialog, texts = wait_for(find, "a dialog showing " + repr(text_part))
    click(child(dialog, button, "push button"))
    return texts


def choose_menu(frame, menu, item):
    click(wait_for(lambda: child(frame, menu, "menu"), "the menu " + menu))
    click(wait_for(lambda: child(frame, item, "menu item"), "the menu item " + repr(item)))


def press_return_until_closed(dialog):
    """Return, and again while the dialog stays open, as a user presses it again when nothing
    happened: a file chooser drops the Return that comes while it still reads the typed folder."""
    def showing():
        try:
            return dialog.showing
        except Exception:  # gone from the tree: closed
            return False

    deadline = time.monotonic() + STEP_TIMEOUT
    while time.monotonic() < deadline:
        keyCombo("Return")
        time.sleep(2)
        if not showing():
            return
    raise AssertionError("the dialog " + repr(dialog.name) + " stayed open")


def zuna_processes():
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % pid) == os.path.realpath(ZUNA):
                    found.append(int(pid))
            except OSError:
                pass
    return found


def start(user_dir):
    return subprocess.Popen([ZUNA, "--user-dir", user_dir, "--locale", "en_GB"])


def wait_exit(process):
    try:
        return process.wait(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError("zuna did not end after its window closed")


def first_start_import_and_close(user_dir):
    process = start(user_dir)
    app = zuna_app()

    settings = wait_for(lambda: child(app, "Basic Settings", "frame"), "the basic settings at the first start")
    click(child(settings, "Save settings", "push button"))
    answer_dialog(app, "No changes made")

    # The header bar's title "ZUNA" becomes the window's title.
    frame = wait_for(lambda: child(app, "ZUNA", "frame"), "the main window")
    for group in ("Session data", "Saved data"):
        wait_for(lambda: child(frame, group, "table cell"), "the group row " + group)

    choose_menu(frame, "File", "Import\naccount data")
    answer_dialog(app, "Please note")
    chooser = wait_for(lambda: child(app, "Choose csv or ZUNA excel files", "file chooser"), "the file chooser")
    # Typed as a user does: the location field, the path, Return for the chooser's Apply.
    wait_for(lambda: chooser.showing, "the chooser on the screen")
    keyCombo("<ctrl>l")
    typeText(STATEMENT)
    press_return_until_closed(chooser)
    answer_dialog(app, "Import data")
    texts = answer_dialog(app, "Import finished!")
    assert any("successfully imported" in t for t in texts), texts

    name = os.path.splitext(os.path.basename(STATEMENT))[0]
    row = wait_for(lambda: child(frame, name, "table cell"), "the imported dataset in the tree")
    click(row)
    wait_for(lambda: child(frame, "Total balance:", "label"), "the balance of the selected dataset")
    category = change_category_of_first_booking(app, frame, user_dir, name)
    account_follows_its_rename(app, frame)
    category_rename_reaches_the_bookings(app, frame, user_dir, name, category)

    choose_menu(frame, "File", "Quit")
    status = wait_exit(process)
    assert status == 0, "zuna ended with %d" % status
    assert not zuna_processes(), "zuna processes left: %s" % zuna_processes()
    with open(os.path.join(user_dir, "prefs.json"), encoding="utf-8") as prefs_file:
        prefs = json.load(prefs_file)
    assert prefs["locale"] == "en_GB.utf-8", prefs
    assert 2 <= prefs["startcount"] <= 1000, prefs


def bookings_table(frame):
    """The list of bookings: the table with a category column."""
    for table in frame.findChildren(GenericPredicate(roleName="table")):
        cells = table.queryTable()
        headers = [cells.getColumnHeader(c).name for c in range(cells.nColumns)]
        if "Category" in headers and cells.nRows > 0:
            return table, headers
    return None


def scroll_to_the_right(frame):
    """As a user drags the horizontal scroll bars: the window is narrow without a window manager."""
    for bar in frame.findChildren(GenericPredicate(roleName="scroll bar")):
        if bar.showing and bar.size[0] > bar.size[1]:
            value = bar.queryValue()
            value.currentValue = value.maximumValue


def stored_bookings(user_dir, dataset):
    listed = subprocess.run([CLI, "--user-dir", user_dir, "bookings", dataset, "--json"],
                            capture_output=True, text=True, timeout=STEP_TIMEOUT, check=True)
    return json.loads(listed.stdout)


def choose_in_first_booking(app, frame, header, choice):
    """Picks `choice` in the drop-down cell of the first booking's column `header`."""
    cell = first_booking_cell(frame, header)
    scroll_to_the_right(frame)
    click(cell)  # selects the row
    click(cell)  # opens the drop-down
    item = wait_for(lambda: child(app, choice, "menu item"), repr(choice) + " in the drop-down")
    # The menu of a cell's drop-down takes no synthetic mouse click; its accessible action is the
    # user's choice.
    item.doActionNamed("click")
    wait_for(lambda: first_booking_cell(frame, header).name == choice, repr(choice) + " in the list")


def change_category_of_first_booking(app, frame, user_dir, dataset):
    """Picks another category in the drop-down cell of the first booking; zuna-cli finds it stored."""
    text = first_booking_cell(frame, "Transction info").name
    wanted = "Fuel" if first_booking_cell(frame, "Category").name == "Groceries" else "Groceries"
    choose_in_first_booking(app, frame, "Category", wanted)
    stored = [b for b in stored_bookings(user_dir, dataset) if b["text"] == text]
    assert stored and all(b["cat"] == wanted for b in stored), stored
    return wanted


def first_booking_cell(frame, header):
    table, headers = wait_for(lambda: bookings_table(frame), "the bookings of the selected dataset")
    return table.queryTable().getAccessibleAt(0, headers.index(header))


def name_dialog(app, title, typed):
    """Types a name into the name dialog and accepts it with its OK button."""
    dialog = wait_for(lambda: child(app, title, "frame"), "the name dialog " + repr(title))
    entry = wait_for(lambda: child(dialog, None, "text"), "the name entry")
    click(entry)
    typeText(typed)
    click(child(dialog, "OK", "push button"))
    wait_for(lambda: not dialog.showing, "the name dialog to close")


def account_follows_its_rename(app, frame):
    """Adds an account, gives it to the dataset in the account cell, renames it: the column follows."""
    choose_menu(frame, "Preferences", "My accounts")
    settings = wait_for(lambda: child(app, "Manage accounts", "frame"), "the account settings")
    click(wait_for(lambda: child(settings, "Add account", "push button"), "the add button"))
    name_dialog(app, "Add account", "Household")
    wait_for(lambda: child(settings, "Household", "label"), "the added account in the list")
    click(child(settings, "Close", "push button"))

    choose_in_first_booking(app, frame, "Account assignment", "Household")

    choose_menu(frame, "Preferences", "My accounts")
    settings = wait_for(lambda: child(app, "Manage accounts", "frame"), "the account settings")
    click(wait_for(lambda: child(settings, "Rename account: Household", "push button"), "the rename button"))
    name_dialog(app, "Change account name", "Family")
    wait_for(lambda: child(settings, "Family", "label"), "the renamed account in the list")
    click(child(settings, "Close", "push button"))
    wait_for(lambda: first_booking_cell(frame, "Account assignment").name == "Family",
             "the renamed account in the main window's account column")


def scroll_down_to(window, find, what):
    """As a user drags the vertical scroll bar down until the wanted row shows."""
    for bar in window.findChildren(GenericPredicate(roleName="scroll bar")):
        if not (bar.showing and bar.size[1] > bar.size[0]):
            continue
        value = bar.queryValue()
        position = value.minimumValue
        while position <= value.maximumValue:
            value.currentValue = position
            time.sleep(0.2)
            found = find()
            if found and found.showing and found.position[1] >= 0:
                return found
            position += max(value.minimumIncrement, 50)
    raise AssertionError("no scroll bar brought " + what + " into view")


def rename_in_place(settings, old, new):
    """A click on the selected cell starts editing; the typed name replaces the old one."""
    cell = scroll_down_to(settings, lambda: child(settings, old, "table cell"), "the category " + repr(old))
    click(cell)
    click(cell)
    keyCombo("<ctrl>a")
    typeText(new)
    keyCombo("Return")
    wait_for(lambda: child(settings, new, "table cell"), "the category renamed to " + repr(new))


def category_rename_reaches_the_bookings(app, frame, user_dir, dataset, category):
    """Renamed and saved, the category reaches the shown and the stored bookings; renamed and closed
    without saving, nothing changes."""
    choose_menu(frame, "Preferences", "My categories")
    settings = wait_for(lambda: child(app, "My categories", "frame"), "the category settings")
    rename_in_place(settings, category, "Everyday")
    click(child(settings, "Save", "push button"))
    wait_for(lambda: first_booking_cell(frame, "Category").name == "Everyday", "the renamed category in the list")
    stored = [b["cat"] for b in stored_bookings(user_dir, dataset)]
    assert "Everyday" in stored and category not in stored, stored

    choose_menu(frame, "Preferences", "My categories")
    settings = wait_for(lambda: child(app, "My categories", "frame"), "the category settings")
    rename_in_place(settings, "Everyday", "Weekday")
    close_by_title_bar("My categories")
    wait_for(lambda: not child(app, "My categories", "frame"), "the category settings to close")
    choose_menu(frame, "Preferences", "My categories")
    settings = wait_for(lambda: child(app, "My categories", "frame"), "the category settings again")
    scroll_down_to(settings, lambda: child(settings, "Everyday", "table cell"), "the saved name")
    assert not child(settings, "Weekday", "table cell"), "an edit closed without saving was kept"
    close_by_title_bar("My categories")
    wait_for(lambda: not child(app, "My categories", "frame"), "the category settings to close")
    assert first_booking_cell(frame, "Category").name == "Everyday"


X = ctypes.CDLL(ctypes.util.find_library("X11"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XInternAtom.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
X.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XCloseDisplay.argtypes = [ctypes.c_void_p]
X.XFree.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_by_title_bar(title):
    """Sends the close request that a window manager's title-bar button sends: under Xvfb there is
    no window manager, so it goes to the top-level window of that title directly."""
    display = X.XOpenDisplay(None)
    try:
        root = X.XDefaultRootWindow(display)
        parent, rootret = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        X.XQueryTree(display, root, ctypes.byref(rootret), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
        for i in range(count.value):
            name = ctypes.c_char_p()
            found = X.XFetchName(display, children[i], ctypes.byref(name)) and name.value == title.encode()
            if name:
                X.XFree(name)
            if found:
                event = ClientMessage(type=33, window=children[i], format=32,
                                      message_type=X.XInternAtom(display, b"WM_PROTOCOLS", 0))
                event.l[0] = X.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
                X.XSendEvent(display, children[i], 0, 0, ctypes.byref(event))
                X.XFlush(display)
                X.XFree(children)
                return
        raise AssertionError("no window titled " + repr(title) + " to close")
    finally:
        X.XCloseDisplay(display)


def unreadable_database_is_reported(user_dir):
    database = os.path.join(user_dir, "zuna.db")
    with open(database, "wb") as damaged:
        damaged.write(b"x" * 8192)
    with open(database, "rb") as before:
        digest = hashlib.sha256(before.read()).hexdigest()
    process = start(user_dir)
    app = zuna_app()
    texts = answer_dialog(app, database)
    assert any("backup" in t for t in texts), texts
    status = wait_exit(process)
    assert status == 1, "zuna ended with %d" % status
    with open(database, "rb") as after:
        assert hashlib.sha256(after.read()).hexdigest() == digest, "the damaged database was changed"
    assert not zuna_processes(), "zuna processes left: %s" % zuna_processes()


def main():
    with tempfile.TemporaryDirectory(prefix="zuna-e2e-") as home:
        user_dir = os.path.join(home, "userdata")
        first_start_import_and_close(user_dir)
        print("first start, import and close: ok", flush=True)
        unreadable_database_is_reported(user_dir)
        print("unreadable database reported: ok", flush=True)


if __name__ == "__main__":
    main()
