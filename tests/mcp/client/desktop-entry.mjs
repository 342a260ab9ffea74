// Starts the server that a Claude Desktop settings file registers as "zelk", as Claude Desktop
// does: the entry's command and args through the SDK's stdio transport, with the SDK's default
// environment. Prints what initialize and tools/list gave, as one JSON line.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import fs from 'node:fs';

const settings = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const entry = settings.mcpServers.zelk;
const transport = new StdioClientTransport({ command: entry.command, args: entry.args, stderr: 'pipe' });
let stderr = '';
transport.stderr.on('data', (chunk) => { stderr += chunk.toString(); });
const client = new Client({ name: 'claude-desktop-entry', version: '1.0.0' });
try {
    await client.connect(transport);
    const { tools } = await client.listTools();
    console.log(JSON.stringify({
        server: client.getServerVersion(),
        tools: tools.map((tool) => tool.name),
    }));
} catch (error) {
    console.error(String(error), stderr);
    process.exitCode = 1;
} finally {
    await client.close();
}
