#!/usr/bin/python3
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
"""A loopback HTTPS peer for the live update tests.

    https_peer.py FOLDER

Makes a CA and a certificate for 127.0.0.1 in FOLDER with the openssl command, serves the files
of FOLDER/www over TLS on a free loopback port and prints "READY <port> <ca file>". Each request
is printed as "GET <path>". Runs until its standard input closes.
"""

import http.server
import os
import ssl
import subprocess
import sys
import threading

FOLDER = sys.argv[1]
WWW = os.path.join(FOLDER, "www")


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=FOLDER)


openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-days", "2", "-subj", "/CN=Test CA", "-keyout", "ca.key", "-out", "ca.pem")
with open(os.path.join(FOLDER, "peer.ext"), "w") as ext:
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-subj", "/CN=127.0.0.1", "-keyout", "peer.key", "-out", "peer.csr")
openssl("x509", "-req", "-in", "peer.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "peer.ext", "-out", "peer.pem")
os.makedirs(WWW, exist_ok=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=WWW, **kwargs)

    def do_GET(self):
        print(f"GET {self.path}", flush=True)
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(os.path.join(FOLDER, "peer.pem"), os.path.join(FOLDER, "peer.key"))
server.socket = ctx.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(f"READY {server.server_address[1]} {os.path.join(FOLDER, 'ca.pem')}", flush=True)
sys.stdin.read()
server.shutdown()
