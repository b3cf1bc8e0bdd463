#!/usr/bin/env python3
"""Loopback HTTPS server with canned replies for the update engine's tests.

Usage: test_https_server.py CERT KEY ROOT
       test_https_server.py plain - ROOT      the same routes over plain HTTP
Prints the port it listens on (127.0.0.1) as its first line of output.

Routes (GET):
  /files/PATH              the file ROOT/PATH; query parameters change the reply:
                           status=N      answer with status N (the body is still the file)
                           ctype=TEXT    Content-Type header (default application/octet-stream;
                                         "none" sends no Content-Type)
                           nolength=1    no Content-Length; the body ends when the connection closes
                           truncate=N    announce the whole length, send N bytes, close
                           headdelay=S   wait S seconds before the status line
                           bodydelay=S   send the head at once, wait S seconds, then the body
                           rate=B        send the body at about B bytes per second
                           length=N      announce Content-Length N whatever the body's length;
                                         the connection is closed after the body
                           stall=N       send N bytes of the body, then nothing more (the
                                         connection stays open until the server ends)
                           encoding=TEXT Content-Encoding header TEXT; the body is sent as it is
  /redirect/N/REST         302 to /redirect/(N-1)/REST, and from /redirect/1/REST to /REST
  /html404                 404 with a small HTML page
  /zeros/N                 N zero bytes as application/json
  /stream/N                N zero bytes as application/json, announced and streamed in pieces
                           (for bodies too large to hold in memory)
  /loop                    302 to itself, for ever
Every request's path and Cache-Control header are appended to ROOT/requests.log.
"""
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    # Head and body go out in separate writes; without this each reply would wait for the
    # client's delayed acknowledgement of the head (about 40 ms).
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        pass

    def record(self):
        with open(os.path.join(self.root, "requests.log"), "a", encoding="utf-8") as log:
            log.write("%s\t%s\n" % (self.path, self.headers.get("Cache-Control", "")))

    def send_body(self, status, body, ctype, query):
        if "headdelay" in query:
            time.sleep(float(query["headdelay"]))
        self.send_response(status)
        if ctype != "none":
            self.send_header("Content-Type", ctype)
        if "encoding" in query:
            self.send_header("Content-Encoding", query["encoding"])
        close = False
        if "length" in query:
            self.send_header("Content-Length", query["length"])
            close = True
        elif "nolength" in query:
            self.send_header("Connection", "close")
            close = True
        else:
            self.send_header("Content-Length", str(len(body)))
        if "truncate" in query:
            body = body[: int(query["truncate"])]
            close = True
        self.end_headers()
        self.wfile.flush()
        if "bodydelay" in query:
            time.sleep(float(query["bodydelay"]))
        if "stall" in query:
            self.wfile.write(body[: int(query["stall"])])
            self.wfile.flush()
            # Held until the server's process ends; the thread is a daemon.
            threading.Event().wait()
        if "rate" in query:
            rate = max(1, int(query["rate"]))
            piece = max(1, rate // 4)
            for start in range(0, len(body), piece):
                self.wfile.write(body[start:start + piece])
                self.wfile.flush()
                time.sleep(piece / rate)
        else:
            self.wfile.write(body)
        self.wfile.flush()
        if close:
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass

    def send_stream(self, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        piece = bytes(1 << 20)
        sent = 0
        try:
            while sent < size:
                count = min(len(piece), size - sent)
                self.wfile.write(piece[:count])
                sent += count
        except OSError:
            pass  # the client stopped reading, as it should for an oversized body
        self.close_connection = True

    def do_GET(self):
        self.record()
        parsed = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parsed.query))
        path = urllib.parse.unquote(parsed.path)
        if path.startswith("/redirect/"):
            _, _, count, rest = path.split("/", 3)
            count = int(count)
            target = "/redirect/%d/%s" % (count - 1, rest) if count > 1 else "/" + rest
            if parsed.query:
                target += "?" + parsed.query
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path == "/loop":
            self.send_response(302)
            self.send_header("Location", "/loop")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.startswith("/stream/"):
            self.send_stream(int(path[len("/stream/"):]))
            return
        if path == "/html404":
            body = b"<html><body><h1>404 Not Found</h1></body></html>\n"
            self.send_body(404, body, "text/html", query)
            return
        if path.startswith("/zeros/"):
            self.send_body(200, bytes(int(path[len("/zeros/"):])), "application/json", query)
            return
        if path.startswith("/files/"):
            local = os.path.join(self.root, path[len("/files/"):])
            if os.path.isfile(local):
                with open(local, "rb") as f:
                    body = f.read()
                status = int(query.get("status", "200"))
                ctype = query.get("ctype", "application/octet-stream")
                self.send_body(status, body, ctype, query)
                return
        self.send_body(404, b"not found\n", "text/plain", query)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that drop the connection on purpose (size limits, time-outs) are expected.
        pass


def main():
    cert, key, root = sys.argv[1:4]
    Handler.root = root
    server = Server(("127.0.0.1", 0), Handler)
    if cert != "plain":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    # Ends when the test closes our standard input.
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
