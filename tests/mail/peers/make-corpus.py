#!/usr/bin/env python3
# Writes messages with Python's email package into the corpus folder named on the command line.
import sys
from email.message import EmailMessage
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.headerregistry import Address
from email import policy
import pathlib

out = pathlib.Path(sys.argv[1])


def save(name, message):
    (out / f"python-{name}.eml").write_bytes(message.as_bytes(policy=policy.SMTP))


m = EmailMessage()
m["From"] = Address("Zoë Ångström", "zoe@example.com")
m["To"] = [Address("Ana", "ana@example.com"), Address("Bö, Ltd", "bo@example.org")]
m["Cc"] = "cc@example.net"
m["Subject"] = "Olá — relatório de março, números e acentuação que não cabem numa linha só"
m["Message-ID"] = "<py-1@example.com>"
m["Date"] = "Tue, 03 Mar 2026 09:05:07 +0100"
m.set_content("Olá!\nSegue o relatório.\n\n-- \nZoë\n", cte="quoted-printable")
m.add_alternative("<html><body><p>Olá!</p><p>Segue o <b>relatório</b>.</p></body></html>", subtype="html")
m.add_attachment(bytes(range(256)) * 40, maintype="application", subtype="pdf", filename="relatório final.pdf")
m.add_attachment("a,b\n1,2\n".encode(), maintype="text", subtype="csv", filename="données.csv")
save("alternative-attachments", m)

m = MIMEMultipart("mixed")
m["From"] = "Jean <jean@example.fr>"
m["To"] = "you@example.com"
m["Subject"] = "Latin-1 et UTF-16"
m["Date"] = "Wed, 4 Mar 2026 10:00:00 +0000"
m.attach(MIMEText("Crème brûlée à la française.\n", "plain", "iso-8859-1"))
part = MIMEText("Texto em UTF-16: ação\n", "plain", "utf-16")
part.add_header("Content-Disposition", "attachment", filename="utf16.txt")
m.attach(part)
inner = MIMEMultipart("related")
inner.attach(MIMEText("<p>Inner &amp; nested</p>", "html", "utf-8"))
image = MIMEApplication(b"\x89PNG\r\n\x1a\n" + bytes(500), "png")
image.replace_header("Content-Type", "image/png")
inner.attach(image)
m.attach(inner)
save("latin1-utf16-nested", m)

m = EmailMessage()
m["From"] = "=?utf-8?q?Doe=2C_John?= <john@example.com>"
m["To"] = "\"Quoted, Name\" <q@example.com>, plain@example.com"
m["Subject"] = "日本語の件名とemoji 👍"
m["Date"] = "Thu, 5 Mar 2026 23:59:59 -0800"
m.set_content("Only HTML here? No, plain with base64.\n" * 3, cte="base64")
m.add_attachment(b"x" * 3000, maintype="application", subtype="octet-stream",
                 filename="very long attachment name with accents é and more words to force continuations.bin")
save("base64-long-name", m)

m = EmailMessage()
m["From"] = "news@example.com"
m["To"] = "you@example.com"
m["Subject"] = "HTML only"
m["Date"] = "Fri, 6 Mar 2026 08:00:00 +0000"
m.set_content("<html><head><style>p{}</style></head><body><div>Newsletter</div><table><tr><td>a</td><td>b</td></tr></table></body></html>",
              subtype="html")
save("html-only", m)
