// The diagram tools on the planning fixture vault, through the official SDK client: lookups by
// path and title, the files they write (read back by Python's own JSON reader), all-or-nothing
// changes, the Trash, the log entries undo reads, and which calls wait at each approval level.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
    allFlags, callJSON, callTool, connect, copyVault, expectRefusals, loggedDuring, readProposals, supportFolder, tempFolder,
    vaultFiles,
} from './harness.mjs';

let support;
let dataHome;
let session;
let client;
let vault;

// Modification times, newest first, so that the listing order is decided by them.
const stamps = [
    ['Areas/Home/Rooms.canvas', '2025-03-07T14:05:09Z'],
    ['Projects/Site/Flow.canvas', '2025-03-06T10:00:00Z'],
    ['Resources/Broken.canvas', '2025-03-05T10:00:00Z'],
    ['Areas/Home/Flow.canvas', '2025-03-04T10:00:00Z'],
];

function useVault(approval = 'trusted', flags = allFlags) {
    vault = copyVault('planning');
    for (const [file, stamp] of stamps)
        fs.utimesSync(path.join(vault, file), new Date(stamp), new Date(stamp));
    fs.writeFileSync(path.join(support, 'ai-access.json'), JSON.stringify({ vaultPath: vault, ...flags, approval }));
}

const bytes = (file) => fs.readFileSync(path.join(vault, file));
const exists = (file) => fs.existsSync(path.join(vault, file));

// The file as Python's json module reads it: an independent reader of what we wrote.
function pythonReads(file) {
    const run = spawnSync('python3', ['-c', 'import json, sys; print(json.dumps(json.load(open(sys.argv[1], encoding="utf-8"))))',
        path.join(vault, file)], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    return JSON.parse(run.stdout);
}

before(async () => {
    support = supportFolder();
    dataHome = tempFolder('zelk-data-');
    useVault();
    session = await connect(support, { XDG_DATA_HOME: dataHome });
    client = session.client;
});

after(async () => {
    await session.close();
    assert.equal(session.stderr(), '');
});

const flow = {
    nodes: [
        { id: 'a', type: 'text', text: 'Start', shape: 'rectangle', x: 0, y: 0, width: 200, height: 80 },
        { id: 'b', type: 'text', text: 'End', shape: 'rectangle', x: 320, y: 0, width: 200, height: 80, color: '4' },
    ],
    edges: [{ id: 'e1', from: 'a', to: 'b', line: 'curved', start_arrow: false, end_arrow: true, label: 'then' }],
    strokes: [],
};

test('list_diagrams lists every folder\'s diagrams newest first, with their embed lines', async () => {
    useVault();
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'list_diagrams'));
    assert.deepEqual(entries, []);
    assert.deepEqual(result, {
        total: 4,
        diagrams: stamps.map(([file, modified]) => {
            const title = path.basename(file, '.canvas');
            return { path: file, title, modified, embed: `![[${title}.canvas]]` };
        }),
    });
    const cut = await callJSON(client, 'list_diagrams', { limit: 1 });
    assert.equal(cut.total, 4);
    assert.deepEqual(cut.diagrams.map((d) => d.path), ['Areas/Home/Rooms.canvas']);
    assert.equal((await callJSON(client, 'list_diagrams', { limit: 0 })).diagrams.length, 1);
});

test('read_diagram finds by path or by title in any case, and logs the read', async () => {
    useVault();
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'read_diagram', { diagram: 'Projects/Site/Flow.canvas' }));
    assert.deepEqual(result, { ...flow, path: 'Projects/Site/Flow.canvas', title: 'Flow', embed: '![[Flow.canvas]]' });
    assert.deepEqual(entries, [{ kind: 'read', title: 'Flow' }]);
    const rooms = await callJSON(client, 'read_diagram', { diagram: 'rOOMS' });
    assert.equal(rooms.path, 'Areas/Home/Rooms.canvas');
    assert.deepEqual(rooms.nodes.map((node) => node.text), ['Kitchen']);
    // A path matches exactly, not ignoring case.
    assert.equal((await callTool(client, 'read_diagram', { diagram: 'areas/home/rooms.canvas' })).text,
        'No diagram matches "areas/home/rooms.canvas".');
});

test('read_diagram refuses a missing, unknown or shared name without logging; a broken file is logged, then fails', async () => {
    useVault();
    await expectRefusals(client, support, vault, [
        ['read_diagram', {}, 'A diagram path or title is required.'],
        ['read_diagram', { diagram: '' }, 'A diagram path or title is required.'],
        ['read_diagram', { diagram: 3 }, 'A diagram path or title is required.'],
        ['read_diagram', { diagram: 'Nope' }, 'No diagram matches "Nope".'],
        ['read_diagram', { diagram: 'flow' }, 'Several diagrams match. Use one of these paths: Projects/Site/Flow.canvas, Areas/Home/Flow.canvas'],
    ]);
    const { result, entries } = await loggedDuring(support, () => callTool(client, 'read_diagram', { diagram: 'Broken' }));
    assert.equal(result.isError, true);
    assert.match(result.text, /^The diagram can't be read: /);
    assert.deepEqual(entries, [{ kind: 'read', title: 'Broken' }]);
});

test('create_diagram writes a file any JSON reader accepts, in the resources folder\'s Diagrams by default', async () => {
    useVault();
    assert.equal(exists('Resources/Diagrams'), false);
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'create_diagram', {
        title: 'Launch',
        add_nodes: [{ id: 'x', text: 'One' }, { id: 'y', text: 'Two', shape: 'diamond', color: '#00AA88' }],
        add_edges: [{ from: 'x', to: 'y', label: 'next' }],
        direction: 'down',
    }));
    assert.equal(result.path, 'Resources/Diagrams/Launch.canvas');
    assert.equal(result.embed, '![[Launch.canvas]]');
    assert.deepEqual(result.diagram.nodes.map((node) => [node.id, node.text, node.shape]), [['x', 'One', 'rectangle'], ['y', 'Two', 'diamond']]);
    assert.equal(result.diagram.edges.length, 1);
    assert.deepEqual(entries, [{ kind: 'createNote', title: 'Launch', noteID: 'Resources/Diagrams/Launch.canvas', toFolder: 'Resources/Diagrams' }]);

    const file = pythonReads('Resources/Diagrams/Launch.canvas');
    assert.deepEqual(file.nodes.map((node) => node.id), ['x', 'y']);
    assert.deepEqual([file.edges[0].fromNode, file.edges[0].toNode, file.edges[0].label], ['x', 'y', 'next']);
    // What read_diagram gives back is what create_diagram said it wrote.
    const read = await callJSON(client, 'read_diagram', { diagram: result.path });
    assert.deepEqual({ nodes: read.nodes, edges: read.edges, strokes: read.strokes }, result.diagram);
});

test('create_diagram picks a free name and a given folder, and the embed names the file made', async () => {
    useVault();
    const taken = await callJSON(client, 'create_diagram', { title: 'Rooms', folder: 'Areas/Home' });
    assert.deepEqual([taken.path, taken.embed], ['Areas/Home/Rooms 2.canvas', '![[Rooms 2.canvas]]']);
    assert.deepEqual(taken.diagram, { nodes: [], edges: [], strokes: [] });
    assert.deepEqual(pythonReads('Areas/Home/Rooms 2.canvas'), { nodes: [], edges: [] });
    const odd = await loggedDuring(support, () => callJSON(client, 'create_diagram', { title: 'Plan: a/b?', folder: 'Projects' }));
    assert.deepEqual([odd.result.path, odd.result.embed], ['Projects/Plan a b.canvas', '![[Plan a b.canvas]]']);
    assert.deepEqual(odd.entries, [{ kind: 'createNote', title: 'Plan: a/b?', noteID: 'Projects/Plan a b.canvas', toFolder: 'Projects' }]);

    // A "Diagramas" folder among the resources is the default.
    fs.mkdirSync(path.join(vault, 'Resources/Diagramas'));
    assert.equal((await callJSON(client, 'create_diagram', { title: 'Mapa' })).path, 'Resources/Diagramas/Mapa.canvas');
});

test('create_diagram refuses before any file is made', async () => {
    useVault();
    const folderMessage = "That folder doesn't exist. Use list_folders to see the options.";
    await expectRefusals(client, support, vault, [
        ['create_diagram', {}, 'A title is required.'],
        ['create_diagram', { title: '' }, 'A title is required.'],
        ['create_diagram', { title: 'X', folder: 'Nowhere' }, folderMessage],
        ['create_diagram', { title: 'X', folder: '' }, folderMessage],
        ['create_diagram', { title: 'X', folder: 'Projects Archive' }, folderMessage],
        ['create_diagram', { title: 'X', add_nodes: [{ id: 'a', text: 'A' }], add_edges: [{ from: 'a', to: 'zz' }] },
            'A connection needs a from and a to that are nodes in this diagram.'],
        ['create_diagram', { title: '...' }, "That name can't be used for a file."],
        ['create_diagram', { title: '/' }, "That name can't be used for a file."],
    ]);
    // Not even the default folder is made for a call that fails.
    assert.equal(exists('Resources/Diagrams'), false);
});

test('update_diagram applies every change, logs the text before and after, and writes valid JSON', async () => {
    useVault();
    const before = bytes('Areas/Home/Rooms.canvas').toString('utf8');
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'update_diagram', {
        diagram: 'Rooms',
        add_nodes: [{ id: 'h', text: 'Hall' }],
        add_edges: [{ from: 'k', to: 'h' }],
        update_nodes: [{ id: 'k', text: 'Big kitchen', color: '2' }],
    }));
    assert.equal(result.path, 'Areas/Home/Rooms.canvas');
    assert.deepEqual(result.diagram.nodes.map((node) => [node.id, node.text]), [['k', 'Big kitchen'], ['h', 'Hall']]);
    const after = bytes('Areas/Home/Rooms.canvas').toString('utf8');
    assert.deepEqual(entries, [{ kind: 'edit', title: 'Rooms', noteID: 'Areas/Home/Rooms.canvas', before, after }]);
    const file = pythonReads('Areas/Home/Rooms.canvas');
    assert.deepEqual(file.nodes.map((node) => [node.id, node.text, node.color]), [['k', 'Big kitchen', '2'], ['h', 'Hall', undefined]]);
    assert.deepEqual([file.edges[0].fromNode, file.edges[0].toNode], ['k', 'h']);
});

test('a failed update_diagram leaves the file byte for byte as it was', async () => {
    useVault();
    const original = bytes('Projects/Site/Flow.canvas');
    await expectRefusals(client, support, vault, [
        ['update_diagram', {}, 'A diagram path or title is required.'],
        ['update_diagram', { diagram: 'Nope', add_nodes: [{ text: 'A' }] }, 'No diagram matches "Nope".'],
        // One valid change and one invalid one: neither lands.
        ['update_diagram', { diagram: 'Projects/Site/Flow.canvas', add_nodes: [{ id: 'c', text: 'More' }], remove_edges: ['e1'],
            add_edges: [{ from: 'a', to: 'nowhere' }] }, 'A connection needs a from and a to that are nodes in this diagram.'],
    ]);
    const broken = bytes('Resources/Broken.canvas');
    const { result } = await loggedDuring(support, () => callTool(client, 'update_diagram', { diagram: 'Broken', add_nodes: [{ text: 'A' }] }));
    assert.equal(result.isError, true);
    assert.match(result.text, /^The diagram can't be read: /);
    assert.deepEqual(bytes('Resources/Broken.canvas'), broken);
    assert.deepEqual(bytes('Projects/Site/Flow.canvas'), original);
});

test('rename_diagram renames within the folder, except to its own file name', async () => {
    useVault();
    const same = await loggedDuring(support, () => callJSON(client, 'rename_diagram', { diagram: 'Areas/Home/Rooms.canvas', title: 'Rooms' }));
    assert.deepEqual(same, { result: { path: 'Areas/Home/Rooms.canvas' }, entries: [] });
    // A title that cleans to the file's own name leaves it in place too: embeds keep working.
    for (const title of ['Rooms?', ' Rooms ', 'Rooms:']) {
        const cleaned = await loggedDuring(support, () => callJSON(client, 'rename_diagram', { diagram: 'Areas/Home/Rooms.canvas', title }));
        assert.deepEqual(cleaned, { result: { path: 'Areas/Home/Rooms.canvas' }, entries: [] }, title);
    }
    assert.equal(exists('Areas/Home/Rooms 2.canvas'), false);

    // Another letter case is a rename.
    const cased = await loggedDuring(support, () => callJSON(client, 'rename_diagram', { diagram: 'Areas/Home/Rooms.canvas', title: 'rooms' }));
    assert.deepEqual(cased, {
        result: { path: 'Areas/Home/rooms.canvas' },
        entries: [{ kind: 'rename', title: 'Rooms', noteID: 'Areas/Home/rooms.canvas', fromFolder: 'Areas/Home/Rooms.canvas', toFolder: 'Areas/Home/rooms.canvas' }],
    });
    // A taken name gets a number.
    assert.deepEqual(await callJSON(client, 'rename_diagram', { diagram: 'Areas/Home/rooms.canvas', title: 'Flow' }), { path: 'Areas/Home/Flow 2.canvas' });
    assert.equal(exists('Areas/Home/rooms.canvas'), false);
    await expectRefusals(client, support, vault, [
        ['rename_diagram', { title: 'X' }, 'A diagram path or title is required.'],
        ['rename_diagram', { diagram: 'Broken' }, 'A new title is required.'],
        ['rename_diagram', { diagram: 'Broken', title: '' }, 'A new title is required.'],
        ['rename_diagram', { diagram: 'Broken', title: '.hidden' }, "That name can't be used for a file."],
    ]);
});

test('trash_diagram moves the file into the real Trash and logs where it went', async () => {
    useVault();
    const original = bytes('Areas/Home/Rooms.canvas');
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'trash_diagram', { diagram: 'Rooms' }));
    assert.deepEqual(result, { trashed: 'Areas/Home/Rooms.canvas' });
    assert.equal(exists('Areas/Home/Rooms.canvas'), false);
    assert.equal(entries.length, 1);
    const [{ trashedTo, ...rest }] = entries;
    assert.deepEqual(rest, { kind: 'trash', title: 'Rooms', noteID: 'Areas/Home/Rooms.canvas' });
    const trashFiles = path.join(dataHome, 'Trash', 'files');
    assert.equal(path.dirname(trashedTo), trashFiles);
    assert.deepEqual(fs.readFileSync(trashedTo), original);
    const info = fs.readFileSync(path.join(dataHome, 'Trash', 'info', `${path.basename(trashedTo)}.trashinfo`), 'utf8');
    assert.match(info, /^\[Trash Info\]\nPath=.*Rooms\.canvas\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n$/);
    assert.deepEqual((await callJSON(client, 'list_diagrams')).diagrams.map((d) => d.path),
        ['Projects/Site/Flow.canvas', 'Resources/Broken.canvas', 'Areas/Home/Flow.canvas']);
    await expectRefusals(client, support, vault, [['trash_diagram', { diagram: 'Rooms' }, 'No diagram matches "Rooms".']]);
});

test('the permissions refuse the diagram tools that they turn off', async () => {
    useVault('trusted', { ...allFlags, canRead: false, canEditDiagrams: false, canTrash: false });
    const args = { diagram: 'Rooms', title: 'New' };
    await expectRefusals(client, support, vault, [
        ['list_diagrams', {}, 'Reading notes is turned off in Zelk.'],
        ['read_diagram', args, 'Reading notes is turned off in Zelk.'],
        ['create_diagram', args, 'Creating and editing diagrams is turned off in Zelk.'],
        ['update_diagram', args, 'Creating and editing diagrams is turned off in Zelk.'],
        ['rename_diagram', args, 'Creating and editing diagrams is turned off in Zelk.'],
        ['trash_diagram', args, 'Moving things to the Trash is turned off in Zelk.'],
    ]);
});

test('which diagram changes wait for approval at each level', async () => {
    const calls = [
        ['create_diagram', { title: 'Launch' }],
        ['update_diagram', { diagram: 'Rooms', add_nodes: [{ id: 'h', text: 'Hall' }] }],
        ['rename_diagram', { diagram: 'Projects/Site/Flow.canvas', title: 'Steps' }],
        ['trash_diagram', { diagram: 'Broken' }],
    ];
    const levels = [
        ['always', ['create_diagram', 'update_diagram', 'rename_diagram', 'trash_diagram']],
        ['important', ['update_diagram', 'rename_diagram', 'trash_diagram']],
        ['trusted', []],
    ];
    for (const [level, waiting] of levels) {
        useVault(level);
        fs.rmSync(path.join(support, 'proposals.json'), { force: true });
        for (const [tool, args] of calls) {
            const before = vaultFiles(vault);
            const { result, entries } = await loggedDuring(support, () => callJSON(client, tool, args));
            if (waiting.includes(tool)) {
                assert.deepEqual(result.status, 'waiting_for_approval', `${level} ${tool}`);
                assert.deepEqual(entries, []);
                assert.deepEqual(vaultFiles(vault), before, `${level} ${tool}`);
            } else {
                assert.equal(entries.length, 1, `${level} ${tool}`);
                assert.notDeepEqual(vaultFiles(vault), before, `${level} ${tool}`);
            }
        }
        const proposals = readProposals(support);
        assert.deepEqual(proposals.map((p) => p.tool), waiting, level);
        const titles = { create_diagram: 'Launch', update_diagram: 'Rooms', rename_diagram: 'Steps', trash_diagram: 'Broken' };
        for (const proposal of proposals)
            assert.equal(proposal.title, titles[proposal.tool]);
    }
});
