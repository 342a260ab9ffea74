// The meeting tools through the official SDK client: the saved meetings of a fixture vault,
// and the live transcript and shared screen the application leaves in the support directory.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { allFlags, callJSON, callTool, connect, copyVault, readLog, supportFolder } from './harness.mjs';

let vault;
let support;
let session;
const stamps = {};

// Oldest first: each file is written again in this order, so creation and modification agree.
const meetingFiles = [
    'Resources/Meetings/2026-03-01 Weekly sync - Transcript.md',
    'Resources/Meetings/2026-03-01 Weekly sync - Summary.md',
    'Inbox/Kickoff.md',
    'Resources/Meetings/2026-03-05 Standup - Transcript.md',
];

function iso(date) {
    return new Date(Math.floor(date.getTime() / 1000) * 1000).toISOString().replace('.000Z', 'Z');
}

function clock(date) {
    const pad = (n) => String(n).padStart(2, '0');
    return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

before(async () => {
    vault = copyVault('meetings');
    const start = Date.now() - 10 * 24 * 3600 * 1000;
    meetingFiles.forEach((file, i) => {
        const full = path.join(vault, file);
        const text = fs.readFileSync(full);
        fs.rmSync(full);
        fs.writeFileSync(full, text);
        const when = new Date(start + i * 3600 * 1000);
        fs.utimesSync(full, when, when);
        stamps[file] = when;
    });
    support = supportFolder({ vaultPath: vault, ...allFlags, approval: 'always' });
    session = await connect(support);
});

after(async () => {
    await session.close();
    assert.equal(session.stderr(), '');
});

function writeLive(meeting) {
    fs.writeFileSync(path.join(support, 'live-meeting.json'), typeof meeting === 'string' ? meeting : JSON.stringify(meeting));
}

function clearLive() {
    fs.rmSync(path.join(support, 'live-meeting.json'), { force: true });
    fs.rmSync(path.join(support, 'meeting-screen.jpg'), { force: true });
}

const budget = new Date('2026-03-01T09:05:30Z');
const deck = new Date('2026-03-01T09:06:10Z');
const running = {
    title: 'Weekly sync',
    started: '2026-03-01T09:00:00Z',
    lines: [
        { id: '6F9619FF-8B86-D011-B42D-00C04FC964FF', speaker: 'me', text: "Let's start with the budget.", at: '2026-03-01T09:05:30Z' },
        { id: '7F9619FF-8B86-D011-B42D-00C04FC964FF', speaker: 'others', text: 'Numbers are in the deck.', at: '2026-03-01T09:06:10Z' },
    ],
    isSharingScreen: false,
};

test('list_meetings lists summaries and lone transcripts, newest first, within the limit', async () => {
    const entry = (file, title, tags) => ({ path: file, title, tags, modified: iso(stamps[file]) });
    const expected = [
        entry(meetingFiles[3], '2026-03-05 Standup - Transcript', ['meeting', 'meeting-transcript']),
        entry(meetingFiles[2], 'Kickoff', ['meeting', 'planning']),
        entry(meetingFiles[1], 'Weekly sync', ['meeting']),
    ];
    const logged = readLog(support).length;
    assert.deepEqual(await callJSON(session.client, 'list_meetings'), { total: 3, meetings: expected });
    assert.deepEqual(await callJSON(session.client, 'list_meetings', { limit: 2 }), { total: 3, meetings: expected.slice(0, 2) });
    assert.equal(readLog(support).length, logged);
});

test('without a meeting in progress both live tools refuse and log nothing', async () => {
    for (const live of [undefined, '{"title":', JSON.stringify({ ...running, isSharingScreen: undefined })]) {
        clearLive();
        if (live !== undefined)
            writeLive(live);
        fs.writeFileSync(path.join(support, 'meeting-screen.jpg'), 'old picture');
        const logged = readLog(support).length;
        const transcript = await callTool(session.client, 'get_live_transcript');
        assert.deepEqual([transcript.isError, transcript.text], [true, 'No meeting is being transcribed right now.']);
        const screen = await callTool(session.client, 'get_shared_screen');
        assert.deepEqual(screen.item, { type: 'text', text: "The user isn't sharing their screen with you." });
        assert.equal(screen.isError, true);
        assert.equal(readLog(support).length, logged);
    }
});

test('get_live_transcript gives the meeting in progress and logs a read', async () => {
    clearLive();
    writeLive({ ...running, lines: [], isSharingScreen: true });
    assert.deepEqual(await callJSON(session.client, 'get_live_transcript'),
        { title: 'Weekly sync', started: '2026-03-01T09:00:00Z', sharing_screen: true, transcript: '' });

    writeLive(running);
    const logged = readLog(support).length;
    assert.deepEqual(await callJSON(session.client, 'get_live_transcript'), {
        title: 'Weekly sync', started: '2026-03-01T09:00:00Z', sharing_screen: false,
        transcript: `[${clock(budget)}] Me: Let's start with the budget.\n[${clock(deck)}] Others: Numbers are in the deck.`,
    });
    const entries = readLog(support).slice(logged);
    assert.deepEqual(entries.map((e) => [e.kind, e.title, e.isUndone]), [['read', 'Weekly sync', false]]);
    assert.equal(entries[0].noteID, undefined);
    assert.equal(entries[0].resultCount, undefined);
});

test('get_shared_screen sends the picture as a JPEG image only while sharing', async () => {
    clearLive();
    const picture = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), crypto.randomBytes(70000), Buffer.from([0xff, 0xd9])]);
    fs.writeFileSync(path.join(support, 'meeting-screen.jpg'), picture);

    // Sharing off: an old picture is not sent.
    writeLive(running);
    let reply = await callTool(session.client, 'get_shared_screen');
    assert.deepEqual([reply.isError, reply.item], [true, { type: 'text', text: "The user isn't sharing their screen with you." }]);

    writeLive({ ...running, isSharingScreen: true });
    const logged = readLog(support).length;
    reply = await callTool(session.client, 'get_shared_screen');
    assert.equal(reply.isError, false);
    assert.equal(reply.item.type, 'image');
    assert.equal(reply.item.mimeType, 'image/jpeg');
    assert.match(reply.item.data, /^[A-Za-z0-9+/]+=*$/);
    assert.ok(Buffer.from(reply.item.data, 'base64').equals(picture));
    assert.deepEqual(readLog(support).slice(logged).map((e) => [e.kind, e.title]), [['read', 'Weekly sync']]);

    // Sharing on, no picture written yet.
    fs.rmSync(path.join(support, 'meeting-screen.jpg'));
    reply = await callTool(session.client, 'get_shared_screen');
    assert.deepEqual([reply.isError, reply.item], [true, { type: 'text', text: "The user isn't sharing their screen with you." }]);
});
