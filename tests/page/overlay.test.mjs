// The effects overlay view, with its clock under the test's control and events fed through the
// WebView2 channel of the bridge.
import assert from "node:assert/strict";
import {after, before, describe, test} from "node:test";

import {launchBrowser, newPage} from "./support/browser.mjs";
import {DOT, makeSheets, SPARKLE} from "./support/sheets.mjs";
import {openWithHost} from "./support/webview_host.mjs";

const FRAME_MS = 1000 / 24;
const START = 10_000; // the paused clock's time when the first event arrives
const CLEAR = [ 0, 0, 0, 0 ];

let browser;
let sheets;
before(async () => {
    browser = await launchBrowser();
    sheets = await makeSheets(browser);
});
after(() => browser?.close());

// Records each frame's timestamp; a test may set window.__early to hand the page timestamps that
// many milliseconds before the clock's, as a frame that began before an event arrived would have.
function recordFrames() {
    window.__frames = [];
    window.__requests = 0;
    window.__early = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
        window.__requests++;
        return request((clock) => {
            const t = clock - window.__early;
            window.__frames.push(t);
            callback(t);
        });
    };
}

async function openOverlay({files = sheets, viewport} = {}) {
    const page = await newPage(browser, viewport);
    await page.clock.install({time : 0});
    await page.addInitScript(recordFrames);
    const host = await openWithHost(page, {label : "fx", files});
    await page.waitForSelector("canvas.fxcanvas", {state : "attached"});
    // Wait until both sheets have been fetched and decoded (or have failed).
    await page.evaluate(
        () => Promise.all(
            [ "./assets/sparkle-burst.png", "./assets/trail-dot.png" ].map((src) => {
                const image = new Image();
                image.src = src;
                return image.decode().catch(() => {});
            }),
            ),
    );
    await page.clock.pauseAt(START);
    const fx = (kind, x, y) => host.emit("fx", {kind, x, y});
    const lastFrame = () => page.evaluate(() => window.__frames.at(-1));
    const pixels = (points) => page.evaluate((points) => {
        const context = document.querySelector("canvas").getContext("2d");
        return points.map(([ x, y ]) => [...context.getImageData(x, y, 1, 1).data]);
    }, points);
    return {page, fx, lastFrame, pixels, step : (ms = 16) => page.clock.runFor(ms)};
}

const frameIndex = (t, t0) => Math.floor((t - t0) / FRAME_MS);
const opaque = (sheet, index) => (index < 8 ? [...sheet.colour(index), 255 ] : CLEAR);

describe("overlay view", () => {
    test("renders one click-through canvas on a transparent page", async () => {
        const {page} = await openOverlay();
        const view = await page.evaluate(() => {
            const canvas = document.querySelector("#root > canvas");
            const style = getComputedStyle(canvas);
            return {
                fx : document.documentElement.classList.contains("fx"),
                children : document.getElementById("root").childElementCount,
                className : canvas.className,
                position : style.position,
                pointerEvents : style.pointerEvents,
                inset : [ style.top, style.left ],
                backgrounds : [ document.documentElement, document.body ].map(
                    (e) => getComputedStyle(e).backgroundColor),
                overflow : getComputedStyle(document.body).overflow,
            };
        });
        assert.deepEqual(view, {
            fx : true,
            children : 1,
            className : "fxcanvas",
            position : "fixed",
            pointerEvents : "none",
            inset : [ "0px", "0px" ],
            backgrounds : [ "rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)" ],
            overflow : "hidden",
        });
        assert.deepEqual(page.errors, []);
    });

    test("plays each sprite's eight frames at 24 per second, centred and scaled, then removes it",
         async () => {
             const {fx, step, lastFrame, pixels} = await openOverlay();
             await fx("click", 100, 100);
             await fx("move", 300, 200);
             await fx("wiggle", 500, 200); // any kind but "click" is a trail dot
             await fx("click", 0, 0);      // cut off by the window edge, not moved inwards
             const seen = new Set();
             for (let k = 0; k < 30; k++) {
                 await step();
                 const index = frameIndex(await lastFrame(), START);
                 seen.add(Math.min(index, 8));
                 const [click, move, other, corner, cornerOutside] = await pixels([
                     [ 100, 100 ],
                     [ 300, 200 ],
                     [ 500, 200 ],
                     [ 2, 2 ],
                     [ 34, 2 ],
                 ]);
                 assert.deepEqual(click, opaque(SPARKLE, index), `click sprite at frame ${index}`);
                 assert.deepEqual(move, opaque(DOT, index), `move sprite at frame ${index}`);
                 assert.deepEqual(other, opaque(DOT, index), `other sprite at frame ${index}`);
                 assert.deepEqual(corner, opaque(SPARKLE, index),
                                  `corner sprite at frame ${index}`);
                 assert.deepEqual(cornerOutside, CLEAR);
             }
             assert.deepEqual([...seen ].sort(), [ 0, 1, 2, 3, 4, 5, 6, 7, 8 ]);
         });

    test("draws the sparkle burst 64 and the trail dot 24 pixels across", async () => {
        const {fx, step, pixels} = await openOverlay();
        await fx("click", 100, 100);
        await fx("move", 300, 200);
        await step();
        const alpha = (points) => pixels(points).then((p) => p.map((rgba) => rgba[3]));
        assert.deepEqual(await alpha([ [ 69, 100 ], [ 130, 100 ], [ 100, 69 ], [ 100, 130 ] ]),
                         [ 255, 255, 255, 255 ]);
        assert.deepEqual(await alpha([ [ 67, 100 ], [ 132, 100 ], [ 100, 67 ], [ 100, 132 ] ]),
                         [ 0, 0, 0, 0 ]);
        assert.deepEqual(await alpha([ [ 289, 200 ], [ 310, 200 ], [ 300, 189 ], [ 300, 210 ] ]),
                         [ 255, 255, 255, 255 ]);
        assert.deepEqual(await alpha([ [ 287, 200 ], [ 312, 200 ], [ 300, 187 ], [ 300, 212 ] ]),
                         [ 0, 0, 0, 0 ]);
    });

    test("paints older sprites over newer ones", async () => {
        const {fx, step, lastFrame, pixels} = await openOverlay();
        await fx("click", 200, 200);
        await step(50);
        await fx("click", 200, 200);
        const t1 = START + 50;
        for (let k = 0; k < 6; k++) {
            await step();
            const t = await lastFrame();
            const [pixel] = await pixels([ [ 200, 200 ] ]);
            const older = frameIndex(t, START);
            const shown = older < 8 ? older : frameIndex(t, t1);
            assert.deepEqual(pixel, opaque(SPARKLE, shown));
        }
    });

    test("draws nothing for a frame from before a sprite's start and keeps the sprite",
         async () => {
             const {page, fx, step, lastFrame, pixels} = await openOverlay();
             await fx("click", 100, 100);
             for (const early of [100, 0]) {
                 await page.evaluate((ms) => (window.__early = ms), early);
                 await step();
                 const index = frameIndex(await lastFrame(), START);
                 assert.equal(index<0, early>0, `frame index ${index}`);
                 assert.deepEqual((await pixels([ [ 100, 100 ] ]))[0],
                                  index < 0 ? CLEAR : opaque(SPARKLE, index),
                                  `frame index ${index}`);
             }
         });

    test("accepts moves up to 61 live sprites and clicks at any count", async () => {
        const {fx, step, pixels} = await openOverlay();
        const point = (i) => [20 + (i % 20) * 40, 20 + Math.floor(i / 20) * 40];
        for (let i = 0; i < 62; i++)
            await fx("move", ...point(i)); // the 62nd finds 61 alive
        await fx("click", ...point(70));
        await step();
        const drawn = (await pixels([...Array(71).keys() ].map(point))).map((rgba) => rgba[3] > 0);
        assert.equal(drawn.slice(0, 61).filter(Boolean).length, 61, "the first 61 moves are drawn");
        assert.equal(drawn[61], false, "a move with 61 sprites alive is dropped");
        assert.equal(drawn[70], true, "a click is never dropped");
    });

    for (const {name, files} of [{name : "with its sheets", files : undefined},
                                 {
                                     name : "with sheets that never load",
                                     files : {[SPARKLE.file] : null, [DOT.file] : null}
                                 },
    ]) {
        test(`stops drawing by itself once the last sprite is gone, ${name}`, async () => {
            const {page, fx, step} = await openOverlay({files});
            await fx("click", 50, 50);
            await fx("move", 80, 80);
            let frames = [];
            for (let k = 0; k < 40; k++) {
                await step();
                frames = await page.evaluate(() => window.__frames);
            }
            const last = frames.at(-1);
            assert.ok(frameIndex(last, START) >= 8,
                      "the last frame is the one that removes the sprites");
            assert.ok(frameIndex(frames.at(-2), START) < 8,
                      "no frame runs after the sprites are removed");
            const state = await page.evaluate(() => {
                const canvas = document.querySelector("canvas");
                const data =
                    canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
                return {requests : window.__requests, painted : data.some((v) => v !== 0)};
            });
            assert.deepEqual(state, {requests : frames.length, painted : false});
            // The next event starts the loop again.
            await fx("click", 50, 50);
            await step();
            assert.equal(await page.evaluate(() => window.__frames.length), frames.length + 1);
        });
    }

    test("sizes the canvas to the window at the next frame after a resize", async () => {
        const {page, fx, step} = await openOverlay({viewport : {width : 700, height : 500}});
        const canvasSize = () => page.evaluate(() => [document.querySelector("canvas").width,
                                                      document.querySelector("canvas").height]);
        await fx("move", 10, 10);
        await step();
        assert.deepEqual(await canvasSize(), [ 700, 500 ]);
        await page.setViewportSize({width : 520, height : 380});
        await fx("move", 10, 10);
        await step();
        assert.deepEqual(await canvasSize(), [ 520, 380 ]);
    });
});
