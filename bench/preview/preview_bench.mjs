#!/usr/bin/env node
// Loads the preview shell the way its pages and a person use it (not a test; prints figures):
//   - command round trips on one kept-alive connection, sequential (through node's HTTP client and
//     written by hand, without its cost) and from eight clients at once (targets: median <= 1 ms,
//     p99 <= 5 ms),
//   - commands from a browser page, over the browser's own kept-alive connections (same targets),
//   - page loads coming and going, each page sending a few commands,
//   - the preview's resident size from after a warm-up to after over ten thousand commands
//     and a hundred page loads (target: at most 2 MB of growth).
// Usage: node bench/preview/preview_bench.mjs [tamsel-preview, default build/bench/src/preview/
//        tamsel-preview] [bundle folder, default build/bench/page]
import {readFile} from "node:fs/promises";
import http from "node:http";
import net from "node:net";
import path from "node:path";

process.env.TAMSEL_PREVIEW =
    path.resolve(process.argv[2] ?? "build/bench/src/preview/tamsel-preview");
process.env.TAMSEL_PAGE_DIR = path.resolve(process.argv[3] ?? "build/bench/page");
const {launchBrowser, newPage} = await import("../../tests/page/support/browser.mjs");
const {startPreview} = await import("../../tests/page/support/preview.mjs");

const SEQUENTIAL = 3000, CLIENTS = 8, PER_CLIENT = 400, BROWSER = 1000;
const PAGE_LOADS = 100, PER_PAGE = 28; // 13,000 commands in all, after the warm-up

const percentile = (values, p) => [...values].sort(
    (a, b) => a - b)[Math.min(values.length - 1, Math.floor(p * values.length))];
const report = (label, ms) =>
    console.log(`${label}: median ${percentile(ms, 0.5).toFixed(2)} ms (target <= 1 ms), p99 ${
        percentile(ms, 0.99).toFixed(2)} ms (target <= 5 ms), max ${
        Math.max(...ms).toFixed(1)} ms over ${ms.length} commands`);

// The commands a main page sends most: two reads and a settings change that writes the file.
const command = (i) => [{cmd : "get_settings", args : {}},
                        {cmd : "list_packs", args : {}},
                        {cmd : "set_effects", args : {sparkles : i % 2 === 0, trail : false}},
][i % 3];

async function residentKb(pid) {
    const status = await readFile(`/proc/${pid}/status`, "utf8");
    return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]);
}

// One kept-alive connection, as a page's browser keeps it; `connections` counts those it opened.
function keptAliveClient(invokeUrl) {
    const agent = new http.Agent({keepAlive : true, maxSockets : 1});
    const client = {connections : 0, agent};
    let id = 1;
    client.invoke = (message) => new Promise((resolve, reject) => {
        const body = JSON.stringify({kind : "invoke", id : id++, ...message});
        const request = http.request(invokeUrl, {
            method : "POST",
            agent,
            headers :
                {"Content-Type" : "application/json", "Content-Length" : Buffer.byteLength(body)},
        });
        request.on("socket", (socket) => {
            if (!request.reusedSocket)
                client.connections++;
            socket.setNoDelay(true);
        });
        request.on("response", (response) => {
            let text = "";
            response.on("data", (chunk) => (text += chunk));
            response.on("end",
                        () => (response.statusCode === 200 && text.includes('"ok":true')
                                   ? resolve()
                                   : reject(new Error(`HTTP ${response.statusCode}: ${text}`))));
        });
        request.on("error", reject);
        request.end(body);
    });
    return client;
}

// The same requests written straight to one socket and their answers read off it: the round trip
// without the HTTP client library's own cost, which is most of what the one above measures.
function rawClient(invokeUrl) {
    const url = new URL(invokeUrl);
    const socket = net.connect(Number(url.port), url.hostname);
    socket.setNoDelay(true);
    let buffer = Buffer.alloc(0), waiting = null, id = 1;
    socket.on("data", (chunk) => {
        buffer = Buffer.concat([ buffer, chunk ]);
        const end = buffer.indexOf("\r\n\r\n");
        if (end < 0 || !waiting)
            return;
        const head = buffer.subarray(0, end).toString();
        const length = Number(/content-length: *(\d+)/i.exec(head)[1]);
        if (buffer.length < end + 4 + length)
            return;
        const body = buffer.subarray(end + 4, end + 4 + length).toString();
        buffer = buffer.subarray(end + 4 + length);
        const done = waiting;
        waiting = null;
        head.startsWith("HTTP/1.1 200") && body.includes('"ok":true')
            ? done.resolve()
            : done.reject(new Error(`${head.split("\r\n")[0]}: ${body}`));
    });
    return {
        invoke : (message) => new Promise((resolve, reject) => {
            waiting = {resolve, reject};
            const body = JSON.stringify({kind : "invoke", id : id++, ...message});
            socket.write(`POST ${url.pathname} HTTP/1.1\r\nHost: ${url.host}\r\n` +
                         `Content-Type: application/json\r\n` +
                         `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
        }),
        close : () => socket.destroy(),
    };
}

// The round trips in ms; `by` collects them by command too.
async function timedRun(client, count, offset = 0, by = {}) {
    const ms = [];
    for (let i = 0; i < count; i++) {
        const message = command(offset + i);
        const start = process.hrtime.bigint();
        await client.invoke(message);
        ms.push(Number(process.hrtime.bigint() - start) / 1e6);
        (by[message.cmd] ??= []).push(ms.at(-1));
    }
    return ms;
}

// Commands sent by the page itself, one after the other: the times as the page's script sees
// them, and the part between the browser's sending the request and its having the whole answer.
const pageCommands = (page, count) => page.evaluate(async (count) => {
    const commands = [ [ "get_settings", {} ], [ "list_packs", {} ] ];
    performance.clearResourceTimings();
    performance.setResourceTimingBufferSize(count + 100);
    const ms = [];
    for (let i = 0; i < count; i++) {
        const [cmd, args] = commands[i % 2];
        const start = performance.now();
        const response = await fetch("./ipc/invoke", {
            method : "POST",
            headers : {"Content-Type" : "application/json"},
            body : JSON.stringify({kind : "invoke", id : 1_000_000 + i, cmd, args}),
        });
        if (!(await response.json()).ok)
            throw new Error(`${cmd} failed`);
        ms.push(performance.now() - start);
    }
    const network = performance.getEntriesByType("resource")
                        .filter((e) => e.name.endsWith("/ipc/invoke"))
                        .map((e) => e.responseEnd - e.requestStart);
    return {ms, network};
}, count);

async function loadMain(browser, url) {
    const page = await newPage(browser);
    await page.goto(url);
    await page.locator(".card").nth(5).waitFor();
    return page;
}

const cleanups = [];
const browser = await launchBrowser();
try {
    const preview = await startPreview({after : (f) => cleanups.push(f)});
    const invokeUrl = new URL("ipc/invoke", preview.url()).href;
    const mb = async () => (await residentKb(preview.pid)) / 1024;
    const resident = async () =>
        console.log(`  preview resident now: ${(await mb()).toFixed(1)} MB`);
    console.log(`preview resident at start: ${(await mb()).toFixed(1)} MB`);

    // Warm-up: the first page load and the first commands fill caches that stay.
    const first = await loadMain(browser, preview.url());
    await pageCommands(first, 50);
    await first.context().close();
    await timedRun(keptAliveClient(invokeUrl), 50);
    const warm = await mb();
    console.log(`preview resident after a warm-up: ${warm.toFixed(1)} MB`);

    const one = keptAliveClient(invokeUrl);
    const by = {};
    report("sequential, one kept-alive connection", await timedRun(one, SEQUENTIAL, 0, by));
    console.log(`  median by command: ${
        Object.entries(by)
            .map(([ cmd, ms ]) => `${cmd} ${percentile(ms, 0.5).toFixed(2)} ms`)
            .join(", ")}`);
    console.log(`  connections opened for ${SEQUENTIAL} commands: ${one.connections}`);
    one.agent.destroy();
    const raw = rawClient(invokeUrl);
    const rawBy = {};
    report("sequential, one kept-alive connection, requests written by hand",
           await timedRun(raw, SEQUENTIAL, 0, rawBy));
    console.log(`  median by command: ${
        Object.entries(rawBy)
            .map(([ cmd, ms ]) => `${cmd} ${percentile(ms, 0.5).toFixed(2)} ms`)
            .join(", ")}`);
    raw.close();
    await resident();

    const clients = Array.from({length : CLIENTS}, () => keptAliveClient(invokeUrl));
    const each = await Promise.all(clients.map((c, i) => timedRun(c, PER_CLIENT, i)));
    report(`${CLIENTS} concurrent kept-alive clients`, each.flat());
    console.log(`  connections opened for ${CLIENTS * PER_CLIENT} commands: ${
        clients.reduce((n, c) => n + c.connections, 0)}`);
    clients.forEach((c) => c.agent.destroy());
    await resident();

    const page = await loadMain(browser, preview.url());
    const {ms, network} = await pageCommands(page, BROWSER);
    report("browser page, fetch to parsed answer", ms);
    report("browser page, request sent to answer received", network);
    await page.context().close();
    await resident();

    const loads = [];
    for (let i = 0; i < PAGE_LOADS; i++) {
        const start = performance.now();
        const loaded = await loadMain(browser, preview.url());
        loads.push(performance.now() - start);
        await pageCommands(loaded, PER_PAGE);
        await loaded.context().close();
        if (i === PAGE_LOADS / 2 - 1)
            await resident();
    }
    console.log(`page load until the packs show: median ${percentile(loads, 0.5).toFixed(0)} ms, ` +
                `max ${Math.max(...loads).toFixed(0)} ms over ${PAGE_LOADS} loads`);
    // Each holds a server thread until the preview finds its page gone.
    console.log(`  event streams still held after the last page closed: ${
        await preview.listeners("main")}`);

    const end = await mb();
    console.log(`preview resident after ${
        2 * SEQUENTIAL + CLIENTS * PER_CLIENT + BROWSER +
        PAGE_LOADS * PER_PAGE} commands and ${PAGE_LOADS} page loads: ${
        end.toFixed(1)} MB, growth ${(end - warm).toFixed(1)} MB (target <= 2 MB)`);
} finally {
    await browser.close();
    for (const f of cleanups)
        await f();
}
