"""The account-type update in the real zuna program, driven through the accessibility tree.

Run inside `xvfb-run -a dbus-run-session -- scripts/with-accessibility`. Arguments: the zuna
program, zuna-cli, the installed supplementary-data folder, zuna-sign-recognizers, the HTTPS
update server script. The installation's setting, trusted authority and public key live in a copy of the
supplementary-data folder made for the test; the key pair and certificates are made here.
Through the menu: new types are installed and listed; the same list again changes nothing; a
server that is gone and an installation without a server each give one error and leave both
files as they were.
"""
import json
import os
import subprocess
import sys
import tempfile

from zuna_window_end_to_end import STEP_TIMEOUT, answer_dialog, child, choose_menu, start, wait_exit, wait_for, zuna_app

ZUNA, CLI, INSTALLED, SIGN, SERVER_SCRIPT = sys.argv[1:6]
NEW_TYPE = "Testbank Giro"


def run(*args, cwd=None):
    subprocess.run(args, cwd=cwd, check=True, capture_output=True, timeout=STEP_TIMEOUT)


def make_credentials(folder):
    """A test authority with a certificate for 127.0.0.1, and an Ed25519 signing key."""
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    run("openssl", "req", "-x509", "-new", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
        "/CN=ZUNA test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
        "keyUsage=critical,keyCertSign", cwd=folder)
    run("openssl", "req", "-new", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1",
        cwd=folder)
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-days", "2", "-extfile", "server.ext", "-out", "server.pem", cwd=folder)
    run("openssl", "genpkey", "-algorithm", "ed25519", "-out", "signing.pem", cwd=folder)
    run("openssl", "pkey", "-in", "signing.pem", "-pubout", "-out", "signing.pub.pem", cwd=folder)


def installation(home, installed):
    """A supplementary-data folder like the installed one, with its own update setting and key."""
    suppldata = os.path.join(home, "suppldata")
    os.mkdir(suppldata)
    for name in os.listdir(installed):
        if name not in ("account_update.json", "update_keys"):
            os.symlink(os.path.join(installed, name), os.path.join(suppldata, name))
    os.mkdir(os.path.join(suppldata, "update_keys"))
    os.symlink(os.path.join(home, "signing.pub.pem"), os.path.join(suppldata, "update_keys", "test.pem"))
    return suppldata


def set_server(suppldata, address, ca_file):
    with open(os.path.join(suppldata, "account_update.json"), "w") as f:
        json.dump({"server": address, "ca_file": ca_file, "timeout_seconds": 10}, f)


def publish(home, installed, types):
    """The server's folder: the list with the types, the installed recognizer file, its signature."""
    root = os.path.join(home, "server")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "supported_acctypes.txt"), "w", encoding="utf-8") as f:
        f.write(",".join(types) + "\n")
    with open(os.path.join(installed, "accountident.zuna"), "rb") as src, \
            open(os.path.join(root, "accountident.zuna"), "wb") as dst:
        dst.write(src.read())
    run(SIGN, os.path.join(home, "signing.pem"), os.path.join(root, "accountident.zuna"))
    return root


def start_server(home, root):
    server = subprocess.Popen(["/usr/bin/python3", SERVER_SCRIPT, "--root", root, "--cert",
                               os.path.join(home, "server.pem"), "--key", os.path.join(home, "server.key")],
                              stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline())


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def local_files(user_dir):
    return {name: read_bytes(os.path.join(user_dir, name)) for name in ("supported_acctypes.txt", "accountident.zuna")}


def update_through_the_menu(app, frame):
    choose_menu(frame, "Preferences", "Supported account\ntypes")
    answer_dialog(app, "The following accounts are currently supported:")


def main():
    with tempfile.TemporaryDirectory() as home:
        make_credentials(home)
        installed = INSTALLED
        suppldata = installation(home, installed)
        os.environ["ZUNA_SUPPLDATA_DIR"] = suppldata
        user_dir = os.path.join(home, "userdata")
        subprocess.run([CLI, "--user-dir", user_dir, "formats"], check=True, capture_output=True, timeout=STEP_TIMEOUT)
        prefs_file = os.path.join(user_dir, "prefs.json")
        with open(prefs_file, encoding="utf-8") as f:
            prefs = json.load(f)
        prefs["startcount"] = 5  # past the first start's settings
        with open(prefs_file, "w", encoding="utf-8") as f:
            json.dump(prefs, f)
        with open(os.path.join(user_dir, "supported_acctypes.txt"), encoding="utf-8") as f:
            local_types = f.readline().rstrip().split(",")

        server_types = local_types + [NEW_TYPE]
        server, port = start_server(home, publish(home, installed, server_types))
        set_server(suppldata, "https://127.0.0.1:%d" % port, os.path.join(home, "ca.pem"))
        process = start(user_dir)
        try:
            app = zuna_app()
            frame = wait_for(lambda: child(app, "ZUNA", "frame"), "the main window")

            update_through_the_menu(app, frame)
            texts = answer_dialog(app, "The following accounts have been added:")
            assert any("• " + NEW_TYPE in text for text in texts), texts
            installed_files = local_files(user_dir)
            assert installed_files["supported_acctypes.txt"].decode().rstrip() == ",".join(server_types)

            update_through_the_menu(app, frame)
            answer_dialog(app, "There are no new supported account types!")
            assert local_files(user_dir) == installed_files

            server.kill()
            server.wait()
            publish(home, installed, local_types)
            update_through_the_menu(app, frame)
            answer_dialog(app, "The update has failed. Check your internet connection!")
            assert local_files(user_dir) == installed_files, "a failed download changed the local files"

            set_server(suppldata, "", "")
            update_through_the_menu(app, frame)
            answer_dialog(app, "No update server is set for this installation")
            assert local_files(user_dir) == installed_files

            choose_menu(frame, "File", "Quit")
            assert wait_exit(process) == 0
        finally:
            if process.poll() is None:
                process.kill()
            if server.poll() is None:
                server.kill()
    print("account-type update end to end: ok")


if __name__ == "__main__":
    main()
