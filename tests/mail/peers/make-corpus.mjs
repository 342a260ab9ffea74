// Writes messages with nodemailer's message composer into the corpus folder given as argument.
import MailComposer from 'nodemailer/lib/mail-composer/index.js';
import fs from 'node:fs';
import path from 'node:path';

const out = process.argv[2];
const build = (options) => new Promise((resolve, reject) =>
  new MailComposer(options).compile().build((error, message) => (error ? reject(error) : resolve(message))));

const messages = {
  'nodemailer-mixed': {
    from: '"Zoë Sender" <zoe@example.com>',
    to: 'Ana <ana@example.com>, bo@example.org',
    cc: '"Cé" <ce@example.net>',
    subject: 'Relatório ✓ with a rather long subject line that nodemailer folds into several encoded words',
    messageId: '<nm-1@example.com>',
    date: new Date('2026-03-03T08:05:07Z'),
    text: 'Olá,\r\nsegue.\r\n.\r\nfim\r\n',
    html: '<p>Olá,<br>segue.</p><p>fim</p>',
    attachments: [
      { filename: 'résumé 1.pdf', content: Buffer.alloc(5000, 7), contentType: 'application/pdf' },
      { filename: 'notes.txt', content: 'plain text attachment\n' },
      { filename: '日本語のファイル名.bin', content: Buffer.from([0, 1, 2, 3, 255]) },
    ],
  },
  'nodemailer-qp-latin1': {
    from: 'a@example.com',
    to: 'b@example.com',
    subject: 'Quoted-printable',
    date: new Date('2026-03-04T10:00:00Z'),
    text: 'Línea con acentos y una línea muy larga que quoted-printable tiene que partir en varias líneas suaves porque supera los setenta y seis caracteres.',
    textEncoding: 'quoted-printable',
  },
  'nodemailer-html-only': {
    from: 'news@example.com',
    to: 'b@example.com',
    subject: 'HTML',
    date: new Date('2026-03-05T10:00:00Z'),
    html: '<div>Hello&nbsp;there</div><ul><li>one</li><li>two</li></ul>',
  },
};
for (const [name, options] of Object.entries(messages))
  fs.writeFileSync(path.join(out, `${name}.eml`), await build(options));
