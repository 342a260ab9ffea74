// The overview, map and context tools through the official SDK client, over a fixture vault
// whose notes have modification times pinned relative to now, so quiet days are exact.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { allFlags, callTool, connect, copyVault, readLog, readProposals, supportFolder } from './harness.mjs';

const day = 24 * 3600 * 1000;
// Days before now of each note's last change (plus an hour, so whole days are unambiguous).
const quiet = {
    'Inbox/Idea.md': 0, 'Inbox/Review.md': 0, 'Projects/Launch/Context.md': 3, 'Projects/Launch/Plan.md': 2,
    'Projects/Finished/Tasks.md': 40, 'Projects/Quiet/Todo.md': 20, 'Projects/Headings/Context.md': 16,
    'Projects/Headings/Sub/Context.md': 16, 'Projects/Headings/Sub/Notes.md': 15, 'Projects/Own/Context.md': 5,
    'Areas/Health/Run.md': 35, 'Areas/Home/Chores.md': 1, 'Resources/Recipes/Bread.md': 200,
    'Sources/Article.md': 10, 'Archive/Past/Old.md': 400,
};

function dayText(date) {
    const pad = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function iso(ms) {
    return new Date(Math.floor(ms / 1000) * 1000).toISOString().replace('.000Z', 'Z');
}

async function withVault(run, { level = 'always', prepare = () => {} } = {}) {
    const vault = copyVault('infovault');
    const now = Date.now();
    const stamps = {};
    for (const [file, days] of Object.entries(quiet)) {
        const when = new Date(now - days * day - 3600 * 1000);
        fs.utimesSync(path.join(vault, file), when, when);
        stamps[file] = when.getTime();
    }
    prepare(vault);
    const support = supportFolder({ vaultPath: vault, ...allFlags, approval: level });
    const session = await connect(support);
    const world = {
        vault, support, stamps, client: session.client,
        read: (file) => fs.readFileSync(path.join(vault, file), 'utf8'),
        log: () => readLog(support),
        call: (name, args) => callTool(session.client, name, args),
        async ok(name, args = {}) {
            const reply = await callTool(session.client, name, args);
            assert.equal(reply.isError, false, `${name}: ${reply.text}`);
            return { value: JSON.parse(reply.text), text: reply.text };
        },
    };
    try {
        await run(world);
    } finally {
        await session.close();
    }
    assert.equal(session.stderr(), '');
}

test('get_overview sums up the vault: stalled projects, quiet areas, review days, 15 days of saved notes', async () => {
    await withVault(async ({ vault, stamps, ok, log }) => {
        const { value, text } = await ok('get_overview');
        // The largest 64-bit integer travels exactly, not rounded to a double.
        assert.match(text, /"days_quiet" : 9223372036854775807,\n/);
        assert.equal(value.notes, 15);
        // The two Inbox notes and Resources/Recipes/Bread.md, whose folder plays no role.
        assert.equal(value.inbox_to_sort, 3);
        assert.deepEqual(value.stalled_projects.map((p) => [p.path, p.status, p.open_tasks, p.done_tasks]), [
            ['Projects/Headings', 'Stalled', 0, 0],
            ['Projects/Quiet', 'Stalled', 1, 0],
            ['Projects/Empty', 'Stalled', 0, 0],
        ]);
        const [headings, quietProject, empty] = value.stalled_projects;
        assert.deepEqual(headings, {
            path: 'Projects/Headings', name: 'Headings', notes: 3, status: 'Stalled', days_quiet: 15,
            open_tasks: 0, done_tasks: 0, last_activity: iso(stamps['Projects/Headings/Sub/Notes.md']),
        });
        assert.equal(quietProject.days_quiet, 20);
        assert.equal('last_activity' in empty, false);
        assert.deepEqual(value.untouched_areas.map((a) => [a.path, a.days_quiet]), [['Areas/Health', 35]]);

        // Notes are counted on the day they were created (the file's birth time).
        const created = Object.keys(quiet).map((file) => dayText(fs.statSync(path.join(vault, file)).birthtime));
        assert.equal(value.saved_per_day.length, 15);
        const today = new Date();
        value.saved_per_day.forEach((entry, i) => {
            const expected = dayText(new Date(today.getFullYear(), today.getMonth(), today.getDate() - 14 + i, 12));
            assert.equal(entry.date, expected);
            assert.equal(entry.notes, created.filter((d) => d === expected).length, expected);
        });
        assert.equal(value.last_review, dayText(fs.statSync(path.join(vault, 'Inbox/Review.md')).birthtime));
        const sunday = new Date(today.getFullYear(), today.getMonth(), today.getDate() + (7 - today.getDay()) % 7, 12);
        assert.equal(value.next_review, dayText(sunday));
        assert.deepEqual(log(), []);
    });
});

test('list_collections takes exactly project, area or topic', async () => {
    await withVault(async ({ ok, call }) => {
        const projects = (await ok('list_collections', { kind: 'project' })).value;
        assert.deepEqual(projects.map((p) => [p.name, p.status]), [
            ['Empty', 'Stalled'], ['Finished', 'Done'], ['Headings', 'Stalled'], ['Launch', 'Active'],
            ['Own', 'Active'], ['Quiet', 'Stalled'],
        ]);
        assert.deepEqual(projects.find((p) => p.name === 'Finished'),
            { ...projects.find((p) => p.name === 'Finished'), open_tasks: 0, done_tasks: 2, days_quiet: 40 });
        assert.deepEqual((await ok('list_collections', { kind: 'area' })).value.map((a) => a.path),
            ['Areas/Health', 'Areas/Home']);
        // No folder plays the resources role.
        assert.deepEqual((await ok('list_collections', { kind: 'topic' })).value, []);
        for (const kind of ['projects', 'Project', '', 3])
            assert.deepEqual(await call('list_collections', { kind }).then((r) => [r.isError, r.text]),
                [true, 'The kind must be project, area or topic.'], String(kind));
    });
});

test('get_organization reports the places as recorded and the approval level', async () => {
    await withVault(async ({ ok }) => {
        const { value } = await ok('get_organization');
        assert.equal(value.method, 'zelk');
        assert.equal(value.approval, 'important');
        assert.deepEqual(value.places.map((p) => `${p.role}:${p.folder}`), [
            'Inbox:Inbox', 'Projects:projects', 'Areas:Areas', 'Resources:Library', 'Sources:Sources',
            'Archive:Archive', 'Projects:Someday',
        ]);
    }, { level: 'important' });
});

test('get_context_map finds places by name ignoring case, else by role, and summarises context notes', async () => {
    await withVault(async ({ ok }) => {
        const { value } = await ok('get_context_map');
        assert.equal(value.method, 'zelk');
        const byFolder = (folder) => value.places.filter((p) => p.folder === folder);
        // "projects" names the Projects folder; "Someday" is missing and falls back to it;
        // "Library" is missing and no folder plays its role.
        assert.deepEqual(value.places.map((p) => `${p.role}:${p.folder}`), [
            'Inbox:Inbox', 'Projects:Projects', 'Areas:Areas', 'Sources:Sources', 'Archive:Archive',
            'Projects:Projects',
        ]);
        const projects = byFolder('Projects')[0];
        assert.equal(projects.notes, 8);
        const launch = projects.collections.find((c) => c.name === 'Launch');
        assert.deepEqual(launch, { path: 'Projects/Launch', name: 'Launch', notes: 2, has_context: true,
            summary: 'Ship the beta to ten users.' });
        const headings = projects.collections.find((c) => c.name === 'Headings');
        assert.deepEqual(headings, { path: 'Projects/Headings', name: 'Headings', notes: 3, has_context: true });
        // A user's own note named Context is no context note.
        assert.equal(projects.collections.find((c) => c.name === 'Own').has_context, false);
        assert.equal('collections' in byFolder('Archive')[0], false);
        assert.deepEqual(byFolder('Sources')[0].collections, []);
    });
});

test('get_connections joins collections whose notes link to each other', async () => {
    await withVault(async ({ ok }) => {
        const { value } = await ok('get_connections');
        assert.ok(value.nodes.some((n) => n.id === 'Projects/Launch' && n.name === 'Launch' && n.notes === 2));
        // Both carry the tag idea; the recipes folder plays no role, so its link does not count.
        assert.deepEqual(value.edges.filter((e) => e.from === 'Projects/Launch' || e.to === 'Projects/Launch'),
            [{ from: 'Projects/Headings', to: 'Projects/Launch', weight: 1 }]);
        for (const node of value.nodes)
            assert.deepEqual(Object.keys(node).sort(), ['id', 'name', 'notes']);
    });
});

test('get_project_context lists the notes but no Context note at any depth, and logs a read', async () => {
    await withVault(async ({ ok, call, log }) => {
        const { value } = await ok('get_project_context', { project: 'headings' });
        assert.deepEqual(value, {
            path: 'Projects/Headings', name: 'Headings', context: '## Goal\n\n## Decisions\n',
            notes: [{ path: 'Projects/Headings/Sub/Notes.md', title: 'Notes' }],
        });
        assert.equal('context' in (await ok('get_project_context', { project: 'Projects/Quiet' })).value, false);
        assert.deepEqual(log().map((e) => [e.kind, e.title]), [['read', 'Headings'], ['read', 'Quiet']]);
        assert.deepEqual([(await call('get_project_context', { project: 'Projects/Headings/Sub' })).text,
            (await call('get_project_context', {})).text],
            ['No project has that name. Use get_context_map to see the options.', 'A project path or name is required.']);
        assert.equal(log().length, 2);
    });
});

test('update_project_context creates, then replaces the Context note, logging what undo needs', async () => {
    await withVault(async ({ ok, call, read, log }) => {
        assert.deepEqual((await ok('update_project_context', { project: 'Quiet', text: '# Quiet\n\nWaiting on the printer.' })).value,
            { path: 'Projects/Quiet/Context.md' });
        assert.equal(read('Projects/Quiet/Context.md'), '---\nzelk: true\n---\n# Quiet\n\nWaiting on the printer.');
        const first = log()[0];
        assert.deepEqual([first.kind, first.title, first.noteID, first.toFolder, first.before],
            ['createNote', 'Quiet', 'Projects/Quiet/Context.md', 'Projects/Quiet', undefined]);

        await ok('update_project_context', { project: 'Quiet', text: 'Printer called.' });
        const second = log()[1];
        assert.deepEqual([second.kind, second.noteID, second.before, second.after],
            ['edit', 'Projects/Quiet/Context.md', '---\nzelk: true\n---\n# Quiet\n\nWaiting on the printer.',
                '---\nzelk: true\n---\nPrinter called.']);

        assert.deepEqual(await call('update_project_context', { project: 'Quiet', text: '' }).then((r) => r.text),
            'The context text is required.');
        assert.equal(log().length, 2);
    }, { level: 'trusted' });
});

test("update_project_context never replaces the user's own note named Context", async () => {
    await withVault(async ({ call, read, log }) => {
        const reply = await call('update_project_context', { project: 'Own', text: 'Replaced.' });
        assert.deepEqual([reply.isError, reply.text], [true,
            'This project already has its own note named Context. Rename that note, then try again.']);
        assert.equal(read('Projects/Own/Context.md'), 'My own context notes, written by hand.\n');
        assert.deepEqual(log(), []);
    }, { level: 'trusted' });
});

// It shows the note as the update writes it, under the application's front matter; over the
// user's own note named Context it is refused as it is asked for, as the update would be.
test('an update_project_context proposal records the file it would write over', async () => {
    await withVault(async ({ ok, call, read, support }) => {
        await ok('update_project_context', { project: 'Launch', text: 'Ship it.\n' });
        await ok('update_project_context', { project: 'Quiet', text: 'New.' });
        const own = await call('update_project_context', { project: 'Own', text: 'Replaced.' });
        assert.deepEqual([own.isError, own.text], [true,
            'This project already has its own note named Context. Rename that note, then try again.']);
        const proposals = readProposals(support);
        assert.equal(proposals.length, 2);
        const [launch, fresh] = proposals;
        assert.deepEqual([launch.notePath, launch.before, launch.after],
            ['Projects/Launch/Context.md', read('Projects/Launch/Context.md'), '---\nzelk: true\n---\nShip it.\n']);
        assert.deepEqual([fresh.notePath, fresh.before, fresh.title, fresh.after],
            [undefined, undefined, 'Quiet', '---\nzelk: true\n---\nNew.']);
    }, { level: 'important' });
});

test('get_context_health lists every issue with its kind, path and title', async () => {
    await withVault(async ({ ok }) => {
        const { value } = await ok('get_context_health');
        assert.equal(value.total, value.issues.length);
        assert.deepEqual(value.issues.find((i) => i.kind === 'broken_link'),
            { kind: 'broken_link', path: 'Inbox/Idea.md', title: 'Idea', detail: 'Missing page' });
        assert.ok(value.issues.some((i) => i.kind === 'missing_context' && i.path === 'Projects/Quiet' && !('detail' in i)));
        const order = ['broken_link', 'duplicate', 'missing_context', 'stale', 'empty', 'isolated'];
        const kinds = value.issues.map((i) => order.indexOf(i.kind));
        assert.deepEqual(kinds, [...kinds].sort((a, b) => a - b));
    });
});
