#!/usr/bin/env python3
"""Serves a folder over HTTPS on 127.0.0.1 for the end-to-end tests and the demo.

usage: https_file_server.py ROOT CERT KEY PORT_FILE [BYTES_PER_SECOND]
Binds a free port, writes it to PORT_FILE once listening, and serves until killed. With
BYTES_PER_SECOND, file bodies are sent at about that rate (so that a person can follow a download).
"""
import functools
import http.server
import os
import ssl
import sys
import time


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    rate = 0

    def log_message(self, format, *args):
        pass

    def copyfile(self, source, outputfile):
        if not self.rate:
            return super().copyfile(source, outputfile)
        chunk = max(1024, self.rate // 20)
        while True:
            data = source.read(chunk)
            if not data:
                break
            outputfile.write(data)
            time.sleep(len(data) / self.rate)


def main():
    root, cert, key, port_file = sys.argv[1:5]
    if len(sys.argv) > 5:
        QuietHandler.rate = int(sys.argv[5])
    handler = functools.partial(QuietHandler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
