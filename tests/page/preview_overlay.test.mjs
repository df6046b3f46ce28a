// The overlay view in the preview: "fx" events sent by the host over the event stream reach the
// canvas of the page opened with the label "fx", and of no other window.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";

import {launchBrowser, newPage} from "./support/browser.mjs";
import {startPreview} from "./support/preview.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

test("draws a sprite for an fx event sent to the fx window", async (t) => {
    const preview = await startPreview(t);
    const page = await newPage(browser);
    t.after(() => page.context().close());
    await page.addInitScript(() => {
        // Records where the page draws, without changing what it draws.
        window.__drawnAt = [];
        const draw = CanvasRenderingContext2D.prototype.drawImage;
        CanvasRenderingContext2D.prototype.drawImage = function(...args) {
            window.__drawnAt.push(`${args[5]},${args[6]}`);
            return draw.apply(this, args);
        };
    });
    // The page's clock is the test's, so that the sprite's frames do not depend on how busy the
    // machine is: a starved browser may run a single animation frame in a sprite's whole life.
    await page.clock.install();
    await page.goto(preview.url("fx"));
    await page.waitForFunction(() => document.documentElement.classList.contains("fx"));
    while ((await preview.listeners("fx")) === 0)
        await new Promise((r) => setTimeout(r, 20));
    await page.clock.pauseAt(Date.now() + 60_000);

    await preview.emit("main", "fx", {kind : "click", x : 300, y : 200}); // another window's event
    await preview.emit("fx", "fx", {kind : "click", x : 120, y : 90});
    // The event arrives in real time; the first frame after it draws.
    for (const until = Date.now() + 5000; Date.now() < until;) {
        await page.clock.runFor(1000 / 24);
        if (await page.evaluate(() => window.__drawnAt.length > 0))
            break;
        await new Promise((r) => setTimeout(r, 10));
    }
    // The sprite lives a third of a second, then the canvas is empty again.
    await page.clock.runFor(500);
    assert.ok(await page.evaluate(() => {
        const canvas = document.querySelector("canvas");
        return !canvas.getContext("2d")
                    .getImageData(0, 0, canvas.width, canvas.height)
                    .data.some((v) => v);
    }),
              "the canvas is empty once the sprite has ended");
    const drawn = await page.evaluate(() => window.__drawnAt);
    assert.deepEqual([...new Set(drawn) ], [ "88,58" ],
                     "only the fx window's click, centred on its point");
    assert.ok(drawn.length >= 2, "drawn on more than one animation frame");
    assert.deepEqual(page.errors, []);
});
