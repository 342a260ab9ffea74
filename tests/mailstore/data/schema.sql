CREATE TABLE accounts (id TEXT PRIMARY KEY, json TEXT NOT NULL);
CREATE TABLE folders (
    account TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL, role TEXT NOT NULL,
    uid_validity INTEGER NOT NULL DEFAULT 0, last_uid INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account, path));
CREATE TABLE messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL, folder TEXT NOT NULL, uid INTEGER NOT NULL,
    message_id TEXT NOT NULL, subject TEXT NOT NULL, from_name TEXT NOT NULL, from_address TEXT NOT NULL,
    date REAL NOT NULL, snippet TEXT NOT NULL, is_read INTEGER NOT NULL, is_flagged INTEGER NOT NULL,
    has_attachments INTEGER NOT NULL, recipients TEXT NOT NULL, text TEXT NOT NULL, html TEXT NOT NULL,
    attachments TEXT NOT NULL, in_reply_to TEXT NOT NULL, refs TEXT NOT NULL,
    UNIQUE (account, folder, uid));
CREATE TABLE sqlite_sequence(name,seq);
CREATE INDEX messages_by_date ON messages (account, folder, date DESC);
CREATE VIRTUAL TABLE message_search USING fts5(subject, sender, body, tokenize = 'unicode61 remove_diacritics 2')
/* message_search(subject,sender,body) */;
CREATE TABLE IF NOT EXISTS 'message_search_data'(id INTEGER PRIMARY KEY, block BLOB);
CREATE TABLE IF NOT EXISTS 'message_search_idx'(segid, term, pgno, PRIMARY KEY(segid, term)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS 'message_search_content'(id INTEGER PRIMARY KEY, c0, c1, c2);
CREATE TABLE IF NOT EXISTS 'message_search_docsize'(id INTEGER PRIMARY KEY, sz BLOB);
CREATE TABLE IF NOT EXISTS 'message_search_config'(k PRIMARY KEY, v) WITHOUT ROWID;
CREATE TABLE drafts (id TEXT PRIMARY KEY, account TEXT NOT NULL, json TEXT NOT NULL, updated REAL NOT NULL);
CREATE TABLE changes (id INTEGER PRIMARY KEY, account TEXT NOT NULL, json TEXT NOT NULL);
CREATE TABLE change_refusals (change INTEGER PRIMARY KEY, first INTEGER NOT NULL, passes INTEGER NOT NULL);
