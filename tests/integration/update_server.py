"""An HTTPS update server on 127.0.0.1 for the account-type update tests.

Serves the files of --root. --mode changes every answer: "normal"; "truncate" (a
Content-Length larger than the body sent, then the connection is closed); "unsized" (no
Content-Length, the end of the body is the end of the connection); "slow" (no answer for a
minute). --log FILE gets a line "path<TAB>User-Agent" per request. Prints the port it
got on the first line of standard output.
"""
import argparse
import http.server
import os
import ssl
import sys
import time


def make_handler(root, mode, log):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if log:
                with open(log, "a", encoding="utf-8") as f:
                    f.write(self.path + "\t" + self.headers.get("User-Agent", "") + "\n")
            if mode == "slow":
                time.sleep(60)
                return
            path = os.path.join(root, os.path.basename(self.path))
            if not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if mode == "truncate":
                self.send_header("Content-Length", str(len(body) + 1000))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            if mode != "unsized":
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # A client that hangs up early (as the updater does on a too large answer) is expected.
    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log")
    parser.add_argument("--mode", default="normal", choices=["normal", "truncate", "unsized", "slow"])
    args = parser.parse_args()

    server = QuietServer(("127.0.0.1", 0), make_handler(args.root, args.mode, args.log))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    server.serve_forever()


if __name__ == "__main__":
    main()
