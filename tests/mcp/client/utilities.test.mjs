// The vault utility, guide and sync tools through the official SDK client: proposals, sources,
// queries, tag renames, today's journal note and skills; the guides in the user's language;
// git sync against a local bare repository and a second clone of it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { allFlags, callTool, connect, copyVault, readLog, readProposals, supportFolder, tempFolder } from './harness.mjs';

function dayText(date) {
    const pad = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function git(cwd, ...args) {
    return execFileSync('git', ['-c', 'user.name=Other', '-c', 'user.email=other@example.invalid', ...args],
        { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

// A fresh copy of the fixture vault (or `vault` as given), a support directory and a client.
async function withVault(run, { level = 'trusted', env = {}, prepare = () => {}, place } = {}) {
    const support = supportFolder();
    let vault = copyVault('infovault');
    if (place) {
        const target = place(support);
        fs.mkdirSync(path.dirname(target), { recursive: true });
        fs.cpSync(vault, target, { recursive: true });
        vault = target;
    }
    prepare(vault);
    fs.writeFileSync(path.join(support, 'ai-access.json'), JSON.stringify({ vaultPath: vault, ...allFlags, approval: level }));
    const session = await connect(support, env);
    const world = {
        vault, support, client: session.client,
        read: (file) => fs.readFileSync(path.join(vault, file), 'utf8'),
        exists: (file) => fs.existsSync(path.join(vault, file)),
        log: () => readLog(support),
        call: (name, args) => callTool(session.client, name, args),
        async ok(name, args = {}) {
            const reply = await callTool(session.client, name, args);
            assert.equal(reply.isError, false, `${name}: ${reply.text}`);
            return JSON.parse(reply.text);
        },
        async fails(name, args, message) {
            const reply = await callTool(session.client, name, args);
            assert.deepEqual([reply.isError, reply.text], [true, message], `${name} ${JSON.stringify(args)}`);
        },
    };
    try {
        await run(world);
    } finally {
        await session.close();
    }
    assert.equal(session.stderr(), '');
}

const kindTitle = (e) => [e.kind, e.title];

test('list_proposals lists what waits, oldest first, without arguments or texts', async () => {
    await withVault(async ({ ok }) => {
        assert.deepEqual(await ok('list_proposals'), { waiting: [] });
        await ok('add_source', { title: 'Talk', text: 'Notes of the talk.' });
        await ok('rename_tag', { tag: 'idea', to: 'ideas' });
        const { waiting } = await ok('list_proposals');
        assert.deepEqual(waiting.map((p) => [p.tool, p.title]), [['add_source', 'Talk'], ['rename_tag', '']]);
        for (const proposal of waiting) {
            assert.match(proposal.id, /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/);
            assert.match(proposal.date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
            assert.deepEqual(Object.keys(proposal).sort(), ['date', 'id', 'title', 'tool']);
        }
    }, { level: 'always' });
});

test('list_proposals reads a broken queue as empty', async () => {
    await withVault(async ({ ok, support }) => {
        fs.writeFileSync(path.join(support, 'proposals.json'), '[{"id": ');
        assert.deepEqual(await ok('list_proposals'), { waiting: [] });
    });
});

test('add_source files into the Sources folder, numbering a repeated title', async () => {
    await withVault(async ({ ok, fails, read, log }) => {
        assert.deepEqual(await ok('add_source', { title: 'Talk', text: 'First.' }), { path: 'Sources/Talk.md' });
        assert.deepEqual(await ok('add_source', { title: 'Talk', text: 'Second.' }), { path: 'Sources/Talk 2.md' });
        assert.equal(read('Sources/Talk 2.md'), 'Second.');
        assert.deepEqual(log().map((e) => [e.kind, e.title, e.noteID, e.toFolder]), [
            ['createNote', 'Talk', 'Sources/Talk.md', 'Sources'], ['createNote', 'Talk', 'Sources/Talk 2.md', 'Sources'],
        ]);
        await fails('add_source', { text: 'x' }, 'A title is required.');
        await fails('add_source', { title: 'Talk', text: '' }, 'The source text is required.');
        assert.equal(log().length, 2);
    });
});

test('add_source creates the recorded sources folder, and refuses a vault without one', async () => {
    const organise = (places) => (vault) => fs.writeFileSync(path.join(vault, '.zelk/organization.json'),
        JSON.stringify({ method: 'zelk', places }));
    await withVault(async ({ ok, exists }) => {
        assert.deepEqual(await ok('add_source', { title: 'Clip', text: 'x' }), { path: 'Reading/Clip.md' });
        assert.ok(exists('Reading/Clip.md'));
    }, { prepare: organise([{ folder: 'Inbox', role: 'Inbox' }, { folder: 'Reading', role: 'Sources' }]) });
    await withVault(async ({ fails, log, vault }) => {
        const before = fs.readdirSync(vault).sort();
        await fails('add_source', { title: 'Clip', text: 'x' },
            'This vault has no folder for sources. Use get_organization to see its folders.');
        assert.deepEqual(fs.readdirSync(vault).sort(), before);
        assert.deepEqual(log(), []);
    }, { prepare: organise([{ folder: 'Inbox', role: 'Inbox' }]) });
});

test('run_query answers the notes of a query, newest change first', async () => {
    await withVault(async ({ ok, fails, vault, log }) => {
        const now = Date.now();
        ['Inbox/Idea.md', 'Projects/Launch/Plan.md', 'Projects/Headings/Sub/Notes.md'].forEach((file, i) => {
            const when = new Date(now - (i + 1) * 3600 * 1000);
            fs.utimesSync(path.join(vault, file), when, when);
        });
        const { notes } = await ok('run_query', { query: 'tag: idea' });
        assert.deepEqual(notes.map((n) => n.path), ['Inbox/Idea.md', 'Projects/Launch/Plan.md', 'Projects/Headings/Sub/Notes.md']);
        assert.deepEqual(notes[0], { path: 'Inbox/Idea.md', title: 'Idea', tags: ['idea'],
            modified: new Date(Math.floor((now - 3600 * 1000) / 1000) * 1000).toISOString().replace('.000Z', 'Z') });
        assert.deepEqual((await ok('run_query', { query: 'tag: idea\nsort: title\nlimit: 1' })).notes.map((n) => n.title), ['Idea']);
        assert.deepEqual(await ok('run_query', { query: 'tag: nothing-has-this' }), { notes: [] });
        await fails('run_query', {}, 'A query is required.');
        assert.deepEqual(log(), []);
    });
});

test('rename_tag renames the tag in every note and logs the rename, also when nothing changed', async () => {
    await withVault(async ({ ok, fails, read, log }) => {
        assert.deepEqual(await ok('rename_tag', { tag: 'idea', to: 'ideas' }), { notes_changed: 3 });
        assert.equal(read('Inbox/Idea.md'), '---\ntags: [ideas]\n---\nA thought about [[Bread]] and [[Missing page]].\n');
        assert.equal(read('Projects/Launch/Plan.md'), '- [ ] Write the announcement #ideas\nThe plan links [[Bread]].\n');
        assert.deepEqual(await ok('rename_tag', { tag: '#ideas', to: 'thoughts' }), { notes_changed: 0 });
        assert.deepEqual(log().map((e) => [e.kind, e.title, e.noteID, e.before]), [
            ['edit', '#idea \u2192 #ideas', undefined, undefined], ['edit', '##ideas \u2192 #thoughts', undefined, undefined],
        ]);
        await fails('rename_tag', { tag: 'ideas' }, 'The new tag name is required.');
        await fails('rename_tag', { to: 'x' }, 'The tag to rename is required.');
    });
});

test('open_daily_note creates today\'s note from the daily template once; a second call is no creation', async () => {
    await withVault(async ({ ok, read, log }) => {
        const today = dayText(new Date());
        // No folder plays the resources role, so the organisation's place for it is used.
        const path_ = `Library/Journal/${today}.md`;
        assert.deepEqual(await ok('open_daily_note'), { path: path_ });
        assert.equal(read(path_), `## ${today}\n\nPlans for ${today}:`);
        assert.deepEqual(await ok('open_daily_note'), { path: path_ });
        assert.equal(read(path_), `## ${today}\n\nPlans for ${today}:`);
        // Only the first entry may be undone: undoing a creation trashes the note.
        assert.deepEqual(log().map((e) => [e.kind, e.title, e.noteID, e.toFolder]), [
            ['createNote', path_, path_, 'Library/Journal'], ['read', path_, path_, undefined],
        ]);
    });
});

test('open_daily_note names the journal folder in the system language and needs no template', async () => {
    await withVault(async ({ ok, read }) => {
        const { path: note } = await ok('open_daily_note');
        assert.equal(note, `Inbox/Diario/${dayText(new Date())}.md`);
        assert.equal(read(note), '');
    }, {
        env: { LANGUAGE: 'es_ES' },
        prepare: (vault) => {
            fs.rmSync(path.join(vault, '.zelk/templates'), { recursive: true });
            fs.writeFileSync(path.join(vault, '.zelk/organization.json'),
                JSON.stringify({ method: 'zelk', places: [{ folder: 'Inbox', role: 'Inbox' }] }));
        },
    });
});

test('read_skill finds a skill by id or by title in any case', async () => {
    await withVault(async ({ ok, fails, log }) => {
        const outline = { id: 'outline', title: 'Write an outline', instructions: 'List the headings first, then one line under each.' };
        assert.deepEqual(await ok('read_skill', { skill: 'outline' }), outline);
        assert.deepEqual(await ok('read_skill', { skill: 'WRITE AN OUTLINE' }), outline);
        await fails('read_skill', { skill: 'Outline' }, 'No skill has that name. Use list_skills to see the options.');
        await fails('read_skill', {}, 'A skill id or title is required.');
        assert.deepEqual(log(), []);
    });
});

const guideIDs = (value) => value.guides.map((g) => g.id);

test('list_guides and read_guide speak the asked language, else the system one, else English', async () => {
    await withVault(async ({ ok, fails }) => {
        const english = await ok('list_guides', { language: 'en' });
        // The vault is organised by the zelk method, so the PARA guide is not offered...
        assert.deepEqual(guideIDs(english), ['zelk-method', 'capture', 'weekly-review', 'layered-summary']);
        for (const guide of english.guides) {
            assert.deepEqual(Object.keys(guide).sort(), ['id', 'minutes', 'summary', 'title']);
            assert.ok(Number.isInteger(guide.minutes) && guide.minutes >= 1);
        }
        const spanish = await ok('list_guides', { language: 'es' });
        const portugueseBySystem = await ok('list_guides');
        assert.deepEqual(await ok('list_guides', { language: 'de' }), english);
        assert.deepEqual(await ok('list_guides', { language: 'PT' }), portugueseBySystem);
        assert.deepEqual(guideIDs(spanish), guideIDs(english));
        assert.notEqual(spanish.guides[0].title, english.guides[0].title);
        assert.notEqual(portugueseBySystem.guides[0].title, english.guides[0].title);
        assert.notEqual(portugueseBySystem.guides[0].title, spanish.guides[0].title);

        // ... but can still be read by its id.
        const para = await ok('read_guide', { guide: 'para', language: 'es' });
        assert.equal(para.practice.kind, 'sorting');
        assert.ok(para.practice.items.every((item) => ['Inbox', 'Projects', 'Areas', 'Resources', 'Sources', 'Archive', 'Other']
            .includes(item.answer) && typeof item.text === 'string' && typeof item.why === 'string'));
        assert.equal('summary' in para, false);
        const capture = await ok('read_guide', { guide: 'capture' });
        assert.equal(capture.practice.kind, 'catching');
        assert.ok(capture.practice.items.length > 0 && capture.practice.items.every((item) => typeof item === 'string'));
        assert.equal(capture.minutes, Math.max(1, Math.ceil(capture.text.split(/\s+/).filter(Boolean).length / 200)));
        const review = await ok('read_guide', { guide: 'weekly-review', language: 'en' });
        assert.equal(review.practice.kind, 'checklist');
        assert.ok(review.practice.items.every((item) => Number.isInteger(item.minutes) && typeof item.title === 'string'));
        const layers = await ok('read_guide', { guide: 'layered-summary', language: 'en' });
        assert.equal(layers.practice.kind, 'layers');
        assert.equal(typeof layers.practice.summary, 'string');
        assert.ok(layers.practice.items.some((item) => item.key === true));

        await fails('read_guide', { guide: 7 }, "That guide doesn't exist. Use list_guides to see the options.");
        await fails('read_guide', { guide: 'nothing' }, "That guide doesn't exist. Use list_guides to see the options.");
    }, { env: { LANGUAGE: 'pt_BR' } });
});

// A bare repository and a vault connected to it with one commit already pushed.
function connectedVault(vault) {
    const remote = path.join(tempFolder('zelk-remote-'), 'notes.git');
    execFileSync('git', ['init', '--bare', '-b', 'main', remote]);
    git(vault, 'init', '-b', 'main');
    git(vault, 'remote', 'add', 'origin', remote);
    return remote;
}

test('sync_status of a vault without git, inside and outside the iCloud folder', async () => {
    await withVault(async ({ ok }) => {
        assert.deepEqual(await ok('sync_status'), { connected: false, icloud: false });
    });
    await withVault(async ({ ok, vault }) => {
        assert.deepEqual(await ok('sync_status'), { connected: false, icloud: true });
        git(vault, 'init', '-b', 'main');
        assert.equal((await ok('sync_status')).icloud, true);
    }, { place: (home) => path.join(home, 'Library/Mobile Documents/com~apple~CloudDocs/Notes') });
});

test('sync_now refuses a vault that is not connected, logging nothing', async () => {
    await withVault(async ({ fails, log }) => {
        await fails('sync_now', {}, "This vault isn't connected to a repository. That's set up in Zelk.");
        assert.deepEqual(log(), []);
    });
});

test('sync_status of a fresh repository has no remote and no history', async () => {
    await withVault(async ({ ok, vault }) => {
        git(vault, 'init', '-b', 'main');
        const status = await ok('sync_status');
        assert.deepEqual({ ...status, pending_changes: 0 }, { connected: true, icloud: false, remote: '', pending_changes: 0, history: [] });
        assert.ok(status.pending_changes > 0);
    });
});

test('sync_now commits the changes, pushes them to the remote and logs a sync', async () => {
    await withVault(async ({ ok, vault, log }) => {
        const remote = connectedVault(vault);
        assert.ok((await ok('sync_status')).pending_changes > 0);
        assert.deepEqual(await ok('sync_now'), { synced: true });
        // One staged file a note (git's status shows a new folder as one line).
        const pending = git(vault, '--git-dir', remote, 'ls-tree', '-r', '--name-only', 'main').split('\n').length;
        assert.equal(git(vault, '--git-dir', remote, 'log', '--format=%s', 'main'), `Update ${pending} notes`);

        fs.writeFileSync(path.join(vault, 'Inbox/Idea.md'), 'Changed.\n');
        assert.deepEqual(await ok('sync_now'), { synced: true });
        fs.writeFileSync(path.join(vault, 'Inbox/Idea.md'), 'Changed again.\n');
        fs.writeFileSync(path.join(vault, 'Inbox/New.md'), 'New.\n');
        assert.equal((await ok('sync_status')).pending_changes, 2);
        assert.deepEqual(await ok('sync_now'), { synced: true });
        // Nothing to commit: it still pushes and answers.
        assert.deepEqual(await ok('sync_now'), { synced: true });
        assert.deepEqual(git(vault, '--git-dir', remote, 'log', '--format=%s', 'main').split('\n'),
            ['Update 2 notes', 'Update 1 note', `Update ${pending} notes`]);

        const status = await ok('sync_status');
        assert.equal(status.remote, remote);
        assert.equal(status.pending_changes, 0);
        assert.deepEqual(status.history.map((c) => c.subject), ['Update 2 notes', 'Update 1 note', `Update ${pending} notes`]);
        assert.ok(status.history.every((c) => /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/.test(c.date)));
        assert.deepEqual(log().map(kindTitle), Array(4).fill(['sync', path.basename(vault)]));
    }, { level: 'always' });
});

test('sync_now at the always level runs at once and proposes nothing', async () => {
    await withVault(async ({ ok, vault, support }) => {
        connectedVault(vault);
        assert.deepEqual(await ok('sync_now'), { synced: true });
        assert.deepEqual(readProposals(support), []);
    }, { level: 'always' });
});

test('sync_now reports a conflict with a second clone and leaves no merge half done', async () => {
    await withVault(async ({ ok, fails, vault, log, read }) => {
        const remote = connectedVault(vault);
        await ok('sync_now');
        const other = path.join(tempFolder('zelk-clone-'), 'other');
        execFileSync('git', ['clone', '-q', remote, other]);
        fs.writeFileSync(path.join(other, 'Inbox/Idea.md'), 'Written on the laptop.\n');
        git(other, 'commit', '-qam', 'Laptop');
        git(other, 'push', '-q', 'origin', 'main');

        fs.writeFileSync(path.join(vault, 'Inbox/Idea.md'), 'Written here.\n');
        await fails('sync_now', {}, 'The same notes changed in two places. Nothing was lost, but this needs fixing in Git.');
        assert.equal(read('Inbox/Idea.md'), 'Written here.\n');
        assert.equal(git(vault, 'status', '--porcelain'), '');
        assert.equal(log().length, 1);
    });
});

test('sync_status and sync_now never show the credentials of a remote address', async () => {
    await withVault(async ({ ok, call, vault, log }) => {
        git(vault, 'init', '-b', 'main');
        git(vault, 'remote', 'add', 'origin', 'https://alice:s3cret-token@127.0.0.1:9/notes.git');
        assert.equal((await ok('sync_status')).remote, 'https://127.0.0.1:9/notes.git');
        const reply = await call('sync_now');
        assert.equal(reply.isError, true);
        assert.ok(reply.text.length > 0);
        assert.doesNotMatch(reply.text, /s3cret-token|alice/);
        assert.deepEqual(log(), []);
        // The local commit stays.
        assert.match(git(vault, 'log', '--format=%s'), /^Update \d+ notes$/);
    });
});
