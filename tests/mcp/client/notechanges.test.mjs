// The note, folder and collection changing tools through the official SDK client, each on a
// fresh copy of the fixture vault with its own Trash (XDG_DATA_HOME), at every approval level.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { allFlags, callTool, connect, copyVault, readLog, readProposals, supportFolder, tempFolder } from './harness.mjs';

const noSuchFolder = "That folder doesn't exist. Use list_folders to see the options.";
const badName = "That name can't be used for a file.";
const badTag = "A tag can't hold a line break, a comma or square brackets, or begin or end with a blank. Change or leave out that tag.";

// A fresh vault, support directory and Trash; `run(world)` gets a connected client.
async function withVault(level, run, prepare = () => {}) {
    const vault = copyVault();
    prepare(vault);
    const support = supportFolder({ vaultPath: vault, ...allFlags, approval: level });
    const dataHome = tempFolder('zelk-data-');
    const session = await connect(support, { XDG_DATA_HOME: dataHome });
    const world = {
        vault, support, dataHome, client: session.client,
        trash: path.join(dataHome, 'Trash'),
        read: (file) => fs.readFileSync(path.join(vault, file), 'utf8'),
        write: (file, text) => fs.writeFileSync(path.join(vault, file), text),
        exists: (file) => fs.existsSync(path.join(vault, file)),
        log: () => readLog(support),
        call: (name, args) => callTool(session.client, name, args),
        // The result object of a call that must succeed, checked to be in the one layout.
        async ok(name, args) {
            const reply = await callTool(session.client, name, args);
            assert.equal(reply.isError, false, `${name}: ${reply.text}`);
            const value = JSON.parse(reply.text);
            assert.equal(reply.text, JSON.stringify(value, null, 2).replace(/": /g, '" : '));
            return value;
        },
        // A call that must fail with exactly `message`, changing nothing and logging nothing.
        async fails(name, args, message) {
            const before = readLog(support).length;
            const reply = await callTool(session.client, name, args);
            assert.deepEqual({ isError: reply.isError, text: reply.text }, { isError: true, text: message },
                `${name} ${JSON.stringify(args)}`);
            assert.equal(readLog(support).length, before, `${name} logged`);
        },
    };
    try {
        await run(world);
    } finally {
        await session.close();
    }
    assert.equal(session.stderr(), '');
    return world;
}

// A log entry without its id and date, which are new on every write.
function entry(action) {
    assert.match(action.id, /^[0-9A-F-]{36}$/i);
    assert.ok(!Number.isNaN(Date.parse(action.date)));
    assert.equal(action.isUndone, false);
    const { id, date, isUndone, ...rest } = action;
    return rest;
}

function lastEntry(world) {
    const log = world.log();
    assert.ok(log.length > 0, 'nothing logged');
    return entry(log[log.length - 1]);
}

// The item a trash entry names lies in the home Trash, with its .trashinfo naming the old place.
function assertTrashed(world, trashedTo, original) {
    assert.equal(path.dirname(trashedTo), path.join(world.trash, 'files'));
    assert.ok(fs.existsSync(trashedTo), trashedTo);
    const info = fs.readFileSync(path.join(world.trash, 'info', path.basename(trashedTo) + '.trashinfo'), 'utf8');
    assert.match(info, /^\[Trash Info\]\nPath=.+\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n$/);
    const recorded = decodeURIComponent(info.split('\n')[1].slice('Path='.length));
    assert.equal(recorded, path.join(world.vault, original));
    assert.equal(world.exists(original), false);
}

test('create_note files new notes in the Inbox by default, numbering taken names', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('create_note', { title: 'Plan' }), { path: 'Inbox/Plan.md' });
        assert.deepEqual(await w.ok('create_note', { title: 'Plan', body: 'Second' }), { path: 'Inbox/Plan 2.md' });
        assert.equal(w.read('Inbox/Plan.md'), '');
        assert.equal(w.read('Inbox/Plan 2.md'), 'Second');
        assert.deepEqual(w.log().map(entry), [
            { kind: 'createNote', title: 'Plan', noteID: 'Inbox/Plan.md', toFolder: 'Inbox' },
            { kind: 'createNote', title: 'Plan', noteID: 'Inbox/Plan 2.md', toFolder: 'Inbox' },
        ]);

        // Into any listed folder, the title made safe, tags into the front matter.
        assert.deepEqual(await w.ok('create_note', { title: 'A/B: c?', folder: 'Projects/Website', body: 'Text\n', tags: ['web', 'x y'] }),
            { path: 'Projects/Website/A B c.md' });
        assert.equal(w.read('Projects/Website/A B c.md'), '---\ntags: [web, x y]\n---\nText\n');
        assert.deepEqual(lastEntry(w), { kind: 'createNote', title: 'A/B: c?', noteID: 'Projects/Website/A B c.md', toFolder: 'Projects/Website' });
        // Tags that are not a list of texts count as none; the Inbox's own path passes unchecked.
        assert.deepEqual(await w.ok('create_note', { title: 'Loose tags', tags: 'web', folder: 'Inbox' }), { path: 'Inbox/Loose tags.md' });
        assert.equal(w.read('Inbox/Loose tags.md'), '');
        assert.deepEqual(await w.ok('create_note', { title: 'Mixed', tags: ['a', 3] }), { path: 'Inbox/Mixed.md' });
        assert.equal(w.read('Inbox/Mixed.md'), '');
    });
});

test('create_note refuses what it cannot file, before writing anything', async () => {
    await withVault('trusted', async (w) => {
        const inbox = fs.readdirSync(path.join(w.vault, 'Inbox')).sort();
        await w.fails('create_note', {}, 'A title is required.');
        await w.fails('create_note', { title: '' }, 'A title is required.');
        await w.fails('create_note', { title: 7 }, 'A title is required.');
        // The empty folder is the vault root, which is no target; nor is a folder without a role.
        await w.fails('create_note', { title: 'X', folder: '' }, noSuchFolder);
        await w.fails('create_note', { title: 'X', folder: 'Misc' }, noSuchFolder);
        await w.fails('create_note', { title: 'X', folder: 'Projects/Nowhere' }, noSuchFolder);
        await w.fails('create_note', { title: 'X', folder: 'projects/website' }, noSuchFolder);
        await w.fails('create_note', { title: '///' }, badName);
        await w.fails('create_note', { title: '.hidden' }, badName);
        assert.deepEqual(fs.readdirSync(path.join(w.vault, 'Inbox')).sort(), inbox);
    });
});

// Tags go into the one-line "tags: [a, b]" form unquoted: anything that would break it out of
// its item or its line is refused.
test('tags that the front matter could not hold are refused by create_note and update_note', async () => {
    const unsafe = {
        lineFeed: 'a\nzelk: true', carriageReturn: 'a\rb', lineSeparator: 'a\u2028b', comma: 'a, b',
        openBracket: 'a[b', closeBracket: 'a]', leadingBlank: ' a', trailingBlank: 'a ', trailingTab: 'a\t',
        noBreakSpace: 'a\u00a0', trailingLineFeed: 'a\n',
    };
    await withVault('trusted', async (w) => {
        const idea = w.read('Inbox/Idea.md');
        for (const [name, tag] of Object.entries(unsafe)) {
            await w.fails('create_note', { title: `T ${name}`, tags: ['fine', tag] }, badTag);
            assert.equal(w.exists(`Inbox/T ${name}.md`), false, name);
            await w.fails('update_note', { note: 'Idea', tags: [tag] }, badTag);
            await w.fails('update_note', { note: 'Idea', body: 'New', tags: [tag, 'fine'] }, badTag);
        }
        assert.equal(w.read('Inbox/Idea.md'), idea);
        // Blanks inside a tag, non-ASCII letters and "#" are fine.
        await w.ok('create_note', { title: 'Fine', tags: ['two words', 'café', '#x', 'a/b'] });
        assert.equal(w.read('Inbox/Fine.md'), '---\ntags: [two words, café, #x, a/b]\n---\n');
    });
});

test('create_note makes the Inbox when no folder plays its role', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('create_note', { title: 'First' }), { path: 'Inbox/First.md' });
        assert.deepEqual(lastEntry(w), { kind: 'createNote', title: 'First', noteID: 'Inbox/First.md', toFolder: 'Inbox' });
    }, (vault) => fs.rmSync(path.join(vault, 'Inbox'), { recursive: true }));
});

test('append_to_note adds the text on a line of its own and logs exactly what it added', async () => {
    await withVault('trusted', async (w) => {
        const idea = w.read('Inbox/Idea.md');
        assert.deepEqual(await w.ok('append_to_note', { note: 'idea', text: 'More' }), { path: 'Inbox/Idea.md' });
        assert.equal(w.read('Inbox/Idea.md'), idea + '\nMore\n');
        assert.deepEqual(lastEntry(w), { kind: 'append', title: 'Idea', noteID: 'Inbox/Idea.md', appended: '\nMore\n' });

        w.write('Inbox/Empty.md', '');
        await w.ok('append_to_note', { note: 'Inbox/Empty.md', text: 'First' });
        assert.equal(w.read('Inbox/Empty.md'), '\nFirst\n');
        assert.equal(lastEntry(w).appended, '\nFirst\n');

        w.write('Inbox/Open.md', 'No end');
        await w.ok('append_to_note', { note: 'Inbox/Open.md', text: 'Next' });
        assert.equal(w.read('Inbox/Open.md'), 'No end\n\nNext\n');
        assert.equal(lastEntry(w).appended, '\n\nNext\n');

        // The note is looked up first, so a missing one wins over a missing text.
        await w.fails('append_to_note', { note: 'Nowhere' }, 'No note matches "Nowhere".');
        await w.fails('append_to_note', { text: 'x' }, 'A note path or title is required.');
        await w.fails('append_to_note', { note: 'Idea' }, 'The text to add is required.');
        await w.fails('append_to_note', { note: 'Idea', text: '' }, 'The text to add is required.');
        await w.fails('append_to_note', { note: 'Plan', text: 'x' },
            'Several notes match. Use one of these paths: Areas/Plan.md, Projects/Website/Plan.md');
    });
});

test('update_note replaces one exact occurrence, a body or the tags, logging the texts around the write', async () => {
    await withVault('trusted', async (w) => {
        const plan = 'Projects/Website/Plan.md';
        const original = w.read(plan);
        assert.deepEqual(await w.ok('update_note', { note: plan, find: 'new', replace: 'fresh' }), { path: plan });
        const replaced = original.replace('**new**', '**fresh**');
        assert.equal(w.read(plan), replaced);
        assert.deepEqual(lastEntry(w), { kind: 'edit', title: 'Plan', noteID: plan, before: original, after: replaced });

        // Without a replacement the found text goes; the front matter's tags stay.
        await w.ok('update_note', { note: plan, find: ' before spring' });
        assert.equal(w.read(plan), replaced.replace(' before spring', ''));

        await w.fails('update_note', { note: plan, find: 'the' },
            "That text appears 3 times. Include more of it, so it's unique.");
        await w.fails('update_note', { note: plan, find: 'Launch the **Fresh**' }, "That text isn't in the note.");
        // Only the body is searched, never the front matter.
        await w.fails('update_note', { note: plan, find: 'tags:' }, "That text isn't in the note.");
        await w.fails('update_note', { note: plan }, 'Give find and replace, a new body, or tags.');
        await w.fails('update_note', { note: plan, find: '', replace: 'x' }, 'Give find and replace, a new body, or tags.');
        await w.fails('update_note', { find: 'x' }, 'A note path or title is required.');
        // Occurrences are counted without overlapping.
        w.write('Inbox/Letters.md', 'aaa');
        await w.ok('update_note', { note: 'Letters', find: 'aa', replace: 'b' });
        assert.equal(w.read('Inbox/Letters.md'), 'ba');

        // A new body keeps the front matter; find wins over body.
        await w.ok('update_note', { note: plan, body: '' });
        assert.equal(w.read(plan), '---\ntags: [web, plan]\n---\n');
        await w.fails('update_note', { note: plan, find: 'zzz', body: 'ignored' }, "That text isn't in the note.");
        assert.equal(w.read(plan), '---\ntags: [web, plan]\n---\n');

        // Tags alone: the body stays; an empty list takes the front matter away with its only line.
        await w.ok('update_note', { note: 'Idea', tags: ['garden', 'beans'] });
        const idea = w.read('Inbox/Idea.md');
        assert.equal(idea, '---\ntags: [garden, beans]\n---\nAn idea for the garden: plant beans. #garden\n\nSee [[Plan]] and [[Bread]].\n');
        await w.ok('update_note', { note: 'Idea', tags: [] });
        assert.equal(w.read('Inbox/Idea.md'), 'An idea for the garden: plant beans. #garden\n\nSee [[Plan]] and [[Bread]].\n');
        assert.deepEqual(lastEntry(w), { kind: 'edit', title: 'Idea', noteID: 'Inbox/Idea.md', before: idea, after: w.read('Inbox/Idea.md') });
        // Tags of another type still mean "keep the body" and leave the front matter's tags.
        await w.ok('update_note', { note: plan, body: 'Back', tags: 'web' });
        assert.equal(w.read(plan), '---\ntags: [web, plan]\n---\nBack');
    });
});

test('rename_note renames within the folder and logs only a change of path', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('rename_note', { note: 'Idea', title: 'Garden: beans' }), { path: 'Inbox/Garden beans.md' });
        assert.deepEqual(lastEntry(w), {
            kind: 'rename', title: 'Idea', noteID: 'Inbox/Garden beans.md', fromFolder: 'Inbox/Idea.md', toFolder: 'Inbox/Garden beans.md',
        });
        // Onto a taken name: numbered, nothing replaced.
        assert.deepEqual(await w.ok('rename_note', { note: 'Inbox/Café.md', title: 'Garden beans' }), { path: 'Inbox/Garden beans 2.md' });
        // The same safe name: the path comes back unchanged and nothing is logged.
        const count = w.log().length;
        assert.deepEqual(await w.ok('rename_note', { note: 'Inbox/Garden beans.md', title: 'Garden?beans' }), { path: 'Inbox/Garden beans.md' });
        assert.equal(w.log().length, count);

        await w.fails('rename_note', { note: 'Root' }, 'A new title is required.');
        await w.fails('rename_note', { note: 'Root', title: '' }, 'A new title is required.');
        await w.fails('rename_note', { note: 'Root', title: '[]' }, badName);
        await w.fails('rename_note', { title: 'x' }, 'A note path or title is required.');
        assert.ok(w.exists('Root.md'));
    });
});

test('trash_note moves the note into the Trash and logs where it lies', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('trash_note', { note: 'Café' }), { trashed: 'Inbox/Café.md' });
        const logged = lastEntry(w);
        assert.deepEqual({ ...logged, trashedTo: undefined }, { kind: 'trash', title: 'Café', noteID: 'Inbox/Café.md', trashedTo: undefined });
        assertTrashed(w, logged.trashedTo, 'Inbox/Café.md');

        // A second note of the same file name gets a name of its own in the Trash.
        w.write('Inbox/Café.md', 'Again');
        await w.ok('trash_note', { note: 'Inbox/Café.md' });
        const second = lastEntry(w).trashedTo;
        assert.notEqual(second, logged.trashedTo);
        assertTrashed(w, second, 'Inbox/Café.md');
        assert.equal(fs.readFileSync(second, 'utf8'), 'Again');

        await w.fails('trash_note', {}, 'A note path or title is required.');
        await w.fails('trash_note', { note: 'Café' }, 'No note matches "Café".');
    });
});

test('move_note files a note into a listed folder and logs where it came from', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('move_note', { note: 'Root', folder: 'Archive' }), { path: 'Archive/Root.md' });
        assert.deepEqual(lastEntry(w), { kind: 'file', title: 'Root', noteID: 'Archive/Root.md', fromFolder: '.', toFolder: 'Archive' });
        // A taken name is numbered.
        assert.deepEqual(await w.ok('move_note', { note: 'Areas/Plan.md', folder: 'Projects/Website' }), { path: 'Projects/Website/Plan 2.md' });
        assert.deepEqual(lastEntry(w), {
            kind: 'file', title: 'Plan', noteID: 'Projects/Website/Plan 2.md', fromFolder: 'Areas', toFolder: 'Projects/Website',
        });
        // Into the folder it is in: it stays as it is, and nothing is logged.
        const count = w.log().length;
        assert.deepEqual(await w.ok('move_note', { note: 'Idea', folder: 'Inbox' }), { path: 'Inbox/Idea.md' });
        assert.ok(w.exists('Inbox/Idea.md'));
        assert.equal(w.exists('Inbox/Idea 2.md'), false);
        assert.equal(w.log().length, count);

        for (const folder of [undefined, '', 'Misc', 'Nowhere', 3])
            await w.fails('move_note', { note: 'Idea', folder }, noSuchFolder);
        await w.fails('move_note', { folder: 'Archive' }, 'A note path or title is required.');
    });
});

test('create_collection makes a project, area or topic inside its role folder', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('create_collection', { name: 'Garden: 2025', kind: 'project' }), { path: 'Projects/Garden 2025' });
        assert.deepEqual(lastEntry(w), { kind: 'createFolder', title: 'Garden: 2025', noteID: 'Projects/Garden 2025', toFolder: 'Projects' });
        assert.deepEqual(fs.readdirSync(path.join(w.vault, 'Projects/Garden 2025')), []);
        assert.deepEqual(await w.ok('create_collection', { name: 'Money', kind: 'area' }), { path: 'Areas/Money' });
        assert.deepEqual(await w.ok('create_collection', { name: 'Birds', kind: 'topic' }), { path: 'Resources/Birds' });

        const message = 'A name and a kind of project, area or topic are required.';
        for (const args of [{ kind: 'project' }, { name: '', kind: 'project' }, { name: 'X' }, { name: 'X', kind: 'Project' },
            { name: 'X', kind: 'source' }, { name: 3, kind: 'area' }])
            await w.fails('create_collection', args, message);
        await w.fails('create_collection', { name: 'Website', kind: 'project' }, 'Projects/Website already exists.');
        await w.fails('create_collection', { name: '?', kind: 'project' }, badName);
    });
});

test('create_collection creates a role folder the organisation names but the disk lacks', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('create_collection', { name: 'Birds', kind: 'topic' }), { path: 'Resources/Birds' });
        assert.ok(fs.statSync(path.join(w.vault, 'Resources/Birds')).isDirectory());
        assert.deepEqual(lastEntry(w), { kind: 'createFolder', title: 'Birds', noteID: 'Resources/Birds', toFolder: 'Resources' });
    }, (vault) => fs.rmSync(path.join(vault, 'Resources'), { recursive: true }));
});

test('create_collection refuses a kind the organisation has no place for', async () => {
    await withVault('trusted', async (w) => {
        await w.fails('create_collection', { name: 'Money', kind: 'area' },
            'This vault has no place for that kind. Use get_organization to see its folders.');
        assert.deepEqual(await w.ok('create_collection', { name: 'Site', kind: 'project' }), { path: 'Projects/Site' });
    }, (vault) => {
        const file = path.join(vault, '.zelk', 'organization.json');
        const organization = JSON.parse(fs.readFileSync(file, 'utf8'));
        organization.places = organization.places.filter((place) => place.role !== 'Areas');
        fs.writeFileSync(file, JSON.stringify(organization));
        fs.renameSync(path.join(vault, 'Areas'), path.join(vault, 'Life'));
    });
});

test('create_folder puts a new folder into any listed folder, never the root', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('create_folder', { name: 'Drafts', parent: 'Projects/Website' }), { path: 'Projects/Website/Drafts' });
        assert.deepEqual(lastEntry(w), { kind: 'createFolder', title: 'Drafts', noteID: 'Projects/Website/Drafts', toFolder: 'Projects/Website' });
        assert.deepEqual(await w.ok('create_folder', { name: 'Old mail', parent: 'Archive' }), { path: 'Archive/Old mail' });

        await w.fails('create_folder', { parent: 'Archive' }, 'A folder name is required.');
        await w.fails('create_folder', { name: 'X' }, 'A parent from list_folders is required.');
        await w.fails('create_folder', { name: 'X', parent: '' }, 'A parent from list_folders is required.');
        for (const parent of ['Misc', 'Nowhere', '.', 'Archive/'])
            await w.fails('create_folder', { name: 'X', parent }, noSuchFolder);
        await w.fails('create_folder', { name: 'Drafts', parent: 'Projects/Website' }, 'Projects/Website/Drafts already exists.');
        // A note's file of that name counts as taken too.
        await w.fails('create_folder', { name: 'Plan.md', parent: 'Projects/Website' }, 'Projects/Website/Plan.md already exists.');
        await w.fails('create_folder', { name: '..', parent: 'Archive' }, badName);
        assert.equal(fs.existsSync(path.join(w.vault, 'X')), false);
    });
});

// The top-level folders carry the vault's organisation.
test('the top-level folders stay fixed', async () => {
    await withVault('trusted', async (w) => {
        for (const folder of ['Projects', 'Inbox', 'Archive', 'Sources']) {
            const message = `${folder} is part of the vault's structure and can't be changed.`;
            await w.fails('rename_folder', { folder, name: 'Elsewhere' }, message);
            await w.fails('move_folder', { folder, parent: 'Archive' }, message);
            await w.fails('trash_folder', { folder }, message);
            assert.ok(w.exists(folder));
        }
        // A top-level folder without a role is not listed at all.
        for (const [name, args] of [['rename_folder', { name: 'X' }], ['move_folder', { parent: 'Archive' }], ['trash_folder', {}]]) {
            await w.fails(name, { folder: 'Misc', ...args }, noSuchFolder);
            await w.fails(name, { folder: 'Projects/Nowhere', ...args }, noSuchFolder);
            await w.fails(name, { ...args }, 'A folder path is required.');
            await w.fails(name, { folder: '', ...args }, 'A folder path is required.');
        }
        assert.ok(w.exists('Misc/Loose.md'));
    });
});

test('rename_folder renames in place and logs only a change of path', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('rename_folder', { folder: 'Projects/Website', name: 'Site: new' }), { path: 'Projects/Site new' });
        assert.deepEqual(lastEntry(w), {
            kind: 'rename', title: 'Website', noteID: 'Projects/Site new', fromFolder: 'Projects/Website', toFolder: 'Projects/Site new',
        });
        assert.ok(w.exists('Projects/Site new/Plan.md'));
        const count = w.log().length;
        assert.deepEqual(await w.ok('rename_folder', { folder: 'Projects/Site new', name: 'Site?new' }), { path: 'Projects/Site new' });
        assert.equal(w.log().length, count);

        await w.fails('rename_folder', { folder: 'Projects/Site new', name: 'Empty' }, "There's already a folder with that name here.");
        await w.fails('rename_folder', { folder: 'Projects/Site new' }, 'A new name is required.');
        await w.fails('rename_folder', { folder: 'Projects/Site new', name: '#' }, badName);
        // A change of letter case is a rename of its own.
        assert.deepEqual(await w.ok('rename_folder', { folder: 'Projects/Empty', name: 'empty' }), { path: 'Projects/empty' });
    });
});

test('move_folder moves a folder with its notes under a listed parent', async () => {
    await withVault('trusted', async (w) => {
        fs.mkdirSync(path.join(w.vault, 'Projects/Website/Old'));
        fs.mkdirSync(path.join(w.vault, 'Areas/Health/Website'));
        await w.fails('move_folder', { folder: 'Projects/Website', parent: 'Projects/Website/Old' }, 'A folder can\'t be moved into itself.');
        await w.fails('move_folder', { folder: 'Projects/Website', parent: 'Projects/Website' }, 'A folder can\'t be moved into itself.');
        await w.fails('move_folder', { folder: 'Projects/Website' }, 'A parent from list_folders is required.');
        await w.fails('move_folder', { folder: 'Projects/Website', parent: 'Misc' }, noSuchFolder);

        // Already there: unchanged, unlogged.
        assert.deepEqual(await w.ok('move_folder', { folder: 'Projects/Website', parent: 'Projects' }), { path: 'Projects/Website' });
        assert.equal(w.log().length, 0);

        assert.deepEqual(await w.ok('move_folder', { folder: 'Projects/Website', parent: 'Archive' }), { path: 'Archive/Website' });
        assert.deepEqual(lastEntry(w), {
            kind: 'moveFolder', title: 'Website', noteID: 'Archive/Website', fromFolder: 'Projects/Website', toFolder: 'Archive',
        });
        assert.ok(w.exists('Archive/Website/Plan.md'));
        assert.ok(w.exists('Archive/Website/Old'));
        assert.deepEqual(await w.ok('move_folder', { folder: 'Areas/Health/Website', parent: 'Archive' }), { path: 'Archive/Website 2' });
        assert.equal(lastEntry(w).noteID, 'Archive/Website 2');
    });
});

test('trash_folder moves a folder with everything in it into the Trash', async () => {
    await withVault('trusted', async (w) => {
        assert.deepEqual(await w.ok('trash_folder', { folder: 'Projects/Website' }), { trashed: 'Projects/Website' });
        const logged = lastEntry(w);
        assert.equal(logged.kind, 'trash');
        assert.equal(logged.title, 'Website');
        assert.equal(logged.noteID, 'Projects/Website');
        assert.deepEqual(Object.keys(logged).sort(), ['kind', 'noteID', 'title', 'trashedTo']);
        assertTrashed(w, logged.trashedTo, 'Projects/Website');
        assert.ok(fs.existsSync(path.join(logged.trashedTo, 'Plan.md')));
        assert.ok(fs.existsSync(path.join(logged.trashedTo, 'Context.md')));

        await w.fails('trash_folder', { folder: 'Projects/Website' }, noSuchFolder);
    });
});

// Every changing tool with arguments that would succeed, and whether it changes what exists.
const calls = [
    ['create_note', { title: 'Fresh', body: 'Body' }, false],
    ['append_to_note', { note: 'Idea', text: 'More' }, false],
    ['update_note', { note: 'Idea', find: 'beans', replace: 'peas' }, true],
    ['rename_note', { note: 'Idea', title: 'Seeds' }, true],
    ['trash_note', { note: 'Root' }, true],
    ['move_note', { note: 'Loose', folder: 'Archive' }, false],
    ['create_collection', { name: 'Garden', kind: 'project' }, false],
    ['create_folder', { name: 'Drafts', parent: 'Projects/Website' }, false],
    ['rename_folder', { folder: 'Projects/Website', name: 'Site' }, true],
    ['move_folder', { folder: 'Projects/Empty', parent: 'Archive' }, true],
    ['trash_folder', { folder: 'Resources/Recipes' }, true],
];

function snapshot(vault) {
    const files = [];
    const walk = (folder) => {
        for (const item of fs.readdirSync(folder, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
            const full = path.join(folder, item.name);
            if (item.isDirectory())
                walk(full);
            files.push([path.relative(vault, full), item.isDirectory() ? null : fs.readFileSync(full, 'utf8')]);
        }
    };
    walk(vault);
    return files;
}

for (const level of ['always', 'important', 'trusted']) {
    test(`at the approval level ${level}, the changes that must wait are queued and change nothing`, async () => {
        await withVault(level, async (w) => {
            for (const [name, args, changesWhatExists] of calls) {
                const waits = level === 'always' || (level === 'important' && changesWhatExists);
                const before = snapshot(w.vault);
                const proposals = readProposals(w.support).length;
                const logged = w.log().length;
                const reply = await w.call(name, args);
                assert.equal(reply.isError, false, `${name}: ${reply.text}`);
                if (waits) {
                    const answer = JSON.parse(reply.text);
                    assert.equal(answer.status, 'waiting_for_approval', name);
                    assert.equal(answer.message, 'Nothing has changed yet. The user reviews this in Zelk, and only they can approve it.');
                    assert.deepEqual(snapshot(w.vault), before, name);
                    assert.equal(w.log().length, logged, name);
                    const queued = readProposals(w.support);
                    assert.equal(queued.length, proposals + 1, name);
                    assert.equal(queued[queued.length - 1].tool, name);
                    assert.deepEqual(JSON.parse(queued[queued.length - 1].arguments), args);
                } else {
                    assert.notDeepEqual(snapshot(w.vault), before, name);
                    assert.equal(w.log().length, logged + 1, name);
                    assert.equal(readProposals(w.support).length, proposals, name);
                }
            }
        });
    });
}

test('each changing tool is refused while its capability is off', async () => {
    const vault = copyVault();
    const support = supportFolder({ vaultPath: vault, canRead: true, canSearch: true, approval: 'trusted' });
    const session = await connect(support, { XDG_DATA_HOME: tempFolder('zelk-data-') });
    try {
        const before = snapshot(vault);
        for (const [name, args] of calls) {
            const reply = await callTool(session.client, name, args);
            assert.equal(reply.isError, true, name);
            assert.match(reply.text, / is turned off in Zelk\.$/, name);
        }
        assert.deepEqual(snapshot(vault), before);
        assert.deepEqual(readLog(support), []);
    } finally {
        await session.close();
    }
});

test('a change whose log entry cannot be written fails with the write\'s error and stands', async () => {
    await withVault('trusted', async (w) => {
        // A folder where the log file should be: every append fails, whoever runs the tests.
        fs.mkdirSync(path.join(w.support, 'ai-actions.jsonl'));
        for (const [name, args, changed] of [
            ['create_note', { title: 'Unlogged' }, () => w.exists('Inbox/Unlogged.md')],
            ['create_folder', { name: 'Unlogged', parent: 'Archive' }, () => w.exists('Archive/Unlogged')],
            ['trash_folder', { folder: 'Projects/Empty' }, () => !w.exists('Projects/Empty')],
        ]) {
            const reply = await w.call(name, args);
            assert.equal(reply.isError, true, name);
            assert.match(reply.text, /ai-actions\.jsonl/, name);
            assert.ok(changed(), name);
        }
    });
});
