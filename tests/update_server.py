#!/usr/bin/env python3
"""HTTPS server for the updater's tests and benchmark, on 127.0.0.1 only.

Usage: update_server.py [--folders] [--lifetime SECONDS] CERT KEY ROOT [LOG]
Prints the port it listens on, then serves the files of ROOT (with LOG, it
appends the path of every request to that file, one a line). With
--folders every path begins with the name of a folder of ROOT, whose files
it serves, /FOLDER/files/NAME and so on, so that tests running at the same
time share one server; a redirect keeps the folder. The routes:
  /files/NAME        the file, with Content-Length
  /status404/NAME    the file, with status 404
  /nolength/NAME     the file without Content-Length (the connection's end ends it)
  /badlength/NAME    the file with the Content-Length "12abc"
  /truncated/NAME    half the file under the full Content-Length
  /redirect/NAME     302 to /files/NAME on this server
  /redirect-http/NAME  302 to plain http://127.0.0.1:PORT/files/NAME
  /error             404 with an HTML page
  /hang              never answers
  /stall             1000 bytes without Content-Length, then nothing
  /trickle/NAME      the file under its full Content-Length, 100 bytes every 50 ms
  /endless           a body without Content-Length that does not end
Redirects go to the host name that the request was sent to. The server
stops by itself after --lifetime seconds, 10 minutes unless told.
"""
import argparse
import http.server
import os
import re
import socketserver
import ssl
import threading
import time

CHUNK = 64 * 1024
LIFETIME = 600


class handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def file_path(self, name):
        return os.path.join(self.folder, os.path.basename(name))

    def file_bytes(self, name):
        with open(self.file_path(name), "rb") as f:
            return f.read()

    def send_file(self, name, status=200, length=True):
        path = self.file_path(name)
        size = os.path.getsize(path)
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        with open(path, "rb") as f:
            while True:
                data = f.read(CHUNK)
                if not data:
                    break
                self.wfile.write(data)
        self.close_connection = True

    def raw_head(self, lines):
        self.wfile.write(("HTTP/1.1 200 OK\r\n" + "".join(l + "\r\n" for l in lines) + "\r\n").encode())
        self.wfile.flush()

    def do_GET(self):
        if self.server.log:
            with open(self.server.log, "a", encoding="utf-8") as f:
                f.write(self.path + "\n")
        path = self.path
        self.folder = self.server.root
        self.prefix = ""
        if self.server.folders:
            match = re.match(r"^/([A-Za-z0-9_-][A-Za-z0-9._-]*)(/.*)$", path)
            if not match or not os.path.isdir(os.path.join(self.server.root, match.group(1))):
                self.send_error(404)
                return
            self.folder = os.path.join(self.server.root, match.group(1))
            self.prefix = "/" + match.group(1)
            path = match.group(2)
        parts = path.split("/", 2)
        route = parts[1] if len(parts) > 1 else ""
        name = parts[2] if len(parts) > 2 else ""
        try:
            if route == "files":
                self.send_file(name)
            elif route == "status404":
                self.send_file(name, status=404)
            elif route == "nolength":
                self.send_file(name, length=False)
            elif route == "badlength":
                self.raw_head(["Content-Length: 12abc", "Connection: close"])
                self.wfile.write(self.file_bytes(name))
                self.close_connection = True
            elif route == "truncated":
                data = self.file_bytes(name)
                self.raw_head(["Content-Length: %d" % len(data), "Connection: close"])
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.close_connection = True
            elif route in ("redirect", "redirect-http"):
                scheme = "https" if route == "redirect" else "http"
                self.send_response(302)
                host = self.headers.get("Host") or "127.0.0.1:%d" % self.server.server_address[1]
                self.send_header("Location", "%s://%s%s/files/%s" % (scheme, host, self.prefix, name))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif route == "error":
                body = b"<html><body><h1>404 Not Found</h1></body></html>"
                self.send_response(404)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            elif route == "trickle":
                data = self.file_bytes(name)
                self.raw_head(["Content-Length: %d" % len(data), "Connection: close"])
                for at in range(0, len(data), 100):
                    self.wfile.write(data[at : at + 100])
                    self.wfile.flush()
                    time.sleep(0.05)
                self.close_connection = True
            elif route == "hang":
                time.sleep(LIFETIME)
            elif route == "stall":
                self.raw_head(["Connection: close"])
                self.wfile.write(b"x" * 1000)
                self.wfile.flush()
                time.sleep(LIFETIME)
            elif route == "endless":
                self.raw_head(["Connection: close"])
                block = b"\0" * CHUNK
                deadline = time.monotonic() + 120
                while time.monotonic() < deadline:
                    self.wfile.write(block)
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True


class server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def shutdown_request(self, request):
        # The TLS end (close_notify) before the connection's: a body without
        # Content-Length is whole only with it (Windows' TLS refuses it
        # otherwise, as a cut-off one).
        try:
            request.settimeout(5)
            request.unwrap()
        except (ssl.SSLError, OSError, ValueError):
            pass
        super().shutdown_request(request)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folders", action="store_true")
    parser.add_argument("--lifetime", type=int, default=LIFETIME)
    parser.add_argument("cert")
    parser.add_argument("key")
    parser.add_argument("root")
    parser.add_argument("log", nargs="?")
    args = parser.parse_args()
    httpd = server(("127.0.0.1", 0), handler)
    httpd.root = args.root
    httpd.log = args.log
    httpd.folders = args.folders
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    print(httpd.server_address[1], flush=True)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    httpd.serve_forever()


if __name__ == "__main__":
    main()
