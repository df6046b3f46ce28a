// How the main view looks and feels: layout, keyboard focus, and re-renders that change only what
// differs. Screenshots of the loaded, busy and error states go to the build folder.
import assert from "node:assert/strict";
import {after, before, describe, test} from "node:test";

import {launchBrowser} from "./support/browser.mjs";
import {openMain, shot, statusReads} from "./support/main_page.mjs";
import {holdAnswers} from "./support/preview.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

describe("main view look", () => {
    test("is at most 1000 px wide, centred, with as many 170 px columns as fit", async (t) => {
        const {page} = await openMain(t, browser);
        for (const width of [760, 980, 1400]) {
            await page.setViewportSize({width, height : 720});
            const layout = await page.evaluate(() => {
                const app = document.querySelector(".app").getBoundingClientRect();
                const grid = document.querySelector(".grid");
                const style = getComputedStyle(grid);
                return {
                    app : [ app.left, app.width ],
                    inner : grid.clientWidth - parseFloat(style.paddingLeft) -
                                parseFloat(style.paddingRight),
                    gap : parseFloat(style.columnGap),
                    columns : style.gridTemplateColumns.split(" ").map(parseFloat),
                };
            });
            const appWidth = Math.min(width, 1000);
            assert.deepEqual(layout.app, [ (width - appWidth) / 2, appWidth ],
                             `container at ${width}`);
            const fit = Math.floor((layout.inner + layout.gap) / (170 + layout.gap));
            assert.equal(layout.columns.length, fit, `columns at ${width}`);
            assert.ok(
                layout.columns.every((c) => Math.abs(c - layout.columns[0]) < 0.5 && c >= 170));
        }
    });

    test(
        "changes elements in place: no picture is reloaded and the slider keeps the keyboard focus",
        async (t) => {
            const {page, invokes, card} = await openMain(t, browser);
            await page.evaluate(() => {
                window.__before = [...document.querySelectorAll("#root *") ];
                window.__sources = [];
                new MutationObserver(
                    (records) => window.__sources.push(...records.map((r) => r.target.tagName)))
                    .observe(
                        document.getElementById("root"),
                        {subtree : true, attributeFilter : [ "src" ]},
                    );
            });
            // The size steps come before a pack is applied, so that each one only saves the
            // setting: with a pack on, a step also redraws and rewrites all seventeen cursors, each
            // write flushed to disk, which on a loaded machine has taken longer than the wait.
            const slider = page.locator("input[type=range]");
            await slider.focus();
            for (const [key, size] of [[ "ArrowRight", 48 ], [ "ArrowRight", 64 ],
                                       [ "ArrowLeft", 48 ]]) {
                await page.keyboard.press(key);
                await statusReads(page, `Size set to ${size} px.`);
                assert.equal(await slider.evaluate((s) => s === document.activeElement), true,
                             "the slider keeps the focus");
            }
            assert.deepEqual(invokes.filter((i) => i.cmd === "set_size").map((i) => i.args.size),
                             [ 48, 64, 48 ]);
            await card("Midnight").getByRole("button").click();
            await statusReads(page, "Midnight applied.");
            const kept = await page.evaluate(() => {
                const now = new Set(document.querySelectorAll("#root *"));
                return {
                    lost : window.__before.filter((e) => !now.has(e)).length,
                    sources : window.__sources
                };
            });
            assert.deepEqual(kept, {lost : 0, sources : []});
        });

    test("shows where the keyboard focus is on every kind of control", async (t) => {
        const {page} = await openMain(t, browser);
        const controls = await page.locator("button:enabled, input").count();
        const rings = [];
        for (let i = 0; i < controls; i++) {
            await page.keyboard.press("Tab");
            rings.push(await page.evaluate(() => {
                const focused = document.activeElement;
                const style = getComputedStyle(focused);
                const kind =
                    focused.type === "submit" ? focused.className || "plain" : focused.type;
                return [ `${focused.tagName} ${kind}`, style.outlineStyle, style.outlineWidth ];
            }));
        }
        assert.deepEqual([...new Set(rings.map(([ kind ]) => kind)) ].sort(), [
            "BUTTON plain",
            "BUTTON primary",
            "INPUT checkbox",
            "INPUT range",
        ]);
        for (const [kind, style, width] of rings) {
            assert.notEqual(style, "none", `${kind} shows its focus`);
            assert.notEqual(width, "0px");
        }
    });

    test("looks right loaded, busy and with an error (screenshots)", async (t) => {
        const {page, preview, card} = await openMain(t, browser);
        await card("Neon Arcade").getByRole("button").click();
        await statusReads(page, "Neon Arcade applied.");
        await page.evaluate(
            () => Promise.all([...document.images ].map((i) => i.decode().catch(() => {}))));
        await shot(page, "main-loaded");

        const held = await holdAnswers(page, "apply_pack");
        await card("Pixel Pop").getByRole("button").click();
        await held.arrived;
        await shot(page, "main-busy");
        held.release();
        await statusReads(page, "Pixel Pop applied.");

        await preview.fail("WriteFile", 5);
        await page.getByLabel("Cursor trail", {exact : true}).click();
        const [tone] = await statusReads(page, "Could not save: ");
        assert.equal(tone, "status error");
        await shot(page, "main-error");
        const colours = await page.evaluate(
            () => [getComputedStyle(document.querySelector(".status")).backgroundColor,
                   getComputedStyle(document.querySelector(".card.on")).borderColor,
                   getComputedStyle(document.querySelector("header h1")).backgroundImage,
        ]);
        assert.deepEqual(colours, [
            "rgba(255, 70, 90, 0.18)",
            "rgb(255, 63, 164)",
            "linear-gradient(90deg, rgb(255, 63, 164), rgb(255, 201, 74))",
        ]);
    });
});
