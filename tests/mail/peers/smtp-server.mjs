// A real SMTP submission server for the client's tests, on 127.0.0.1 and a port of the
// system's choosing:  node smtp-server.mjs TLS-DIR starttls|tls METHOD[,METHOD...]
// The account's user name and password come on standard input (two lines). STARTTLS is
// required before AUTH in starttls mode. Prints "PORT n", then one JSON line per message
// received: the envelope, the login method, the raw bytes (base64) and what mailparser reads.
// A message to a recipient whose address starts with "held" is printed at once, but its
// acceptance waits until the server gets SIGUSR2: a slow server, for as long as a test needs.
import { SMTPServer } from 'smtp-server';
import { simpleParser } from 'mailparser';
import fs from 'node:fs';
import path from 'node:path';

const [tlsDir, mode, methods] = process.argv.slice(2);
const [user, password] = fs.readFileSync(0, 'utf8').split('\n');
const held = [];
process.on('SIGUSR2', () => held.splice(0).forEach((accept) => accept()));

const server = new SMTPServer({
  secure: mode === 'tls',
  key: fs.readFileSync(path.join(tlsDir, 'server.key')),
  cert: fs.readFileSync(path.join(tlsDir, 'server.pem')),
  authMethods: methods.split(','),
  allowInsecureAuth: false,
  logger: false,
  onAuth(auth, session, callback) {
    if (auth.username === user && auth.password === password)
      return callback(null, { user: auth.username });
    const error = new Error('Authentication credentials invalid');
    error.responseCode = 535;
    return callback(error);
  },
  onRcptTo(address, session, callback) {
    if (address.address.startsWith('refused'))
      return callback(Object.assign(new Error('Mailbox unavailable'), { responseCode: 550 }));
    return callback();
  },
  onData(stream, session, callback) {
    const chunks = [];
    stream.on('data', (chunk) => chunks.push(chunk));
    stream.on('end', async () => {
      const raw = Buffer.concat(chunks);
      const mail = await simpleParser(raw);
      const record = {
        secure: session.secure,
        method: session.transmissionType,
        user: session.user,
        from: session.envelope.mailFrom.address,
        to: session.envelope.rcptTo.map((r) => r.address),
        raw: raw.toString('base64'),
        parsed: {
          subject: mail.subject ?? '',
          text: mail.text ?? '',
          headers: [...mail.headers.keys()],
          to: mail.to?.value ?? [],
          cc: mail.cc?.value ?? [],
          attachments: mail.attachments.map((a) => ({
            filename: a.filename ?? '', contentType: a.contentType, content: a.content.toString('base64'),
          })),
        },
      };
      process.stdout.write(JSON.stringify(record) + '\n');
      if (session.envelope.rcptTo.some((r) => r.address.startsWith('held')))
        held.push(() => callback());
      else
        callback();
    });
  },
});
server.on('error', (error) => process.stderr.write(`smtp-server: ${error.message}\n`));
server.listen(0, '127.0.0.1', () => process.stdout.write(`PORT ${server.server.address().port}\n`));
process.stdin.on('end', () => {});
