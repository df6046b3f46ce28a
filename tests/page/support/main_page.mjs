// The main view opened in a browser against a fresh preview.
import {mkdir} from "node:fs/promises";
import path from "node:path";

import {newPage} from "./browser.mjs";
import {recordInvokes, startPreview} from "./preview.mjs";

// The status line is always the container's last element.
const STATUS = ".app > .status:last-child";

// `viewport` and `context` (further context options) shape the browser page.
export async function openMain(t, browser,
                               {preview : options, waitForPacks = 6, viewport, context} = {}) {
    const preview = await startPreview(t, options);
    const page = await newPage(browser, viewport, context);
    t.after(() => page.context().close());
    const invokes = recordInvokes(page);
    await page.goto(preview.url());
    await page.locator(".app header").waitFor();
    if (waitForPacks)
        await page.locator(".card").nth(waitForPacks - 1).waitFor();
    const status = async () => {
        const box = page.locator(STATUS);
        return (await box.count()) ? box.evaluate((e) => [e.className, e.textContent]) : null;
    };
    const card = (name) => page.locator(".card", {has : page.locator("strong", {hasText : name})});
    return {preview, page, invokes, status, card};
}

// Waits until the status line reads `text`, and returns [className, text].
export async function statusReads(page, text) {
    const box = page.locator(STATUS);
    await box.filter({hasText : text}).waitFor();
    return box.evaluate((e) => [e.className, e.textContent]);
}

// A full-page screenshot `name`.png in the build's screenshot folder, to look at after a run.
export async function shot(page, name) {
    const folder = process.env.TAMSEL_SCREENSHOTS;
    await mkdir(folder, {recursive : true});
    await page.screenshot({path : path.join(folder, `${name}.png`), fullPage : true});
}
