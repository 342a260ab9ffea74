// What mailparser reads from each message file named on the command line, as one JSON array.
import { simpleParser } from 'mailparser';
import fs from 'node:fs';

const out = [];
for (const file of process.argv.slice(2)) {
  const mail = await simpleParser(fs.readFileSync(file));
  const addresses = (field) => (mail[field] ? [].concat(mail[field]).flatMap((group) => group.value) : [])
    .map((a) => ({ name: a.name ?? '', address: a.address ?? '' }));
  out.push({
    file,
    subject: mail.subject ?? '',
    from: addresses('from'),
    to: addresses('to'),
    cc: addresses('cc'),
    messageId: mail.messageId ?? '',
    text: mail.text ?? '',
    html: mail.html || '',
    attachments: mail.attachments.map((a) => ({ filename: a.filename ?? '', size: a.size, contentType: a.contentType })),
  });
}
process.stdout.write(JSON.stringify(out));
