"""An analysis in the real zuna program, driven through the accessibility tree as a user would.

Run inside `xvfb-run -a dbus-run-session -- scripts/with-accessibility`. Arguments: the zuna
program, zuna-cli, a statement file, a cash book workbook. The options window is opened and
cancelled; an analysis with cash book, roundies and holidays writes its workbooks and charts into
the result folder and makes the dashboard available; the about, changelog and donation windows
open and close.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from dogtail.predicate import GenericPredicate
from dogtail import rawinput
from dogtail.rawinput import keyCombo

from zuna_window_end_to_end import (STEP_TIMEOUT, answer_dialog, child, choose_menu, click, close_by_title_bar,
                                    scroll_to_the_right, start, wait_exit, wait_for, zuna_app, zuna_processes)

ZUNA, CLI, STATEMENT, CASHBOOK = sys.argv[1:5]
EXPORT_TIMEOUT = 300
LINKAGE_TITLES = ("No data linkage established", "Data linkage successful", "Data linkage error",
                  "Data linkage partly successful")


def cli(user_dir, *args, locale="en_GB"):
    return subprocess.run([CLI, "--user-dir", user_dir, "--locale", locale, *args], capture_output=True, text=True,
                          timeout=STEP_TIMEOUT, check=True).stdout


def prepare_user_dir(home):
    """The statement and the cash book imported, past the first start, results into their own folder."""
    user_dir = os.path.join(home, "userdata")
    cashbook = os.path.join(home, "Cashbook.xlsx")  # the name that makes the cash book count
    shutil.copyfile(CASHBOOK, cashbook)
    cli(user_dir, "import", STATEMENT)
    cli(user_dir, "import", "--cashbook", cashbook, locale="de_DE")  # the sample is a German cash book
    results = os.path.join(home, "results")
    os.mkdir(results)
    prefs_file = os.path.join(user_dir, "prefs.json")
    with open(prefs_file, encoding="utf-8") as f:
        prefs = json.load(f)
    prefs["startcount"] = 5
    prefs["donpopup"] = False  # the question follows a random count; the window tests ask it
    prefs["resdir"]["lin"] = results
    with open(prefs_file, "w", encoding="utf-8") as f:
        json.dump(prefs, f)
    return user_dir, results


def answer_one_of(app, titles):
    """Presses OK in whichever of these dialogs appears; returns its title."""
    def find():
        for dialog in app.findChildren(GenericPredicate(roleName="alert"), recursive=False):
            for label in dialog.findChildren(GenericPredicate(roleName="label")):
                if label.name in titles:
                    return dialog, label.name
        return None
    dialog, title = wait_for(find, "one of the dialogs " + repr(titles))
    click(child(dialog, "OK", "push button"))
    return title


def dialog_showing(app, title):
    return any(child(dialog, title, "label") for dialog in app.findChildren(GenericPredicate(roleName="alert"),
                                                                         recursive=False))


def options_window(app):
    return wait_for(lambda: child(app, "Data analysis", "frame"), "the analysis options")


def the_options_window_cancelled_changes_nothing(app, frame, user_dir, results):
    before = cli(user_dir, "datasets")
    choose_menu(frame, "File", "Evaluate\ndata")
    options = options_window(app)
    click(wait_for(lambda: child(options, "Ouput Roundies", "check box"), "the roundies option"))
    close_by_title_bar("Data analysis")
    wait_for(lambda: not child(app, "Data analysis", "frame"), "the options window to close")
    assert cli(user_dir, "datasets") == before, "cancelled options changed the datasets"
    assert not os.listdir(results), os.listdir(results)
    assert not child(frame, "Open dashboard", "push button").sensitive


def check_for_export(frame, dataset):
    """Opens the session entry and ticks the dataset's export box: a click in the export column on
    the dataset's row, as a user clicks it."""
    click(wait_for(lambda: child(frame, "Session data", "table cell"), "the session entry"))
    keyCombo("<Shift>Right")
    row = wait_for(lambda: child(frame, dataset, "table cell"), "the dataset " + dataset)
    scroll_to_the_right(frame)  # the dataset pane is narrow: its export column lies to the right
    time.sleep(0.5)
    header = wait_for(lambda: child(frame, "Export results"), "the export column")
    (x, _), (width, _) = header.position, header.size
    (_, y), (_, height) = row.position, row.size
    rawinput.click(x + width // 2, y + height // 2)


def an_analysis_writes_workbooks_and_charts(app, frame, results, dataset):
    check_for_export(frame, dataset)
    click(child(frame, "Evaluate data", "push button"))
    options = options_window(app)
    for label in ("Include cashbook", "Ouput Roundies", "Extract vacations"):
        box = wait_for(lambda: child(options, label, "check box"), "the option " + label)
        assert box.sensitive, label + " cannot be chosen"
        click(box)
    click(child(options, "Proceed", "push button"))
    answer_dialog(app, "Data analysis started")
    answer_one_of(app, LINKAGE_TITLES)
    answer_dialog(app, "Data processing successful")
    wait_for(lambda: dialog_showing(app, "Data visualization successful"), "the charts", timeout=EXPORT_TIMEOUT)
    texts = answer_dialog(app, "Data visualization successful")
    assert any(results in text for text in texts), texts

    written = [os.path.join(folder, name) for folder, _, names in os.walk(results) for name in names]
    workbooks = [f for f in written if f.endswith(".xlsx")]
    charts = [f for f in written if f.endswith(".png")]
    assert any(dataset in w for w in workbooks), written
    assert any("Roundies" in w for w in workbooks), written
    assert charts, written
    wait_for(lambda: child(frame, "Open dashboard", "push button").sensitive, "the dashboard button to come on")


def the_information_windows_open_and_close(app, frame):
    choose_menu(frame, "Info", "About ZUNA")
    about = wait_for(lambda: child(app, "About ZUNA", "dialog"), "the about dialog")
    wait_for(lambda: child(about, "5.02.0 - Build 1", "label"), "the version in the about dialog")
    click(child(about, "Close", "push button"))
    wait_for(lambda: not child(app, "About ZUNA", "dialog"), "the about dialog to close")

    choose_menu(frame, "Info", "Changelog")
    changelog = wait_for(lambda: child(app, "Changelog", "frame"), "the changelog")
    wait_for(lambda: child(changelog, "\nVersion 5.02.0:", "label"), "the newest version in the changelog")
    close_by_title_bar("Changelog")
    wait_for(lambda: not child(app, "Changelog", "frame"), "the changelog to close")

    # An item of the menu bar itself takes no synthetic mouse click; its accessible action is the
    # user's choice.
    wait_for(lambda: child(frame, "Help ZUNA", "menu item"), "the menu item Help ZUNA").doActionNamed("click")
    donate = wait_for(lambda: child(app, "Support ZUNA", "frame"), "the donation window")
    wait_for(lambda: child(donate, "Donate via Liberapay"), "the donation link")
    close_by_title_bar("Support ZUNA")
    wait_for(lambda: not child(app, "Support ZUNA", "frame"), "the donation window to close")


def main():
    with tempfile.TemporaryDirectory(prefix="zuna-analysis-e2e-") as home:
        user_dir, results = prepare_user_dir(home)
        dataset = os.path.splitext(os.path.basename(STATEMENT))[0]
        process = start(user_dir)
        try:
            app = zuna_app()
            frame = wait_for(lambda: child(app, "ZUNA", "frame"), "the main window")
            the_options_window_cancelled_changes_nothing(app, frame, user_dir, results)
            print("options cancelled: ok", flush=True)
            an_analysis_writes_workbooks_and_charts(app, frame, results, dataset)
            print("analysis with cash book, roundies and holidays: ok", flush=True)
            the_information_windows_open_and_close(app, frame)
            print("about, changelog and donation windows: ok", flush=True)
            choose_menu(frame, "File", "Quit")
            status = wait_exit(process)
            assert status == 0, "zuna ended with %d" % status
        finally:
            if process.poll() is None:
                process.kill()
        assert not zuna_processes(), "zuna processes left: %s" % zuna_processes()


if __name__ == "__main__":
    main()
