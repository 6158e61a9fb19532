"""The SMTP server behind sim::MailServer.

It talks to its owner over standard input and output, in fields: a line with a length, then that many bytes.
It reads the certificate with its key, the user name, the password, the address to listen on and the answer to
STARTTLS, and answers with its port. Without a certificate it offers no STARTTLS, and without a user name no login;
with an answer to STARTTLS it gives that answer in place of TLS. After that it answers each field
with the number of logins tried and all the mail that it has taken, and it ends when its input does.
"""

import asyncio
import email
import logging
import ssl
import sys
import tempfile

from aiosmtpd.smtp import SMTP, AuthResult


def read_field():
    length = sys.stdin.buffer.readline()
    return sys.stdin.buffer.read(int(length)) if length else None


def write_fields(*fields):
    for field in fields:
        data = field if isinstance(field, bytes) else str(field).encode()
        sys.stdout.buffer.write(b"%d\n%s" % (len(data), data))
    sys.stdout.buffer.flush()


def tls_context(pem):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    with tempfile.NamedTemporaryFile() as file:
        file.write(pem)
        file.flush()
        context.load_cert_chain(file.name)
    return context


class Mailbox:
    def __init__(self):
        self.mails = []

    async def handle_DATA(self, server, session, envelope):
        if any(recipient.startswith("refused@") for recipient in envelope.rcpt_tos):
            return "554 Not wanted here"
        message = email.message_from_bytes(envelope.content)
        text = next(part for part in message.walk() if part.get_content_type() == "text/plain")
        file = next(part for part in message.walk() if part.get_filename())
        # In the order of sim::Mail.
        self.mails.append([
            session.host_name, envelope.mail_from, ",".join(envelope.rcpt_tos),
            "".join(f"{name}: {value}\n" for name, value in message.items()), text.get_payload(decode=True),
            file.get_filename(), file.get_content_type(), file.get_payload(decode=True),
        ])
        return "250 OK"


class RefusingSMTP(SMTP):
    """Offers STARTTLS as its certificate allows, and answers it with the given refusal."""

    def __init__(self, *args, refusal, **kwargs):
        super().__init__(*args, **kwargs)
        self.refusal = refusal

    async def smtp_STARTTLS(self, arg):
        await self.push(self.refusal)


async def main():
    pem, user, password, address = read_field(), read_field(), read_field(), read_field().decode()
    refusal = read_field().decode()
    mailbox = Mailbox()
    logins = 0

    def authenticate(server, session, envelope, mechanism, login):
        nonlocal logins
        logins += 1
        return AuthResult(success=(login.login, login.password) == (user, password), handled=False)

    guard = {}
    if user:
        guard = dict(auth_required=True, auth_require_tls=bool(pem), authenticator=authenticate)
    if pem:
        guard.update(tls_context=tls_context(pem), require_starttls=True)

    loop = asyncio.get_running_loop()
    if refusal:
        guard.update(refusal=refusal)
    kind = RefusingSMTP if refusal else SMTP
    server = await loop.create_server(lambda: kind(mailbox, hostname="localhost", **guard), address, 0)
    write_fields(server.sockets[0].getsockname()[1])
    while await loop.run_in_executor(None, read_field) is not None:
        write_fields(logins, len(mailbox.mails), *(field for mail in mailbox.mails for field in mail))


logging.disable()  # Refused logins and broken handshakes are what tests come here for.
asyncio.run(main())
