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
                           etag=TEXT     ETag header "TEXT" (quoted here)
                           ranges=1      a Range of the form bytes=N- is answered with 206 and the
                                         rest of the file, unless If-Range differs from the ETag
                           failfirst=N   the first N requests of this URL fail as failhow says:
                           failhow=HOW   reset (half the body, then a TCP reset), 503 or 429
                                         (with Retry-After: 1)
                           waitfor=TEXT  hold the reply until a request whose path contains TEXT
                                         has arrived (10 s at most, then 504)
  /redirect/N/REST         302 to /redirect/(N-1)/REST, and from /redirect/1/REST to /REST
  /html404                 404 with a small HTML page
  /zeros/N                 N zero bytes as application/json
  /stream/N                N zero bytes as application/json, announced and streamed in pieces
                           (for bodies too large to hold in memory)
  /loop                    302 to itself, for ever
Every request's path and Cache-Control header are appended to ROOT/requests.log, and its Range
and If-Range headers after them when it has them.
"""
import http.server
import os
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    # Requests seen so far by URL (failfirst) and the paths asked for (waitfor).
    seen = {}
    arrived = []
    arrival = threading.Condition()
    # Head and body go out in separate writes; without this each reply would wait for the
    # client's delayed acknowledgement of the head (about 40 ms).
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        pass

    def record(self):
        fields = [self.path, self.headers.get("Cache-Control", "")]
        if "Range" in self.headers:
            fields += [self.headers["Range"], self.headers.get("If-Range", "")]
        with open(os.path.join(self.root, "requests.log"), "a", encoding="utf-8") as log:
            log.write("\t".join(fields) + "\n")
        with Handler.arrival:
            Handler.seen[self.path] = Handler.seen.get(self.path, 0) + 1
            Handler.arrived.append(self.path)
            Handler.arrival.notify_all()
        return Handler.seen[self.path]

    def wait_for(self, text):
        with Handler.arrival:
            return Handler.arrival.wait_for(
                lambda: any(text in path for path in Handler.arrived), timeout=10)

    def fail(self, how, body, etag):
        if how in ("503", "429"):
            self.send_response(int(how))
            self.send_header("Retry-After", "1")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        if etag:
            self.send_header("ETag", '"%s"' % etag)
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        # Time for the client to read what was sent before the reset throws it away.
        time.sleep(0.3)
        self.close_connection = True
        # SO_LINGER with a zero time: close() sends a reset instead of a FIN.
        raw = self.connection
        raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        try:
            fd = raw.detach() if hasattr(raw, "detach") else None
        except (OSError, ValueError):
            fd = None
        if fd is not None:
            os.close(fd)
        else:
            raw.close()

    def send_body(self, status, body, ctype, query):
        if "headdelay" in query:
            time.sleep(float(query["headdelay"]))
        etag = '"%s"' % query["etag"] if "etag" in query else None
        first = 0
        wanted = self.headers.get("Range", "")
        if query.get("ranges") == "1" and status == 200 and wanted.startswith("bytes=") and \
                wanted.endswith("-") and self.headers.get("If-Range", etag) == etag:
            first = int(wanted[len("bytes="):-1])
            if first < len(body):
                status = 206
        self.send_response(status)
        if etag:
            self.send_header("ETag", etag)
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, len(body) - 1, len(body)))
            body = body[first:]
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
        count = self.record()
        parsed = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parsed.query))
        if "waitfor" in query and not self.wait_for(query["waitfor"]):
            self.send_body(504, b"", "text/plain", {})
            return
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
                if count <= int(query.get("failfirst", "0")):
                    self.fail(query.get("failhow", "reset"), body, query.get("etag"))
                    return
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
