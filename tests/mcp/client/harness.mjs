// Starts the built zelk-mcp through the official SDK client over standard input and output,
// with its own support directory, and keeps what the program writes to standard error.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const dataFolder = path.resolve(here, '..', 'data');

export const program = process.env.ZELK_MCP
    ?? path.resolve(here, '..', '..', '..', 'build', 'mcp', 'zelk-mcp');

const temporaries = [];
process.on('exit', () => {
    for (const folder of temporaries)
        fs.rmSync(folder, { recursive: true, force: true });
});

export function tempFolder(prefix = 'zelk-mcp-') {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    temporaries.push(folder);
    return folder;
}

// A support directory; `access` (an object) becomes its ai-access.json when given.
export function supportFolder(access) {
    const folder = tempFolder('zelk-support-');
    if (access !== undefined)
        fs.writeFileSync(path.join(folder, 'ai-access.json'), JSON.stringify(access, null, 2));
    return folder;
}

// A fresh copy of a fixture vault below tests/mcp/data.
export function copyVault(name = 'vault') {
    const target = path.join(tempFolder('zelk-vault-'), name);
    fs.cpSync(path.join(dataFolder, name), target, { recursive: true });
    return target;
}

export const allFlags = {
    canRead: true, canSearch: true, canFile: true, canCreateNotes: true, canCreateFolders: true,
    canAppend: true, canEditNotes: true, canManageTasks: true, canEditDiagrams: true,
    canManageFolders: true, canTrash: true, canSync: true, canReadEmail: true,
    canDraftEmail: true, canManageEmail: true,
};

export async function connect(support, extraEnv = {}) {
    const transport = new StdioClientTransport({
        command: program,
        args: [],
        env: { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: support, ZELK_SUPPORT_DIR: support, ...extraEnv },
        stderr: 'pipe',
    });
    let stderr = '';
    transport.stderr.on('data', (chunk) => { stderr += chunk.toString(); });
    const client = new Client({ name: 'zelk-tests', version: '1.0.0' });
    await client.connect(transport);
    return {
        client,
        stderr: () => stderr,
        pid: () => transport.pid,
        async close() { await client.close(); },
    };
}

// Calls a tool and returns { isError, text } of its single content item.
export async function callTool(client, name, args = {}) {
    const result = await client.callTool({ name, arguments: args });
    if (result.content.length !== 1)
        throw new Error(`expected one content item, got ${JSON.stringify(result.content)}`);
    return { isError: result.isError === true, text: result.content[0].text, item: result.content[0] };
}

export async function callJSON(client, name, args = {}) {
    const { isError, text } = await callTool(client, name, args);
    if (isError)
        throw new Error(`${name} failed: ${text}`);
    return JSON.parse(text);
}

export function readLog(support) {
    const file = path.join(support, 'ai-actions.jsonl');
    if (!fs.existsSync(file))
        return [];
    // The server's entries name the vault they were taken in; the tests compare what else they record.
    return fs.readFileSync(file, 'utf8').split('\n').filter((line) => line !== '').map((line) => {
        const { vaultPath, ...entry } = JSON.parse(line);
        return entry;
    });
}

export function readProposals(support) {
    const file = path.join(support, 'proposals.json');
    if (!fs.existsSync(file))
        return [];
    return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// Every file below `vault` with its text, by vault-relative path.
export function vaultFiles(vault) {
    const out = {};
    for (const entry of fs.readdirSync(vault, { recursive: true, withFileTypes: true })) {
        const full = path.join(entry.parentPath ?? entry.path, entry.name);
        if (entry.isFile())
            out[path.relative(vault, full)] = fs.readFileSync(full, 'utf8');
    }
    return out;
}

// Runs `calls` and gives back its result and the log entries it added, each checked to be a
// fresh, not undone entry and then stripped of its id, date and isUndone.
export async function loggedDuring(support, calls) {
    const start = readLog(support).length;
    const result = await calls();
    const entries = readLog(support).slice(start);
    for (const entry of entries) {
        if (!/^[0-9A-F-]{36}$/i.test(entry.id) || entry.isUndone !== false || typeof entry.date !== 'string')
            throw new Error(`not a fresh entry: ${JSON.stringify(entry)}`);
        delete entry.id;
        delete entry.date;
        delete entry.isUndone;
    }
    return { result, entries };
}

// Calls that must each fail with exactly their message, leaving every file of the vault and
// the action log as they were. `cases` holds [tool, arguments, message] rows.
export async function expectRefusals(client, support, vault, cases) {
    const files = vaultFiles(vault);
    const logSize = readLog(support).length;
    for (const [tool, args, message] of cases) {
        const { isError, text } = await callTool(client, tool, args);
        const label = `${tool} ${JSON.stringify(args)}`;
        if (!isError || text !== message)
            throw new Error(`${label}: expected the error ${JSON.stringify(message)}, got ${isError ? 'the error' : 'the result'} ${JSON.stringify(text)}`);
    }
    if (JSON.stringify(vaultFiles(vault)) !== JSON.stringify(files))
        throw new Error('a refused call changed the vault');
    if (readLog(support).length !== logSize)
        throw new Error('a refused call wrote to the action log');
}
