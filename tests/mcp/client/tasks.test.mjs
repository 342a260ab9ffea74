// The task tools on the planning fixture vault, through the official SDK client: listing and
// its order, ids "note#line", the day and time checks, every refusal, the log entries undo
// reads, and which calls wait at each approval level.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
    allFlags, callJSON, callTool, connect, copyVault, expectRefusals, loggedDuring, readProposals, supportFolder, vaultFiles,
} from './harness.mjs';

let support;
let session;
let client;
let vault;

// A fresh copy of the vault for the next calls, at that approval level.
function useVault(approval = 'trusted', flags = allFlags) {
    vault = copyVault('planning');
    fs.writeFileSync(path.join(support, 'ai-access.json'), JSON.stringify({ vaultPath: vault, ...flags, approval }));
    return vault;
}

function read(file) {
    return fs.readFileSync(path.join(vault, file), 'utf8');
}

before(async () => {
    support = supportFolder();
    useVault();
    session = await connect(support);
    client = session.client;
});

after(async () => {
    await session.close();
    assert.equal(session.stderr(), '');
});

const siteTasks = 'Projects/Site/Tasks.md';
const ids = (result) => result.tasks.map((task) => task.id);
const allTasks = ['Areas/Home/Tarefas.md#0', `${siteTasks}#5`, `${siteTasks}#9`, `${siteTasks}#6`, `${siteTasks}#8`,
    `${siteTasks}#7`, `${siteTasks}#10`, 'Projects Archive/Old.md#0'];

test('list_tasks lists soonest due first, then by title in code-point order, and logs nothing', async () => {
    useVault();
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'list_tasks'));
    assert.deepEqual(entries, []);
    // Archived notes, stored conversations and fenced lines hold no listed task; upper-case
    // titles sort before lower-case ones; tasks without a day come last.
    assert.equal(result.total, 8);
    assert.deepEqual(ids(result), allTasks);
    assert.deepEqual(result.tasks[1], {
        id: `${siteTasks}#5`, title: 'Write the copy', text: 'Write the copy #site', status: 'todo', note: siteTasks,
        tags: ['site'], due: '2025-03-10', priority: 'high', duration_minutes: 45,
    });
    assert.deepEqual(result.tasks[3], {
        id: `${siteTasks}#6`, title: 'Pick fonts', text: 'Pick fonts', status: 'doing', note: siteTasks, tags: [],
        due: '2025-03-12', start: '09:30',
    });
    assert.deepEqual(result.tasks[6], {
        id: `${siteTasks}#10`, title: 'Read the brief', text: '[[Brief|Read the brief]] #site', status: 'todo',
        note: siteTasks, tags: ['site'], description_note: 'Brief',
    });
    // The reminder and the calendar block are not part of a record.
    assert.equal(Object.keys(result.tasks[0]).includes('reminder'), false);
});

test('list_tasks filters by status, folder and due day, and limits', async () => {
    useVault();
    const cases = [
        [{ status: 'doing' }, [`${siteTasks}#6`]],
        [{ status: 'done' }, [`${siteTasks}#7`]],
        [{ status: 'Done' }, []],
        [{ status: 3 }, allTasks],
        [{ folder: 'Projects' }, allTasks.filter((id) => id.startsWith('Projects/'))],
        [{ folder: 'Projects/Site' }, allTasks.filter((id) => id.startsWith('Projects/'))],
        [{ folder: 'Projects Archive' }, ['Projects Archive/Old.md#0']],
        [{ folder: 'Proj' }, []],
        [{ folder: '' }, allTasks],
        [{ due_by: '2025-03-10' }, ['Areas/Home/Tarefas.md#0', `${siteTasks}#5`]],
        [{ due_by: '2025-03-12', status: 'todo', folder: 'Projects' }, [`${siteTasks}#5`, `${siteTasks}#9`, `${siteTasks}#8`]],
        [{ due_by: '' }, []],
        // Its form is not checked: letters sort after every digit, "2025-03-1" before "2025-03-10".
        [{ due_by: 'soon' }, allTasks],
        [{ due_by: '2025-03-1' }, ['Areas/Home/Tarefas.md#0']],
        [{ due_by: '9999-12-31' }, allTasks],
    ];
    for (const [args, expected] of cases) {
        const result = await callJSON(client, 'list_tasks', args);
        assert.deepEqual(ids(result), expected, JSON.stringify(args));
        assert.equal(result.total, expected.length, JSON.stringify(args));
    }
    for (const [limit, count] of [[0, 1], [2, 2], [500, 8], ['3', 8], [2.5, 8]]) {
        const result = await callJSON(client, 'list_tasks', { limit });
        assert.equal(result.tasks.length, count, `limit ${limit}`);
        assert.equal(result.total, 8);
    }
});

test('add_task appends to the inbox task list, creating it as an application page', async () => {
    useVault();
    assert.equal(fs.existsSync(path.join(vault, 'Inbox/Tasks.md')), false);
    const first = await loggedDuring(support, () => callJSON(client, 'add_task', { text: 'Sort the mail\n\nand the post' }));
    assert.deepEqual(first.result, { note: 'Inbox/Tasks.md' });
    const created = read('Inbox/Tasks.md');
    assert.equal(created, '---\nzelk: true\n---\n- [ ] Sort the mail and the post\n');
    assert.deepEqual(first.entries, [{ kind: 'edit', title: 'Sort the mail\n\nand the post', noteID: 'Inbox/Tasks.md', after: created }]);

    const second = await loggedDuring(support, () => callJSON(client, 'add_task', { text: 'Call Ana', due: '2025-04-01', priority: 'low' }));
    assert.deepEqual(second.result, { note: 'Inbox/Tasks.md' });
    const grown = read('Inbox/Tasks.md');
    assert.equal(grown, created + '- [ ] Call Ana #due/2025-04-01 #prio/low\n');
    assert.deepEqual(second.entries, [{ kind: 'edit', title: 'Call Ana #prio/low', noteID: 'Inbox/Tasks.md', before: created, after: grown }]);

    const listed = await callJSON(client, 'list_tasks', { folder: 'Inbox' });
    assert.deepEqual(ids(listed), ['Inbox/Tasks.md#4', 'Inbox/Tasks.md#3']);
});

test('add_task appends to a folder\'s existing list under its own name, with the tags it adds', async () => {
    useVault();
    const before = read('Areas/Home/Tarefas.md');
    const { result, entries } = await loggedDuring(support, () =>
        callJSON(client, 'add_task', { text: 'Call Ana', priority: 'high', duration_minutes: 45, folder: 'Areas/Home', due: '2025-03-02' }));
    assert.deepEqual(result, { note: 'Areas/Home/Tarefas.md' });
    const after = read('Areas/Home/Tarefas.md');
    assert.equal(after, before + '- [ ] Call Ana #due/2025-03-02 #prio/high #dur/45\n');
    assert.deepEqual(entries, [{ kind: 'edit', title: 'Call Ana #prio/high #dur/45', noteID: 'Areas/Home/Tarefas.md', before, after }]);
    assert.equal(fs.existsSync(path.join(vault, 'Areas/Home/Tasks.md')), false);

    // The bounds of a duration are accepted; a due day in the text counts unless "due" is given.
    for (const minutes of [1, 1440])
        await callJSON(client, 'add_task', { text: `Takes ${minutes}`, duration_minutes: minutes, folder: 'Projects/Site' });
    await callJSON(client, 'add_task', { text: 'Dated in the text #due/2025-05-05', folder: 'Projects/Site' });
    await callJSON(client, 'add_task', { text: 'Dated twice #due/2025-05-05', due: '2025-06-06', folder: 'Projects/Site' });
    assert.deepEqual(read(siteTasks).split('\n').slice(-5), [
        '- [ ] Takes 1 #dur/1', '- [ ] Takes 1440 #dur/1440', '- [ ] Dated in the text #due/2025-05-05',
        '- [ ] Dated twice #due/2025-06-06', '',
    ]);
});

const dayMessage = 'Dates must be written as YYYY-MM-DD.';
const noTask = 'No task has that id. Use list_tasks to get a fresh one.';

test('add_task refuses, in its order, before anything is written', async () => {
    useVault();
    const folderMessage = "That folder doesn't exist. Use list_folders to see the options.";
    await expectRefusals(client, support, vault, [
        ['add_task', {}, "The task's text is required."],
        ['add_task', { text: '' }, "The task's text is required."],
        ['add_task', { text: 7 }, "The task's text is required."],
        ['add_task', { text: 'T', priority: 'urgent' }, 'Priority must be high or low.'],
        ['add_task', { text: 'T', priority: '' }, 'Priority must be high or low.'],
        ['add_task', { text: 'T', priority: 'High' }, 'Priority must be high or low.'],
        ['add_task', { text: 'T', duration_minutes: 0 }, 'Durations must be between 1 and 1440 minutes.'],
        ['add_task', { text: 'T', duration_minutes: 1441 }, 'Durations must be between 1 and 1440 minutes.'],
        ['add_task', { text: 'T', due: '' }, dayMessage],
        ['add_task', { text: 'T', due: 'tomorrow' }, dayMessage],
        ['add_task', { text: 'T', due: '2025-3-01' }, dayMessage],
        // A trailing line break would end the task line early and push the rest onto a line
        // of its own; digits of other scripts are no days either.
        ['add_task', { text: 'T', due: '2025-03-01\n' }, dayMessage],
        ['add_task', { text: 'T', due: '2025-03-01\n- [ ] injected' }, dayMessage],
        ['add_task', { text: 'T', due: '٢٠٢٥-٠٣-٠١' }, dayMessage],
        ['add_task', { text: 'T', due: '２０２５-03-01' }, dayMessage],
        ['add_task', { text: 'T', folder: '' }, folderMessage],
        ['add_task', { text: 'T', folder: 'Nowhere' }, folderMessage],
        ['add_task', { text: 'T', folder: 'Projects Archive' }, folderMessage],
        ['add_task', { text: 'T', folder: '../outside' }, folderMessage],
        // The first failing check is the one reported.
        ['add_task', { text: 'T', priority: 'x', duration_minutes: 0, due: 'x', folder: 'x' }, 'Priority must be high or low.'],
        ['add_task', { text: 'T', duration_minutes: 0, due: 'x', folder: 'x' }, 'Durations must be between 1 and 1440 minutes.'],
        ['add_task', { text: 'T', due: 'x', folder: 'x' }, dayMessage],
    ]);
});

test('add_task creates the inbox folder when no folder plays that role yet', async () => {
    useVault();
    fs.rmSync(path.join(vault, 'Inbox'), { recursive: true });
    assert.deepEqual(await callJSON(client, 'add_task', { text: 'First' }), { note: 'Inbox/Tasks.md' });
    assert.equal(read('Inbox/Tasks.md'), '---\nzelk: true\n---\n- [ ] First\n');
});

test('update_task changes, clears and keeps fields as the line rules say, and logs the line before', async () => {
    useVault();
    const original = read(siteTasks);
    const lines = () => read(siteTasks).split('\n');

    const first = await loggedDuring(support, () => callJSON(client, 'update_task', {
        task: `${siteTasks}#5`, status: 'done', priority: '', reminder: '07:15', duration_minutes: 1440, text: 'Write  all\nthe copy #due/2030-01-01',
    }));
    assert.deepEqual(first.result, { note: siteTasks });
    assert.equal(lines()[5], '- [x] Write all the copy #due/2025-03-10 #remind/07:15 #dur/1440');
    assert.deepEqual(first.entries, [{ kind: 'edit', title: 'Write the copy', noteID: siteTasks, before: original, after: read(siteTasks) }]);

    // No due day: the start time and the calendar block go with it.
    await callJSON(client, 'update_task', { task: `${siteTasks}#6`, due: '' });
    assert.equal(lines()[6], '- [ ] Pick fonts #status/doing');
    // A due day and a start time get a block of their own.
    await callJSON(client, 'update_task', { task: `${siteTasks}#6`, due: '2025-03-20', start: '23:59', text: '' });
    assert.match(lines()[6], /^- \[ \] Pick fonts #status\/doing #due\/2025-03-20 #at\/23:59 #block\/[0-9a-f]{8}$/);
    await callJSON(client, 'update_task', { task: `${siteTasks}#6`, start: '', priority: 'low' });
    assert.equal(lines()[6], '- [ ] Pick fonts #status/doing #due/2025-03-20 #prio/low');

    // An empty reminder clears it; no change at all still writes the line in its fixed form.
    await callJSON(client, 'update_task', { task: 'Areas/Home/Tarefas.md#0', reminder: '', start: '00:00' });
    assert.equal(read('Areas/Home/Tarefas.md'), '- [ ] Water the plants #due/2025-03-01 #at/00:00 #block/' +
        read('Areas/Home/Tarefas.md').split('#block/')[1]);
    await callJSON(client, 'update_task', { task: `${siteTasks}#9`, text: '' });
    assert.equal(lines()[9], '- [ ] Apple review #due/2025-03-12');

    // A task of an archived note is not listed, but its id still works.
    await callJSON(client, 'update_task', { task: 'Archive/Done.md#0', status: 'doing' });
    assert.equal(read('Archive/Done.md'), '- [ ] Archived task #status/doing #due/2024-12-01\n');
    assert.equal(lines().length, original.split('\n').length);
});

test('update_task refuses, in its order, before anything is written', async () => {
    useVault();
    const startMessage = 'Start times must be written as HH:MM.';
    const reminderMessage = 'Reminders must be written as HH:MM.';
    const task = `${siteTasks}#5`;
    await expectRefusals(client, support, vault, [
        ['update_task', {}, 'A task id from list_tasks is required.'],
        ['update_task', { task: '' }, 'A task id from list_tasks is required.'],
        ['update_task', { task: 5 }, 'A task id from list_tasks is required.'],
        ['update_task', { task: `${siteTasks}#4` }, noTask],
        ['update_task', { task: `${siteTasks}#99` }, noTask],
        ['update_task', { task: `${siteTasks}#12` }, noTask],
        ['update_task', { task: `Projects/Site/tasks.md#5` }, noTask],
        ['update_task', { task, status: 'Done' }, 'Status must be todo, doing or done.'],
        ['update_task', { task, status: '' }, 'Status must be todo, doing or done.'],
        ['update_task', { task, reminder: '7:15' }, reminderMessage],
        ['update_task', { task, start: '9:30' }, startMessage],
        ['update_task', { task, start: '24:00' }, startMessage],
        ['update_task', { task, start: '09:60' }, startMessage],
        ['update_task', { task, start: '09:30\n' }, startMessage],
        ['update_task', { task, start: '09:30\n- [ ] injected' }, startMessage],
        ['update_task', { task, start: '٠٩:٣٠' }, startMessage],
        ['update_task', { task, reminder: '08:00\n' }, reminderMessage],
        ['update_task', { task, duration_minutes: 0 }, 'Durations must be between 1 and 1440 minutes.'],
        ['update_task', { task, due: '2025-03-01\n' }, dayMessage],
        ['update_task', { task, due: 'today' }, dayMessage],
        ['update_task', { task, priority: 'medium' }, 'Priority must be high or low.'],
        ['update_task', { task, status: 'x', start: '9:30' }, 'Status must be todo, doing or done.'],
        ['update_task', { task, reminder: 'x', start: 'x', duration_minutes: 0, due: 'x', priority: 'x' }, reminderMessage],
        ['update_task', { task, start: 'x', duration_minutes: 0, due: 'x', priority: 'x' }, startMessage],
        ['update_task', { task, duration_minutes: 0, due: 'x', priority: 'x' }, 'Durations must be between 1 and 1440 minutes.'],
        ['update_task', { task, due: 'x', priority: 'x' }, dayMessage],
    ]);
});

test('an id names the line it was read from: a line added above moves the task away', async () => {
    useVault();
    const text = read(siteTasks);
    fs.writeFileSync(path.join(vault, siteTasks), text.replace('# Site\n', '# Site\nA new line.\n'));
    // #5 is now the blank line; #6 the task that was #5.
    await expectRefusals(client, support, vault, [['update_task', { task: `${siteTasks}#4`, status: 'done' }, noTask]]);
    await callJSON(client, 'update_task', { task: `${siteTasks}#6`, status: 'done' });
    assert.match(read(siteTasks).split('\n')[6], /^- \[x\] Write the copy/);
});

test('add_task_note makes the description note, links the task and logs two entries, edit first', async () => {
    useVault();
    const original = read(siteTasks);
    await expectRefusals(client, support, vault, [
        ['add_task_note', { task: `${siteTasks}#10` }, 'This task already has a note.'],
        ['add_task_note', {}, 'A task id from list_tasks is required.'],
        ['add_task_note', { task: `${siteTasks}#3` }, noTask],
    ]);
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'add_task_note', { task: `${siteTasks}#5` }));
    assert.deepEqual(result, { path: 'Projects/Site/Write the copy.md' });
    assert.equal(fs.existsSync(path.join(vault, 'Projects/Site/Write the copy.md')), true);
    assert.equal(read(siteTasks).split('\n')[5], '- [ ] [[Write the copy]] #site #due/2025-03-10 #prio/high #dur/45');
    assert.deepEqual(entries, [
        { kind: 'edit', title: 'Write the copy', noteID: siteTasks, before: original, after: read(siteTasks) },
        { kind: 'createNote', title: 'Write the copy', noteID: 'Projects/Site/Write the copy.md', toFolder: 'Projects/Site' },
    ]);
    const listed = await callJSON(client, 'list_tasks', { due_by: '2025-03-10', folder: 'Projects' });
    assert.equal(listed.tasks[0].description_note, 'Write the copy');
});

test('remove_task deletes exactly one line; the same id then names the next line or nothing', async () => {
    useVault();
    const original = read(siteTasks);
    const { result, entries } = await loggedDuring(support, () => callJSON(client, 'remove_task', { task: `${siteTasks}#9` }));
    assert.deepEqual(result, { note: siteTasks });
    const lines = original.split('\n');
    lines.splice(9, 1);
    assert.equal(read(siteTasks), lines.join('\n'));
    assert.deepEqual(entries, [{ kind: 'edit', title: 'Apple review', noteID: siteTasks, before: original, after: read(siteTasks) }]);

    // The brief's task moved up into line 9; after it goes, line 9 is blank.
    await callJSON(client, 'remove_task', { task: `${siteTasks}#9` });
    assert.doesNotMatch(read(siteTasks), /Read the brief/);
    await expectRefusals(client, support, vault, [['remove_task', { task: `${siteTasks}#9` }, noTask]]);
});

test('the permissions refuse the task tools that they turn off', async () => {
    useVault('trusted', { ...allFlags, canManageTasks: false, canRead: false });
    await expectRefusals(client, support, vault, [
        ['list_tasks', {}, 'Reading notes is turned off in Zelk.'],
        ...['add_task', 'update_task', 'add_task_note', 'remove_task'].map((tool) =>
            [tool, { text: 'T', task: `${siteTasks}#5` }, 'Managing tasks is turned off in Zelk.']),
    ]);
});

test('which task changes wait for approval at each level', async () => {
    const calls = {
        add_task: { text: 'Call Ana' },
        update_task: { task: `${siteTasks}#5`, status: 'done' },
        add_task_note: { task: `${siteTasks}#8` },
        remove_task: { task: `${siteTasks}#6` },
    };
    const levels = [
        ['always', ['add_task', 'update_task', 'add_task_note', 'remove_task']],
        ['important', ['remove_task']],
        ['trusted', []],
    ];
    for (const [level, waiting] of levels) {
        useVault(level);
        fs.rmSync(path.join(support, 'proposals.json'), { force: true });
        for (const [tool, args] of Object.entries(calls)) {
            const before = vaultFiles(vault);
            const { result, entries } = await loggedDuring(support, () => callJSON(client, tool, args));
            if (waiting.includes(tool)) {
                assert.deepEqual(Object.keys(result), ['message', 'proposal', 'status'], `${level} ${tool}`);
                assert.equal(result.status, 'waiting_for_approval');
                assert.deepEqual(entries, []);
                assert.deepEqual(vaultFiles(vault), before, `${level} ${tool}`);
            } else {
                assert.equal(entries.length >= 1, true, `${level} ${tool}`);
                assert.notDeepEqual(vaultFiles(vault), before, `${level} ${tool}`);
            }
        }
        const proposals = readProposals(support);
        assert.deepEqual(proposals.map((proposal) => proposal.tool), waiting, level);
        // A change to a task records its note, so approval refuses once that note changed.
        for (const proposal of proposals.filter((p) => p.tool !== 'add_task')) {
            assert.equal(proposal.notePath, siteTasks);
            assert.equal(proposal.before, fs.readFileSync(path.join(vault, siteTasks), 'utf8'));
            assert.equal(proposal.title, calls[proposal.tool].task);
        }
    }
});
