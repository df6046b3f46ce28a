// The overlay view in the preview: "fx" events reach the canvas of the page opened with the label
// "fx", and of no other window, whether the test sends them or the effects sampler does for the
// simulated mouse.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";

import {launchBrowser, newPage} from "./support/browser.mjs";
import {startPreview} from "./support/preview.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

// The overlay page of `preview`, listening, on a paused clock of the test's: a starved browser
// may otherwise run a single animation frame in a sprite's whole life. Every drawImage is
// recorded as "sheet@x,y" without changing what is drawn.
async function openOverlay(t, preview) {
    const page = await newPage(browser);
    t.after(() => page.context().close());
    await page.addInitScript(() => {
        window.__drawnAt = [];
        const draw = CanvasRenderingContext2D.prototype.drawImage;
        CanvasRenderingContext2D.prototype.drawImage = function(...args) {
            window.__drawnAt.push(`${args[0].src.split("/").pop()}@${args[5]},${args[6]}`);
            return draw.apply(this, args);
        };
    });
    await page.clock.install();
    await page.goto(preview.url("fx"));
    await page.waitForFunction(() => document.documentElement.classList.contains("fx"));
    while ((await preview.listeners("fx")) === 0)
        await new Promise((r) => setTimeout(r, 20));
    await page.clock.pauseAt(Date.now() + 60_000);
    return page;
}

// Events arrive in real time; the first frame after one draws. Then the sprites live a third of a
// second, and the canvas is empty again. What was drawn, each place once.
async function drawnOnceSettled(page) {
    for (const until = Date.now() + 5000; Date.now() < until;) {
        await page.clock.runFor(1000 / 24);
        if (await page.evaluate(() => window.__drawnAt.length > 0))
            break;
        await new Promise((r) => setTimeout(r, 10));
    }
    await page.clock.runFor(500);
    assert.ok(await page.evaluate(() => {
        const canvas = document.querySelector("canvas");
        return !canvas.getContext("2d")
                    .getImageData(0, 0, canvas.width, canvas.height)
                    .data.some((v) => v);
    }),
              "the canvas is empty once the sprites have ended");
    const drawn = await page.evaluate(() => window.__drawnAt);
    assert.ok(drawn.length >= 2, "drawn on more than one animation frame");
    return [...new Set(drawn) ];
}

async function until(what, condition) {
    for (const end = Date.now() + 5000; Date.now() < end;) {
        if (await condition())
            return;
        await new Promise((r) => setTimeout(r, 20));
    }
    assert.fail(`timed out waiting for ${what}`);
}

test("draws a sprite for an fx event sent to the fx window", async (t) => {
    const preview = await startPreview(t);
    const page = await openOverlay(t, preview);

    await preview.emit("main", "fx", {kind : "click", x : 300, y : 200}); // another window's event
    await preview.emit("fx", "fx", {kind : "click", x : 120, y : 90});
    assert.deepEqual(await drawnOnceSettled(page), [ "sparkle-burst.png@88,58" ],
                     "only the fx window's click, centred on its point");
    assert.deepEqual(page.errors, []);
});

test("a click of the simulated mouse reaches the overlay as a sparkle", async (t) => {
    const preview = await startPreview(t);
    // A second monitor above and left of the main one: the overlay's origin is the screen's.
    await preview.screen({left : -200, top : -100, width : 2120, height : 1180});
    await preview.pointer(100, 50);
    const page = await openOverlay(t, preview);
    assert.equal((await preview.window("fx")).visible, false, "hidden while the effects are off");

    assert.equal((await preview.invoke("set_effects", {sparkles : true, trail : false})).ok, true);
    await until("the overlay laid out", async () => (await preview.window("fx")).visible);
    assert.deepEqual(await preview.window("fx"), {
        visible : true,
        focused : false,
        x : -200,
        y : -100,
        width : 2120,
        height : 1180,
        ignore_cursor_events : true,
        always_on_top : true,
    });
    await preview.buttons({left : true, right : false});
    assert.deepEqual(await drawnOnceSettled(page), [ "sparkle-burst.png@268,118" ],
                     "one sparkle, at the pointer on the overlay, and no trail");

    await preview.invoke("set_effects", {sparkles : false, trail : false});
    await until("the overlay hidden", async () => !(await preview.window("fx")).visible);
    assert.deepEqual(page.errors, []);
});
