#!/usr/bin/python3
"""Serves the page's folder on this machine alone (127.0.0.1), with WebAssembly's MIME type.

Usage: serve.py FOLDER [PORT]  (port 0, the default 8023 taken, picks a free one)."""
import functools
import http.server
import socketserver
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        # A rebuilt page must not mix with the browser's copy of the last one.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def start(folder, port=0):
    """Starts serving in a thread; returns the server (its address in server_address)."""
    server = Server(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8023
    try:
        server = Server(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    except OSError:
        server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    print(f"EMBERLAB is served at http://127.0.0.1:{server.server_address[1]}/ "
          "(open it in a browser; Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
