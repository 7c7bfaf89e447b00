#!/usr/bin/python3
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
"""A loopback SMTP peer for the mail tests and benchmark.

    smtp_peer.py FOLDER

Makes its certificates in FOLDER with the openssl command, listens on one loopback port per
kind of server and prints one line "READY {json}" with the ports and the CA file the client is
to trust. Each message a server accepts is written, before the server answers the end of the
data, to FOLDER/messages/N.json as read back by Python's email package. Runs until its standard
input closes.
"""

import asyncio
import hashlib
import json
import logging
import os
import ssl
import subprocess
import sys
import warnings
from email import policy
from email.parser import BytesParser

from aiosmtpd.smtp import SMTP, AuthResult

# The peer's own chatter (a client speaking plain text to a TLS port, a deprecated field that the
# library reads itself) is not the tests' business.
logging.getLogger("mail.log").setLevel(logging.CRITICAL)
warnings.filterwarnings("ignore", message="Session.login_data")

FOLDER = sys.argv[1]
MESSAGES = os.path.join(FOLDER, "messages")
USER, PASSWORD = "zolvo", "s3cret pass"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=FOLDER)


def make_ca(name):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-days", "2", "-subj", f"/CN={name}", "-keyout", f"{name}.key",
            "-out", f"{name}.pem")


def make_cert(name, ca, alt_names):
    with open(os.path.join(FOLDER, f"{name}.ext"), "w") as ext:
        ext.write(f"subjectAltName={alt_names}\nbasicConstraints=CA:FALSE\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-subj", f"/CN={name}", "-keyout", f"{name}.key", "-out", f"{name}.csr")
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.pem", "-CAkey", f"{ca}.key",
            "-CAcreateserial", "-days", "2", "-extfile", f"{name}.ext", "-out", f"{name}.pem")


def context(cert):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(FOLDER, f"{cert}.pem"), os.path.join(FOLDER, f"{cert}.key"))
    return ctx


def summary(server, envelope, session):
    raw = envelope.original_content or envelope.content
    msg = BytesParser(policy=policy.default).parsebytes(raw)
    parts = []
    for part in msg.iter_parts() if msg.is_multipart() else [msg]:
        entry = {
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "encoding": part.get("Content-Transfer-Encoding", ""),
            "filename": part.get_filename(),
        }
        payload = part.get_payload(decode=True) or b""
        entry["sha256"] = hashlib.sha256(payload).hexdigest()
        entry["size"] = len(payload)
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        parts.append(entry)
    lines = raw.split(b"\r\n")
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "tls": server.transport.get_extra_info("ssl_object") is not None,
        "auth": getattr(session, "mechanism", None),
        "content_type": msg.get_content_type(),
        "headers": {k.lower(): str(v) for k, v in msg.items()},
        "header_names": [k for k, _ in msg.items()],
        "date_utc": msg["date"].datetime.timestamp() if msg["date"] else None,
        "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
        "longest_line": max(lines, key=len).decode("latin-1"),
        "parts": parts,
        "connection": session.peer[1] if session.peer else None,
        "defects": [type(d).__name__ for d in msg.defects],
    }


class Handler:
    count = 0  # messages recorded by every server, so that their files do not collide

    def __init__(self, record=True, auth=True):
        self.record = record
        self.auth = auth

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if not self.auth:
            responses = [r for r in responses if not r[4:].upper().startswith("AUTH")]
        return responses

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith("nobody@"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        # One line per connection that ended with QUIT: its client port.
        if self.record and session.peer:
            with open(os.path.join(MESSAGES, "quits"), "a") as out:
                out.write(f"{session.peer[1]}\n")
        return "221 Bye"

    async def handle_DATA(self, server, session, envelope):
        if any(r.startswith("reject@") for r in envelope.rcpt_tos):
            return "554 5.7.1 Message refused by policy"
        if not self.record:
            return "250 OK"
        Handler.count += 1
        path = os.path.join(MESSAGES, f"{Handler.count}.json")
        with open(path + ".tmp", "w") as out:
            json.dump(summary(server, envelope, session), out)
        os.replace(path + ".tmp", path)
        return f"250 OK queued as {Handler.count}"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == USER.encode() and auth_data.password == PASSWORD.encode()
    if ok:
        session.mechanism = mechanism
    return AuthResult(success=ok, handled=False)


async def silent(reader, writer):
    await reader.read()  # never greets


async def busy(reader, writer):
    writer.write(b"421 4.3.2 Service not available, try later\r\n")
    await writer.drain()
    writer.close()


async def stall(reader, writer):
    """Takes the message up to DATA, then stops reading: the client's data backs up."""
    writer.write(b"220 stall ESMTP\r\n")
    while True:
        line = await reader.readline()
        if not line:
            return
        word = line[:4].upper()
        if word in (b"EHLO", b"HELO"):
            writer.write(b"250 stall\r\n")
        elif word == b"DATA":
            writer.write(b"354 go ahead\r\n")
            await writer.drain()
            await reader.read(1000)
            await asyncio.sleep(3600)
        else:
            writer.write(b"250 OK\r\n")
        await writer.drain()


async def main():
    os.makedirs(MESSAGES, exist_ok=True)
    make_ca("ca")
    make_ca("otherca")
    make_cert("server", "ca", "IP:127.0.0.1,DNS:localhost")
    make_cert("stranger", "otherca", "IP:127.0.0.1,DNS:localhost")
    make_cert("wronghost", "ca", "DNS:wrong.example")
    good = context("server")
    handler = Handler()
    sink = Handler(record=False)

    def smtp(h=handler, **kw):
        kw.setdefault("authenticator", authenticator)
        return lambda: SMTP(h, hostname="peer.test", **kw)

    kinds = {
        "plain": (smtp(), None),
        "starttls": (smtp(tls_context=good), None),
        "starttls_required": (smtp(tls_context=good, require_starttls=True), None),
        "implicit": (smtp(auth_require_tls=False), good),
        "stranger": (smtp(), context("stranger")),
        "wronghost": (smtp(), context("wronghost")),
        "nologin": (smtp(tls_context=good, auth_exclude_mechanism=["LOGIN"]), None),
        "noauth": (smtp(Handler(auth=False), tls_context=good), None),
        "sink": (smtp(sink), None),
    }
    ports = {}
    servers = []
    loop = asyncio.get_running_loop()
    for name, (factory, tls) in kinds.items():
        server = await loop.create_server(factory, "127.0.0.1", 0, ssl=tls)
        servers.append(server)
        ports[name] = server.sockets[0].getsockname()[1]
    for name, callback in (("silent", silent), ("busy", busy), ("stall", stall)):
        server = await asyncio.start_server(callback, "127.0.0.1", 0)
        servers.append(server)
        ports[name] = server.sockets[0].getsockname()[1]
    print("READY " + json.dumps({"ports": ports, "ca": os.path.join(FOLDER, "ca.pem"),
                                 "user": USER, "password": PASSWORD}), flush=True)
    await loop.run_in_executor(None, sys.stdin.read)


asyncio.run(main())
