// Latency of zelk-mcp as an MCP client sees it: the official SDK client calls search_notes,
// list_notes, read_note, create_note and update_note on generated vaults of 1,000 and 10,000
// notes, and `rg -c WORD VAULT` runs on the same vault in the same run as the yardstick. Prints
// medians in milliseconds.
//
//   node bench/mcp-latency.mjs [path/to/zelk-mcp] [--runs N]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 15;
const programArg = args.find((arg, i) => !arg.startsWith('--') && (runsAt < 0 || i !== runsAt + 1));
if (programArg)
    process.env.ZELK_MCP = path.resolve(programArg);
const { connect, supportFolder } = await import(path.join(here, '..', 'tests', 'mcp', 'client', 'harness.mjs'));

const word = 'marzipan';
const vocabulary = ('garden project meeting budget plan review draft launch client design notes idea ' +
    'research summary follow call email report team quarter goal task schedule website copy domain ' +
    'recipe bread flour water salt running health reading article soil beans coffee').split(' ');

// A seeded generator, so every run writes the same vaults.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state * 1664525 + 1013904223) >>> 0;
        return state / 4294967296;
    };
}

const yesterday = new Date(Date.now() - 86400 * 1000);

function makeVault(count) {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), `zelk-bench-${count}-`));
    const next = random(count);
    const pick = (list) => list[Math.floor(next() * list.length)];
    const places = ['Inbox', 'Projects', 'Areas', 'Resources', 'Archive'];
    for (let i = 0; i < count; ++i) {
        const place = places[i % places.length];
        const folder = place === 'Inbox' ? place : path.join(place, `Folder ${i % 40}`);
        fs.mkdirSync(path.join(root, folder), { recursive: true });
        const lines = [`# Note ${i}`, ''];
        const paragraphs = 3 + Math.floor(next() * 5);
        for (let p = 0; p < paragraphs; ++p) {
            const words = [];
            for (let w = 0; w < 25; ++w)
                words.push(pick(vocabulary));
            // About one note in a hundred mentions the word.
            if (p === 0 && i % 97 === 0)
                words.splice(5, 0, word);
            lines.push(words.join(' ') + (next() < 0.3 ? ` #${pick(vocabulary)}` : ''), '');
        }
        if (next() < 0.3)
            lines.push(`- [ ] ${pick(vocabulary)} ${pick(vocabulary)} #due/2025-03-${String(1 + (i % 28)).padStart(2, '0')}`);
        if (next() < 0.5)
            lines.push(`See [[Note ${Math.floor(next() * count)}]].`);
        const file = path.join(root, folder, `Note ${i}.md`);
        fs.writeFileSync(file, lines.join('\n') + '\n');
        // Notes of a real vault were mostly changed long before a call; one changed just
        // before a scan is read again by the next one.
        fs.utimesSync(file, yesterday, yesterday);
    }
    return root;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function timeCall(client, name, callArgs) {
    const start = performance.now();
    const result = await client.callTool({ name, arguments: callArgs });
    const elapsed = performance.now() - start;
    if (result.isError)
        throw new Error(`${name} failed: ${result.content[0].text}`);
    return { elapsed, text: result.content[0].text };
}

function timeRipgrep(vault) {
    const start = performance.now();
    const run = spawnSync('rg', ['-c', word, vault], { encoding: 'utf8' });
    const elapsed = performance.now() - start;
    if (run.status !== 0)
        throw new Error(`rg failed: ${run.stderr}`);
    return { elapsed, files: run.stdout.split('\n').filter((line) => line !== '').length };
}

// add_task on its own generated 10,000-note vault, each call beside `rg -c` in the same run.
// The calls are made at the trusted level, so each one writes its line instead of waiting.
{
    const vault = makeVault(10000);
    const support = supportFolder({ vaultPath: vault, canRead: true, canManageTasks: true, approval: 'trusted' });
    const session = await connect(support);
    try {
        const samples = { add_task: [], rg: [] };
        await timeCall(session.client, 'list_tasks', { limit: 1 });
        timeRipgrep(vault);
        for (let run = 0; run < runs; ++run) {
            const added = await timeCall(session.client, 'add_task', { text: `Bench task ${run}`, due: '2025-03-10', priority: 'low' });
            if (JSON.parse(added.text).note !== 'Inbox/Tasks.md')
                throw new Error(`add_task answered ${added.text}`);
            samples.add_task.push(added.elapsed);
            samples.rg.push(timeRipgrep(vault).elapsed);
        }
        const lines = fs.readFileSync(path.join(vault, 'Inbox', 'Tasks.md'), 'utf8').split('\n').filter((line) => line.startsWith('- [ ] Bench task'));
        if (lines.length !== runs)
            throw new Error(`add_task wrote ${lines.length} lines for ${runs} calls`);
        const rg = median(samples.rg);
        const add = median(samples.add_task);
        console.log(`add_task at 10,000 notes: ${add.toFixed(1)} ms, rg -c ${rg.toFixed(1)} ms: ${(add / rg).toFixed(2)}x rg (goal: within 3x)`);
    } finally {
        await session.close();
        fs.rmSync(vault, { recursive: true, force: true });
    }
}

const rows = [];
for (const count of [1000, 10000]) {
    const vault = makeVault(count);
    // Changes run at once, as a trusted assistant's do, so each call times the change itself.
    const support = supportFolder({
        vaultPath: vault, canRead: true, canSearch: true, canCreateNotes: true, canEditNotes: true, approval: 'trusted',
    });
    const session = await connect(support);
    try {
        const samples = { search_notes: [], list_notes: [], read_note: [], create_note: [], update_note: [], rg: [] };
        let found = 0;
        let files = 0;
        // One warm-up round of each, so the page cache holds the vault for every contender.
        await timeCall(session.client, 'list_notes', {});
        timeRipgrep(vault);
        for (let run = 0; run < runs; ++run) {
            const search = await timeCall(session.client, 'search_notes', { query: word, limit: 200 });
            samples.search_notes.push(search.elapsed);
            found = JSON.parse(search.text).total;
            samples.list_notes.push((await timeCall(session.client, 'list_notes', { limit: 50 })).elapsed);
            samples.read_note.push((await timeCall(session.client, 'read_note', { note: `Inbox/Note ${5 * run}.md` })).elapsed);
            samples.create_note.push((await timeCall(session.client, 'create_note', {
                title: `Bench ${run}`, body: `Written by the benchmark, run ${run}.\n`, tags: ['bench'],
            })).elapsed);
            // The heading is the one place the note's own name stands after "# ".
            const edited = 5 * (run + runs);
            samples.update_note.push((await timeCall(session.client, 'update_note', {
                note: `Inbox/Note ${edited}.md`, find: `# Note ${edited}\n`, replace: `# Note ${edited} (edited)\n`,
            })).elapsed);
            const rg = timeRipgrep(vault);
            samples.rg.push(rg.elapsed);
            files = rg.files;
        }
        if (found !== files)
            throw new Error(`search_notes found ${found} notes, rg ${files} files`);
        const rg = median(samples.rg);
        rows.push({
            count, found, rg, search: median(samples.search_notes), list: median(samples.list_notes), read: median(samples.read_note),
            create: median(samples.create_note), update: median(samples.update_note),
        });
    } finally {
        await session.close();
        fs.rmSync(vault, { recursive: true, force: true });
    }
}

const ms = (value) => value.toFixed(1).padStart(8);
const ratio = (value, rg) => `${(value / rg).toFixed(2)}x`.padStart(7);
console.log(`Median latency over ${runs} calls (ms), "${word}" in the vault; ratio to rg -c in the same run`);
console.log('   notes  matches   rg -c  search_notes        list_notes        read_note         create_note       update_note');
const columns = ['search', 'list', 'read', 'create', 'update'];
for (const row of rows)
    console.log(`${String(row.count).padStart(8)} ${String(row.found).padStart(8)} ${ms(row.rg)}`
        + columns.map((column) => ` ${ms(row[column])} ${ratio(row[column], row.rg)}`).join(''));
const big = rows.find((row) => row.count === 10000);
for (const [name, column] of [['search_notes', 'search'], ['create_note', 'create'], ['update_note', 'update']])
    console.log(`${name} at 10,000 notes: ${(big[column] / big.rg).toFixed(2)}x rg (goal: within 3x)`);
