#!/usr/bin/env node
// Measures the page in headless Chromium (not a test; prints figures):
//   - the overlay's cost per animation frame with 61 live sprites (target <= 0.83 ms),
//   - the main view's re-render after a settings answer (target <= 2 ms),
//   - the bundle's gzip-compressed size without pictures (target <= 30 KB).
// Usage: node bench/page/page_bench.mjs [bundle folder, default build/native/page]
import {readFile} from "node:fs/promises";
import path from "node:path";
import {gzipSync} from "node:zlib";

const pageDir = path.resolve(process.argv[2] ?? process.env.TAMSEL_PAGE_DIR ?? "build/native/page");
process.env.TAMSEL_PAGE_DIR = pageDir;
const {launchBrowser, newPage} = await import("../../tests/page/support/browser.mjs");
const {makeSheets} = await import("../../tests/page/support/sheets.mjs");
const {openWithHost} = await import("../../tests/page/support/webview_host.mjs");

const percentile = (values, p) => [...values].sort(
    (a, b) => a - b)[Math.min(values.length - 1, Math.floor(p * values.length))];
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
// performance.now() is coarsened to 0.1 ms in the page, so the mean is the finer figure.
const report = (label, values, unit, target) => console.log(
    `${label}: mean ${mean(values).toFixed(3)} ${unit}, median ${
        percentile(values, 0.5).toFixed(1)} ${unit}, ` +
        `p95 ${percentile(values, 0.95).toFixed(1)} ${unit}` +
        ` over ${values.length} samples (target <= ${target} ${unit})`,
);

function timeFrames() {
    window.__frameMs = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((t) => {
        const start = performance.now();
        callback(t);
        window.__frameMs.push(performance.now() - start);
    });
}

async function overlayFrameCost(browser) {
    const page = await newPage(browser, {width : 1920, height : 1080});
    await page.addInitScript(timeFrames);
    // The real sprite sheets when the bundle has them, same-sized stand-ins otherwise.
    const pictures = await Promise.all([ "assets/sparkle-burst.png", "assets/trail-dot.png" ].map(
        (f) => readFile(path.join(pageDir, f)).catch(() => null)));
    const files = pictures.every(Boolean) ? {} : await makeSheets(browser);
    const host = await openWithHost(page, {label : "fx", files});
    await page.waitForTimeout(300);
    const samples = [];
    for (let round = 0; round < 20; round++) {
        await page.evaluate(() => {
            window.__frameMs = [];
            for (let i = 0; i < 61; i++) {
                const kind = i % 10 === 0 ? "click" : "move";
                window.__host.send({
                    kind : "event",
                    event : "fx",
                    payload : {kind, x : 40 + (i % 16) * 110, y : 60 + Math.floor(i / 16) * 200}
                });
            }
        });
        await page.waitForTimeout(400); // the sprites live about 333 ms
        // The last frame only clears; the others draw all 61 sprites.
        const frames = (await page.evaluate(() => window.__frameMs)).slice(0, -1);
        if (round > 0)
            samples.push(...frames); // the first round also decodes the sheets
    }
    await page.close();
    report("overlay frame with 61 sprites", samples, "ms", 0.83);
}

async function mainRerender(browser) {
    const page = await newPage(browser);
    const host = await openWithHost(page);
    await page.waitForFunction(() => window.__host.posted.length === 3);
    const packs =
        [ "tamsel-glow", "neon-arcade", "pixel-pop", "kawaii-paw", "midnight", "spooky" ].map(
            (id) => ({id, name : id}));
    const ids = (await host.posted()).map((m) => m.id);
    await host.answer(ids[0], packs);
    await host.answer(ids[1], {pack : "midnight", size : 48, sparkles : false, trail : false});
    await host.answer(ids[2], false);
    await page.waitForSelector(".card");
    const samples = await page.evaluate(async () => {
        const box = [...document.querySelectorAll("label.check input") ][0];
        const times = [];
        for (let i = 0; i < 300; i++) {
            box.click(); // sends set_effects; the answer below is the measured part
            const invoke = window.__host.posted.at(-1);
            const sparkles = invoke.args.sparkles;
            const done = new Promise((resolve) => {
                const observer = new MutationObserver(() => {
                    observer.disconnect();
                    resolve(performance.now());
                });
                observer.observe(
                    document.getElementById("root"),
                    {subtree : true, childList : true, characterData : true, attributes : true});
            });
            const start = performance.now();
            window.__host.send({
                kind : "answer",
                id : invoke.id,
                ok : true,
                value : {pack : "midnight", size : 48, sparkles, trail : false}
            });
            times.push((await done) - start);
        }
        return times;
    });
    await page.close();
    report("main view re-render after a settings answer", samples, "ms", 2);
}

async function bundleSize() {
    let total = 0;
    for (const file of ["index.html", "style.css", "app.js"])
        total += gzipSync(await readFile(path.join(pageDir, file)), {level : 9}).length;
    console.log(`bundle without pictures, gzip: ${(total / 1024).toFixed(1)} KB (target <= 30 KB)`);
}

const browser = await launchBrowser();
try {
    await overlayFrameCost(browser);
    await mainRerender(browser);
    await bundleSize();
} finally {
    await browser.close();
}
