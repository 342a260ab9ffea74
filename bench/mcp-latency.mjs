// Latency and memory of zelk-mcp as an MCP client sees it, on generated vaults of 1,000, 10,000
// and 100,000 notes (about 2.2 KB each, most holding accented or capitalised words), each figure
// beside its peer in the same run: search_notes beside `rg -c WORD VAULT`; read_note beside `cat`
// of that file through a process; list_notes and list_tags beside `rg --files VAULT`; the first
// call of a fresh server beside `rg -c`; the server's resident memory after that first search, and
// its peak and steady resident memory, beside the vault's Markdown bytes. Then create_note,
// update_note and add_task beside `rg -c`. Medians in milliseconds.
//
//   node bench/mcp-latency.mjs [path/to/zelk-mcp] [--runs N] [--sizes 1000,10000,100000]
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
const sizesAt = args.indexOf('--sizes');
const sizes = sizesAt >= 0 ? args[sizesAt + 1].split(',').map(Number) : [1000, 10000, 100000];
const programArg = args.find((arg, i) => !arg.startsWith('--') && (runsAt < 0 || i !== runsAt + 1) && (sizesAt < 0 || i !== sizesAt + 1));
if (programArg)
    process.env.ZELK_MCP = path.resolve(programArg);
const { connect, supportFolder } = await import(path.join(here, '..', 'tests', 'mcp', 'client', 'harness.mjs'));

const word = 'marzipan';
const vocabulary = ('garden project meeting budget plan review draft launch client design notes idea ' +
    'research summary follow call email report team quarter goal task schedule website copy domain ' +
    'recipe bread flour water salt running health reading article soil beans coffee café naïve Zürich ' +
    'Straße déjà résumé jalapeño — Über École').split(' ');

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
        const paragraphs = 10 + Math.floor(next() * 5);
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

function markdownBytes(folder) {
    let total = 0;
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
        const place = path.join(folder, entry.name);
        if (entry.isDirectory())
            total += markdownBytes(place);
        else if (entry.name.endsWith('.md'))
            total += fs.statSync(place).size;
    }
    return total;
}

// Peak and current resident memory of a process, in bytes.
function residentMemory(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))[1]) * 1024;
    return { peak: field('VmHWM'), steady: field('VmRSS') };
}

function timeProcess(program, programArgs) {
    const start = performance.now();
    const run = spawnSync(program, programArgs, { encoding: 'utf8', maxBuffer: 1 << 30 });
    const elapsed = performance.now() - start;
    if (run.status !== 0)
        throw new Error(`${program} failed: ${run.stderr}`);
    return { elapsed, text: run.stdout };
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
for (const count of sizes) {
    const vault = makeVault(count);
    const bytes = markdownBytes(vault);
    // Changes run at once, as a trusted assistant's do, so each call times the change itself.
    const support = supportFolder({
        vaultPath: vault, canRead: true, canSearch: true, canCreateNotes: true, canEditNotes: true, approval: 'trusted',
    });
    // The big vault gets fewer rounds; every contender still runs the same number.
    const rounds = count >= 100000 ? Math.min(runs, 7) : runs;
    const row = { count, bytes };
    // The page cache holds the vault for every contender; then the first call of a fresh server.
    timeRipgrep(vault);
    {
        const firsts = [];
        const rgs = [];
        const afterFirst = [];
        for (let run = 0; run < Math.min(rounds, 3); ++run) {
            const fresh = await connect(support);
            try {
                firsts.push((await timeCall(fresh.client, 'search_notes', { query: word, limit: 20 })).elapsed);
                // The fresh server's memory once its answer is in.
                afterFirst.push(residentMemory(fresh.pid()).steady);
            } finally {
                await fresh.close();
            }
            rgs.push(timeRipgrep(vault).elapsed);
        }
        row.first = median(firsts);
        row.firstRg = median(rgs);
        row.afterFirst = median(afterFirst);
    }
    const session = await connect(support);
    try {
        const samples = {
            search_notes: [], rg: [], read_note: [], cat: [], list_notes: [], list_tags: [], files: [],
            create_note: [], update_note: [], rgChange: [],
        };
        let found = 0;
        let files = 0;
        await timeCall(session.client, 'list_notes', {});
        for (let run = 0; run < rounds; ++run) {
            const search = await timeCall(session.client, 'search_notes', { query: word, limit: 200 });
            samples.search_notes.push(search.elapsed);
            found = JSON.parse(search.text).total;
            const rg = timeRipgrep(vault);
            samples.rg.push(rg.elapsed);
            files = rg.files;
            const note = `Inbox/Note ${5 * run}.md`;
            samples.read_note.push((await timeCall(session.client, 'read_note', { note })).elapsed);
            samples.cat.push(timeProcess('cat', [path.join(vault, note)]).elapsed);
            samples.list_notes.push((await timeCall(session.client, 'list_notes', { limit: 50 })).elapsed);
            samples.list_tags.push((await timeCall(session.client, 'list_tags', {})).elapsed);
            samples.files.push(timeProcess('rg', ['--files', vault]).elapsed);
        }
        const steadyMemory = residentMemory(session.pid());
        for (let run = 0; run < rounds; ++run) {
            samples.create_note.push((await timeCall(session.client, 'create_note', {
                title: `Bench ${run}`, body: `Written by the benchmark, run ${run}.\n`, tags: ['bench'],
            })).elapsed);
            // The heading is the one place the note's own name stands after "# ".
            const edited = 5 * (run + rounds);
            samples.update_note.push((await timeCall(session.client, 'update_note', {
                note: `Inbox/Note ${edited}.md`, find: `# Note ${edited}\n`, replace: `# Note ${edited} (edited)\n`,
            })).elapsed);
            samples.rgChange.push(timeRipgrep(vault).elapsed);
        }
        if (found !== files)
            throw new Error(`search_notes found ${found} notes, rg ${files} files`);
        Object.assign(row, {
            found, rg: median(samples.rg), search: median(samples.search_notes), read: median(samples.read_note),
            cat: median(samples.cat), list: median(samples.list_notes), tags: median(samples.list_tags),
            files: median(samples.files), create: median(samples.create_note), update: median(samples.update_note),
            rgChange: median(samples.rgChange), peak: steadyMemory.peak, steady: steadyMemory.steady,
        });
        rows.push(row);
    } finally {
        await session.close();
        fs.rmSync(vault, { recursive: true, force: true });
    }
}

const ms = (value) => value.toFixed(1).padStart(8);
const times = (value, peer) => `${(value / peer).toFixed(2)}x`.padStart(7);
console.log(`Median over ${runs} calls (ms; fewer at 100,000 notes), "${word}" in the vault; each figure beside its peer in the same run`);
console.log('   notes    MB  matches | search_notes   rg -c        | read_note     cat         | list_notes  list_tags  rg --files      | first call   rg -c         | first MB peak MB steady MB (x vault)');
for (const row of rows) {
    const mb = (value) => (value / 1e6).toFixed(0).padStart(6);
    console.log(`${String(row.count).padStart(8)} ${mb(row.bytes)} ${String(row.found).padStart(8)} |`
        + `${ms(row.search)} ${ms(row.rg)} ${times(row.search, row.rg)} |`
        + `${ms(row.read)} ${ms(row.cat)} ${times(row.read, row.cat)} |`
        + `${ms(row.list)} ${ms(row.tags)} ${ms(row.files)} ${times(row.list, row.files)} ${times(row.tags, row.files)} |`
        + `${ms(row.first)} ${ms(row.firstRg)} ${times(row.first, row.firstRg)} |`
        + `${mb(row.afterFirst)} ${mb(row.peak)} ${mb(row.steady)} ${times(row.afterFirst, row.bytes)} ${times(row.peak, row.bytes)} ${times(row.steady, row.bytes)}`);
}
console.log('   notes | create_note update_note   rg -c');
for (const row of rows)
    console.log(`${String(row.count).padStart(8)} |${ms(row.create)} ${times(row.create, row.rgChange)}${ms(row.update)} ${times(row.update, row.rgChange)}${ms(row.rgChange)}`);
for (const row of rows.filter((r) => r.count >= 10000))
    console.log(`at ${row.count} notes: search_notes ${(row.search / row.rg).toFixed(2)}x rg -c (goal: at most 1x); `
        + `read_note ${row.read.toFixed(1)} ms (goal under 20 ms at 100,000); first call ${(row.first / row.firstRg).toFixed(2)}x rg -c `
        + `(goal: within 2x); memory after the first search ${(row.afterFirst / row.bytes).toFixed(2)}x the vault, `
        + `steady ${(row.steady / row.bytes).toFixed(2)}x (goal: within 2.5x)`);
