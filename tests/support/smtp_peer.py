#!/usr/bin/python3
"""An SMTP server for the tests, on loopback: keeps every message it takes.

Usage: smtp_peer.py MODE CERT KEY FOLDER [DELAY [FAULT]]
MODE: "starttls" (STARTTLS required before anything else), "implicit" (TLS
from the first byte), "plain" (no TLS offered). Log-in: user "teacher",
password "s3cret", only over TLS. Each message is written to FOLDER as
NNN.eml after two lines naming the envelope's sender and recipients, and
each connection taken adds its number as a line to FOLDER/connections.log. DELAY
seconds are waited before a message is taken. FAULT "refuse:N", "reject:N",
"drop:N", "lose:N", "hold:N" or "stall:N" plays at the N-th message the
server is given (counted from 1 at each MAIL FROM): refuse answers its data
with 554, reject answers its recipient with 550, drop closes the connection
at its recipient, before anything of it is sent, lose keeps the message and
closes the connection without answering, hold keeps the message and answers
only after DELAY seconds, stall reads nothing of its data for DELAY seconds
after the go-ahead (a message larger than the connection's buffers is caught
half sent). "mute:N" greets the N-th connection only after DELAY seconds.
With hold, stall and mute, DELAY applies to that message alone. "N-M" in
place of N plays it at each of the N-th to the M-th message. Prints "READY <port>" once
it listens; ends when its standard input closes.
"""
import asyncio
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

mode, cert, key, folder = sys.argv[1:5]
delay = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
fault_kind, _, fault_at = (sys.argv[6] if len(sys.argv) > 6 else "").partition(":")
fault_first, _, fault_last = fault_at.partition("-")
fault_first = int(fault_first) if fault_first else 0
fault_last = int(fault_last) if fault_last else fault_first
messages = 0


def faulted(envelope, kind):
    return fault_kind == kind and fault_first <= getattr(envelope, "number", 0) <= fault_last


class Keeper:
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        global messages
        messages += 1
        envelope.number = messages
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if faulted(envelope, "reject"):
            return "550 5.1.1 Mailbox unavailable"
        if faulted(envelope, "drop"):
            server.transport.abort()
            return "421 closing"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if delay and fault_kind not in ("hold", "stall", "mute"):
            time.sleep(delay)
        if faulted(envelope, "refuse"):
            return "554 5.7.1 Message refused by the school's mail policy"
        count = len([n for n in os.listdir(folder) if n.endswith(".eml")])
        path = os.path.join(folder, "%03d.eml" % count)
        with open(path + ".part", "wb") as out:
            out.write(b"X-Envelope-From: " + envelope.mail_from.encode() + b"\r\n")
            out.write(b"X-Envelope-To: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
            out.write(envelope.original_content)
        os.rename(path + ".part", path)
        if faulted(envelope, "hold"):
            await asyncio.sleep(delay)
        if faulted(envelope, "lose"):
            server.transport.abort()
        return "250 OK"


connections = 0


class Peer(SMTP):
    def __init__(self, *args, **kwargs):
        global connections
        super().__init__(*args, **kwargs)
        connections += 1
        self.connection = connections
        self.greeted = False
        with open(os.path.join(folder, "connections.log"), "a") as log:
            log.write("%d\n" % connections)

    async def push(self, status):
        if not self.greeted:
            self.greeted = True
            if fault_kind == "mute" and fault_first <= self.connection <= fault_last:
                await asyncio.sleep(delay)
        await super().push(status)
        text = status.decode("ascii", "replace") if isinstance(status, bytes) else status
        if text.startswith("354") and faulted(self.envelope, "stall"):
            await asyncio.sleep(delay)


class PeerController(Controller):
    def factory(self):
        return Peer(self.handler, **self.SMTP_kwargs)


def authenticate(server, session, envelope, mechanism, data):
    if isinstance(data, LoginPassword) and data.login == b"teacher" and data.password == b"s3cret":
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
options = dict(hostname="127.0.0.1", authenticator=authenticate, auth_require_tls=True)
if mode == "starttls":
    options.update(tls_context=context, require_starttls=True)
elif mode == "implicit":
    options.update(ssl_context=context)
# The free port may be taken by another process before the server binds
# it: another port is tried then. A loaded machine may take a while to
# start the server's thread, hence the long readiness time-out.
for attempt in range(20):
    controller = PeerController(Keeper(), port=free_port(), ready_timeout=60, **options)
    try:
        controller.start()
        break
    except OSError:
        controller.stop(no_assert=True)
        if attempt == 19:
            raise
# The controller's own connection, made to see that the server answers,
# is none of the client's: the client's first connection is the 1st.
connections = 0
if os.path.exists(os.path.join(folder, "connections.log")):
    os.remove(os.path.join(folder, "connections.log"))
print("READY %d" % controller.port, flush=True)
sys.stdin.read()
controller.stop()
