// Many pages of the preview open at once in one browser, main and overlay views mixed. The browser
// keeps at most six connections to one host, so pages that each held their own event stream would
// leave none for the seventh page or for the commands.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";

import {launchBrowser} from "./support/browser.mjs";
import {statusReads} from "./support/main_page.mjs";
import {recordInvokes, startPreview} from "./support/preview.mjs";

const LABELS = [ "main", "fx", "main", "fx", "main", "fx", "main", "fx", "main" ];
const RESTORED = "Your own cursors are back.";

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

// Polls `done` until it holds; fails with `what` after a few seconds instead of hanging.
async function until(done, what) {
    const deadline = Date.now() + 5000;
    while (!(await done())) {
        if (Date.now() > deadline)
            assert.fail(`gave up waiting: ${what}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

// How many events of its own window a page has acted on: a main view reloads the settings on
// "settings-changed", an overlay view draws on "fx".
async function heard({label, page, invokes}) {
    if (label === "main")
        return invokes.filter((i) => i.cmd === "get_settings").length - 1; // one at start
    return page.evaluate(() => window.__drawnAt.length);
}

// One browser context, closed before the preview stops so that no connection keeps it waiting.
async function openPages(t, labels) {
    const context = await browser.newContext({viewport : {width : 640, height : 480}});
    t.after(() => context.close());
    const preview = await startPreview(t);
    context.setDefaultTimeout(5000); // a page that waits for a free connection fails the test
    await context.addInitScript(() => {
        // Records the centre of every sprite drawn, without changing what is drawn.
        window.__drawnAt = [];
        const draw = CanvasRenderingContext2D.prototype.drawImage;
        CanvasRenderingContext2D.prototype.drawImage = function(...args) {
            window.__drawnAt.push(`${args[5] + args[7] / 2},${args[6] + args[8] / 2}`);
            return draw.apply(this, args);
        };
    });
    const pages = [];
    for (const [i, label] of labels.entries()) {
        const page = await context.newPage();
        page.errors = [];
        page.on("pageerror", (e) => page.errors.push(e.message));
        const invokes = recordInvokes(page);
        await page.goto(preview.url(label));
        if (label === "main")
            await page.locator(".card").nth(5).waitFor();
        else
            await page.waitForFunction(() => document.documentElement.classList.contains("fx"));
        pages.push({label, page, invokes, name : `page ${i + 1} (${label})`});
    }
    return {preview, pages};
}

test("every page of many loads, answers its commands and hears its own window's events",
     async (t) => {
         const {preview, pages} = await openPages(t, LABELS);
         const mains = pages.filter((p) => p.label === "main");
         const overlays = pages.filter((p) => p.label === "fx");

         for (const {page} of mains) {
             await page.getByLabel("Click sparkles", {exact : true}).click();
             await statusReads(page, "Click sparkles on.");
         }

         await until(async () => (await preview.listeners("main")) > 0 &&
                                 (await preview.listeners("fx")) > 0,
                     "both windows listen");
         // First an event for each window that only the other window's view would act on.
         await preview.emit("fx", "settings-changed", null);
         await preview.emit("main", "fx", {kind : "click", x : 300, y : 200});
         await preview.emit("main", "settings-changed", null);
         await preview.emit("fx", "fx", {kind : "click", x : 120, y : 90});
         for (const entry of mains) {
             await statusReads(entry.page, RESTORED);
             await until(async () => (await heard(entry)) >= 1, `${entry.name} reloads`);
         }
         for (const entry of overlays)
             await until(async () => (await heard(entry)) > 0, `${entry.name} draws`);
         for (const entry of mains)
             assert.equal(await heard(entry), 1, `${entry.name}: only the main window's event`);
         for (const {page, name} of overlays)
             assert.deepEqual([...new Set(await page.evaluate(() => window.__drawnAt)) ],
                              [ "120,90" ], `${name}: only the fx window's event`);

         // The first page of each window started listening first; once it is gone, the others
         // of its window still hear that window's events.
         const closed = [ mains[0], overlays[0] ];
         for (const {page} of closed)
             await page.close();
         const rest = pages.filter((p) => !closed.includes(p));
         const earlier = await Promise.all(rest.map(heard));
         await until(async () => {
             await preview.emit("main", "settings-changed", null);
             await preview.emit("fx", "fx", {kind : "click", x : 40, y : 40});
             const now = await Promise.all(rest.map(heard));
             return now.every((n, i) => n > earlier[i]);
         }, "the remaining pages hear their window's events");

         for (const {page, name} of pages)
             assert.deepEqual(page.errors, [], name);
     });
