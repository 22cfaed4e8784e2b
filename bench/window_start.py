"""From starting the window program to its shown main window, the classifier training included,
as a user waits for it. Run by scripts/bench inside `xvfb-run -a dbus-run-session --
scripts/with-accessibility`. Arguments: zuna, zuna-cli, statement files for the user folder.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from dogtail import config, tree
from dogtail.predicate import GenericPredicate

config.searchCutoffCount = 1
RUNS = 7
TIMEOUT = 60


def shown_main_window():
    for app in tree.root.applications():
        if app.name == "zuna":
            frame = app.findChild(GenericPredicate(name="ZUNA", roleName="frame"), retry=False,
                                  requireResult=False)
            return frame is not None and frame.showing
    return False


def one_start(zuna, user_dir):
    started = time.monotonic()
    process = subprocess.Popen([zuna, "--user-dir", user_dir])
    try:
        while not shown_main_window():
            if time.monotonic() - started > TIMEOUT or process.poll() is not None:
                raise SystemExit("window_start: the main window did not show")
            time.sleep(0.005)
        return time.monotonic() - started
    finally:
        process.terminate()
        process.wait(timeout=TIMEOUT)


def main():
    zuna, cli, statements = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory(prefix="zuna-window-start-") as home:
        user_dir = os.path.join(home, "userdata")
        subprocess.run([cli, "--user-dir", user_dir, "--locale", "de_DE", "import", *statements],
                       check=True, stdout=subprocess.DEVNULL)
        prefs_file = os.path.join(user_dir, "prefs.json")
        with open(prefs_file, encoding="utf-8") as f:
            prefs = json.load(f)
        prefs["startcount"] = 3  # not the first start: no basic settings over the window
        with open(prefs_file, "w", encoding="utf-8") as f:
            json.dump(prefs, f)
        times = [one_start(zuna, user_dir) for _ in range(RUNS)]
    print("start to the shown main window: median %.0f ms (min %.0f, max %.0f, %d starts)"
          % (1000 * statistics.median(times), 1000 * min(times), 1000 * max(times), RUNS))


if __name__ == "__main__":
    main()
