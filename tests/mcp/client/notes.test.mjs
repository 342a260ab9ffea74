// The note reading tools on the fixture vault, through the official SDK client.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { allFlags, callJSON, callTool, connect, copyVault, readLog, supportFolder } from './harness.mjs';

// Modification times, newest first, so that every order below is decided by them.
const stamps = [
    ['Inbox/Idea.md', '2025-03-07T14:05:09Z'],
    ['Projects/Website/Plan.md', '2025-03-06T10:00:00Z'],
    ['Areas/Plan.md', '2025-03-05T10:00:00Z'],
    ['Inbox/Café.md', '2025-03-04T10:00:00Z'],
    ['Areas/Health/Running.md', '2025-03-03T10:00:00Z'],
    ['Resources/Recipes/Bread.md', '2025-03-02T10:00:00Z'],
    ['Sources/Article.md', '2025-03-01T10:00:00Z'],
    ['Sources/Linked source.md', '2025-02-28T10:00:00Z'],
    ['Sources/Chat.md', '2025-02-27T10:00:00Z'],
    ['Archive/Old.md', '2025-02-26T10:00:00Z'],
    ['Misc/Loose.md', '2025-02-25T10:00:00Z'],
    ['Projects/Website/Context.md', '2025-02-24T10:00:00Z'],
    ['Root.md', '2025-02-23T10:00:00Z'],
];
const allPaths = stamps.map(([file]) => file);
const stampOf = Object.fromEntries(stamps);

let vault;
let support;
let session;
let client;

before(async () => {
    vault = copyVault();
    for (const [file, stamp] of stamps) {
        const time = new Date(stamp);
        fs.utimesSync(path.join(vault, file), time, time);
    }
    support = supportFolder({ vaultPath: vault, ...allFlags, approval: 'always' });
    session = await connect(support);
    client = session.client;
});

after(async () => {
    await session.close();
    assert.equal(session.stderr(), '');
});

function paths(notes) {
    return notes.map((note) => note.path);
}

test('list_folders lists the folders of the organisation depth first', async () => {
    const folders = await callJSON(client, 'list_folders');
    assert.deepEqual(folders, [
        { path: 'Archive', notes: 1 },
        { path: 'Areas', notes: 2 },
        { path: 'Areas/Health', notes: 1 },
        { path: 'Inbox', notes: 2 },
        { path: 'Projects', notes: 2 },
        { path: 'Projects/Empty', notes: 0 },
        { path: 'Projects/Website', notes: 2 },
        { path: 'Resources', notes: 1 },
        { path: 'Resources/Recipes', notes: 1 },
        { path: 'Sources', notes: 3 },
    ]);
});

test('list_tags counts the notes of every tag, most used first, ties in code-point order', async () => {
    // Idea, Areas/Plan, Bread and Old carry garden; Plan lists web before plan.
    assert.deepEqual(await callJSON(client, 'list_tags'), [
        { tag: 'garden', notes: 4 },
        { tag: 'ai-conversation', notes: 1 },
        { tag: 'food', notes: 1 },
        { tag: 'health', notes: 1 },
        { tag: 'plan', notes: 1 },
        { tag: 'reading', notes: 1 },
        { tag: 'web', notes: 1 },
    ]);
});

test('list_unprocessed_sources keeps sources nobody links to, outside stored conversations', async () => {
    assert.deepEqual(await callJSON(client, 'list_unprocessed_sources'), {
        sources: [{ path: 'Sources/Article.md', title: 'Article', tags: ['reading'], modified: '2025-03-01T10:00:00Z' }],
    });
});

test('list_notes filters by folder, tag and unsorted, newest first', async () => {
    const all = await callJSON(client, 'list_notes');
    assert.equal(all.total, allPaths.length);
    assert.deepEqual(paths(all.notes), allPaths);
    assert.deepEqual(all.notes[0], { path: 'Inbox/Idea.md', title: 'Idea', tags: ['garden'], modified: '2025-03-07T14:05:09Z' });

    const cases = [
        [{ folder: 'Projects' }, ['Projects/Website/Plan.md', 'Projects/Website/Context.md']],
        [{ folder: 'Projects/' }, []],
        [{ folder: '' }, allPaths],
        [{ folder: 'Areas', tag: 'garden' }, ['Areas/Plan.md']],
        [{ tag: '#garden' }, []],
        [{ tag: 'garden' }, ['Inbox/Idea.md', 'Areas/Plan.md', 'Resources/Recipes/Bread.md', 'Archive/Old.md']],
        [{ unsorted: true }, ['Inbox/Idea.md', 'Inbox/Café.md', 'Misc/Loose.md', 'Root.md']],
        [{ unsorted: false }, allPaths],
        [{ unsorted: 'yes' }, allPaths],
        [{ folder: 7, tag: ['garden'] }, allPaths],
        [{ limit: 2 }, allPaths.slice(0, 2)],
        [{ limit: 0 }, allPaths.slice(0, 1)],
        [{ limit: '3' }, allPaths],
        [{ limit: 2.5 }, allPaths],
    ];
    for (const [args, expected] of cases) {
        const result = await callJSON(client, 'list_notes', args);
        assert.deepEqual(paths(result.notes), expected, JSON.stringify(args));
        if (args.limit === undefined)
            assert.equal(result.total, expected.length, JSON.stringify(args));
    }
});

test('search_notes puts title matches first, pages with offset and logs every search', async () => {
    const logged = readLog(support).length;
    const garden = await callJSON(client, 'search_notes', { query: 'garden' });
    assert.equal(garden.total, 4);
    assert.deepEqual(paths(garden.notes), ['Inbox/Idea.md', 'Areas/Plan.md', 'Resources/Recipes/Bread.md', 'Archive/Old.md']);
    assert.equal(garden.notes[0].preview, 'An idea for the garden: plant beans. #garden');

    // A title match beats a newer body match; case and blanks around the query don't matter.
    const plan = await callJSON(client, 'search_notes', { query: '  PLAN\t' });
    assert.deepEqual(paths(plan.notes), ['Projects/Website/Plan.md', 'Areas/Plan.md', 'Inbox/Idea.md', 'Areas/Health/Running.md']);
    assert.equal(plan.notes[0].preview, 'Launch the new site before spring.');

    const cafe = await callJSON(client, 'search_notes', { query: 'crema' });
    assert.deepEqual(cafe.notes, [{ path: 'Inbox/Café.md', title: 'Café', tags: [], modified: stampOf['Inbox/Café.md'], preview: 'Coffee notes with crema.' }]);

    const pages = [
        [{ offset: 1, limit: 2 }, ['Areas/Plan.md', 'Resources/Recipes/Bread.md']],
        [{ offset: 3 }, ['Archive/Old.md']],
        [{ offset: 4 }, []],
        [{ offset: 99 }, []],
        [{ offset: -3, limit: 1 }, ['Inbox/Idea.md']],
        [{ offset: '2' }, ['Inbox/Idea.md', 'Areas/Plan.md', 'Resources/Recipes/Bread.md', 'Archive/Old.md']],
        [{ limit: 0 }, ['Inbox/Idea.md']],
    ];
    for (const [args, expected] of pages) {
        const page = await callJSON(client, 'search_notes', { query: 'garden', ...args });
        assert.deepEqual(paths(page.notes), expected, JSON.stringify(args));
        assert.equal(page.total, 4, JSON.stringify(args));
    }

    const blanks = await callJSON(client, 'search_notes', { query: '   ' });
    assert.deepEqual(blanks, { notes: [], total: 0 });

    for (const query of [undefined, '', 5]) {
        const args = query === undefined ? {} : { query };
        assert.deepEqual(await callTool(client, 'search_notes', args),
            { isError: true, text: 'A search query is required.', item: { type: 'text', text: 'A search query is required.' } });
    }

    const entries = readLog(support).slice(logged);
    assert.equal(entries.length, 4 + pages.length);
    assert.deepEqual(entries.map((entry) => [entry.kind, entry.title, entry.resultCount]).slice(0, 3),
        [['search', 'garden', 4], ['search', '  PLAN\t', 4], ['search', 'crema', 1]]);
    assert.deepEqual(entries.at(-1).title, '   ');
    assert.equal(entries.at(-1).resultCount, 0);
    for (const entry of entries) {
        assert.equal(entry.isUndone, false);
        assert.equal(entry.noteID, undefined);
    }
});

test('read_note gives the body, links and backlinks and logs the read', async () => {
    const logged = readLog(support).length;
    const plan = await callJSON(client, 'read_note', { note: 'Projects/Website/Plan.md' });
    assert.deepEqual(plan, {
        path: 'Projects/Website/Plan.md',
        title: 'Plan',
        tags: ['web', 'plan'],
        modified: '2025-03-06T10:00:00Z',
        body: 'Launch the **new** site before spring.\n\n## Steps\n\n- [ ] Write the copy #due/2025-03-10\n- [x] Buy the domain\n',
        links: [],
        // [[plan]] and [[Plan]] both name it, in scan order.
        backlinks: ['Areas/Health/Running.md', 'Inbox/Idea.md'],
    });

    const idea = await callJSON(client, 'read_note', { note: 'IDEA' });
    assert.equal(idea.path, 'Inbox/Idea.md');
    assert.deepEqual(idea.links, ['Plan', 'Bread']);
    assert.deepEqual(idea.backlinks, []);

    const failures = [
        [{ note: 'Plan' }, 'Several notes match. Use one of these paths: Areas/Plan.md, Projects/Website/Plan.md'],
        [{ note: 'projects/website/plan.md' }, 'No note matches "projects/website/plan.md".'],
        [{ note: '' }, 'A note path or title is required.'],
        [{}, 'A note path or title is required.'],
        [{ note: 3 }, 'A note path or title is required.'],
    ];
    for (const [args, message] of failures)
        assert.equal((await callTool(client, 'read_note', args)).text, message, JSON.stringify(args));

    const entries = readLog(support).slice(logged);
    assert.deepEqual(entries.map((entry) => [entry.kind, entry.title]), [['read', 'Plan'], ['read', 'Idea']]);
    assert.equal(entries[0].noteID, undefined);
    assert.equal(entries[0].resultCount, undefined);
});

test('a change in the vault shows on the very next call', async () => {
    fs.writeFileSync(path.join(vault, 'Inbox', 'Fresh.md'), 'Fresh garden thoughts.\n');
    const garden = await callJSON(client, 'search_notes', { query: 'garden' });
    assert.equal(garden.total, 5);
    assert.equal(garden.notes[0].path, 'Inbox/Fresh.md');
    fs.rmSync(path.join(vault, 'Inbox', 'Fresh.md'));
    assert.equal((await callJSON(client, 'search_notes', { query: 'garden' })).total, 4);
});

test('the mail tools answer from an empty mail store', async () => {
    assert.deepEqual(await callJSON(client, 'list_emails'), { accounts: [], emails: [] });
});

test('list_skills lists the installed skills by title', async () => {
    assert.deepEqual(await callJSON(client, 'list_skills'), {
        skills: [
            { id: 'daily', title: 'Daily plan', summary: 'Plans the day.' },
            { id: 'weekly', title: 'Weekly summary', summary: 'Sums up the week from the notes.' },
        ],
    });
});
