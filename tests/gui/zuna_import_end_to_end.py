"""Imports in the real zuna program with account names set: a broken statement is reported and
opens no account link window; a good one opens it, and the account ticked there is stored.

Run like zuna_window_end_to_end.py, with the same arguments: the zuna program, zuna-cli, a good
statement file. Every wait is bounded; a failure names what did not appear.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zuna_window_end_to_end import (CLI, STATEMENT, answer_dialog, child, choose_menu, click, start,  # noqa: E402
                                    wait_exit, wait_for, zuna_app, zuna_processes)
from dogtail.rawinput import keyCombo, typeText  # noqa: E402

ACCOUNTS = ["Household", "Savings"]


def cli(user_dir, *args):
    done = subprocess.run([CLI, "--user-dir", user_dir, "--locale", "en_GB", *args],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, "zuna-cli %s failed: %s" % (" ".join(args), done.stderr)
    return done.stdout


def user_with_accounts(user_dir, statements):
    for account in ACCOUNTS:
        cli(user_dir, "accounts", "add", account)
    prefs_path = os.path.join(user_dir, "prefs.json")
    with open(prefs_path, encoding="utf-8") as prefs_file:
        prefs = json.load(prefs_file)
    # Past the first start: no basic settings, no workbook hint, no donation question.
    prefs.update(startcount=5, donpopup=False)
    # The chooser opens in the last-used import folder.
    prefs["lastusedir"]["lin"] = statements
    with open(prefs_path, "w", encoding="utf-8") as prefs_file:
        json.dump(prefs, prefs_file)


def statements_folder(home):
    folder = os.path.join(home, "statements")
    os.makedirs(folder)
    shutil.copy(STATEMENT, folder)
    with open(os.path.join(folder, "broken.csv"), "w", encoding="utf-8") as broken:
        broken.write("nothing;a bank writes\n1;2\n")
    return folder


def import_file(app, frame, path):
    """As a user does: File, Import, the path typed into the chooser's location field, Return."""
    choose_menu(frame, "File", "Import\naccount data")
    chooser = wait_for(lambda: child(app, "Choose csv or ZUNA excel files", "file chooser"), "the file chooser")
    wait_for(lambda: chooser.showing, "the chooser on the screen")
    keyCombo("<ctrl>l")
    typeText(path)
    keyCombo("Return")
    answer_dialog(app, "Import data")


def stored_account(user_dir, dataset):
    for entry in json.loads(cli(user_dir, "datasets", "--json")):
        if entry["name"] == dataset:
            return entry["account"]
    raise AssertionError("no dataset %r stored" % dataset)


def import_links_the_good_file(home):
    user_dir = os.path.join(home, "userdata")
    folder = statements_folder(home)
    user_with_accounts(user_dir, folder)
    good = os.path.splitext(os.path.basename(STATEMENT))[0]

    process = start(user_dir)
    app = zuna_app()
    frame = wait_for(lambda: child(app, "ZUNA", "frame"), "the main window")
    # A file that fails alone: the error report, no link window, nothing refreshed.
    import_file(app, frame, os.path.join(folder, "broken.csv"))
    texts = " ".join(answer_dialog(app, "Import error!"))
    assert "• broken (Err01)" in texts, texts
    assert not child(app, "Accounts assignment", "frame"), "the link window opened for a failed import"

    import_file(app, frame, os.path.join(folder, os.path.basename(STATEMENT)))
    answer_dialog(app, "Import finished!")
    link = wait_for(lambda: child(app, "Accounts assignment", "frame"), "the account link window")
    wait_for(lambda: child(link, good + ":", "label"), "the good file in the link window")
    assert not child(link, "broken:", "label"), "the broken file is offered for linking"
    for account in ACCOUNTS:
        assert child(link, account, "label"), "the account %r is not offered" % account
    click(child(link, "Savings: " + good, "check box"))
    click(child(link, "Proceed", "push button"))
    wait_for(lambda: not link.showing, "the link window to close")
    wait_for(lambda: child(frame, good, "table cell"), "the imported dataset in the main window")
    assert stored_account(user_dir, good) == "Savings", stored_account(user_dir, good)

    choose_menu(frame, "File", "Quit")
    status = wait_exit(process)
    assert status == 0, "zuna ended with %d" % status
    assert not zuna_processes(), "zuna processes left: %s" % zuna_processes()


def main():
    with tempfile.TemporaryDirectory(prefix="zuna-import-e2e-") as home:
        import_links_the_good_file(home)
        print("a broken import reported, a good import linked to its account: ok", flush=True)


if __name__ == "__main__":
    main()
