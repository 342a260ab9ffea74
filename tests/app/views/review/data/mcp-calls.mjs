// Runs tool calls against the built zelk-mcp through the official SDK client, in one session
// over a support directory: node mcp-calls.mjs SUPPORT '[{"name":..., "arguments":{...}}, ...]'.
// Prints one JSON array of {isError, text}, one per call.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [support, calls] = process.argv.slice(2);
const harness = await import(pathToFileURL(path.join(process.env.ZELK_MCP_CLIENT_DIR, 'harness.mjs')).href);
const session = await harness.connect(support);
const results = [];
try {
    for (const call of JSON.parse(calls)) {
        const { isError, text } = await harness.callTool(session.client, call.name, call.arguments ?? {});
        results.push({ isError, text });
    }
} finally {
    await session.close();
}
process.stdout.write(JSON.stringify(results));
