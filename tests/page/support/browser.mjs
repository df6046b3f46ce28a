// Debian's Chromium driven by playwright-core; no browser is ever downloaded.
import {createRequire} from "node:module";

const require = createRequire(new URL("../../../page/package.json", import.meta.url));
const {chromium} = require("playwright-core");

export async function launchBrowser() {
    return chromium.launch({
        executablePath : process.env.TAMSEL_CHROMIUM ?? "/usr/bin/chromium",
        args : [
            "--disable-gpu",
            "--disable-background-networking",
            "--disable-component-update",
            "--no-first-run",
        ],
    });
}

// A page of the main window's size that fails the test on any script error of the page.
// `options` are further context options (device scale, emulated media).
export async function newPage(browser, viewport = {
    width : 980,
    height : 720
},
                              options = {}) {
    const context = await browser.newContext({viewport, ...options});
    context.setDefaultTimeout(5000); // the page answers in milliseconds; fail fast when it does not
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (e) => page.errors.push(e.message));
    return page;
}
