// Sprite sheets for tests: every frame is one flat, opaque colour, so a pixel of the canvas tells
// which sheet and which frame was drawn there.
export const SPARKLE = {
    file : "assets/sparkle-burst.png",
    size : 128,
    drawn : 64,
    colour : (i) => [10 + i * 30, 200, 50]
};
export const DOT = {
    file : "assets/trail-dot.png",
    size : 32,
    drawn : 24,
    colour : (i) => [10 + i * 30, 50, 200]
};

export async function makeSheets(browser) {
    const page = await browser.newPage();
    const files = {};
    for (const sheet of [SPARKLE, DOT]) {
        const bytes = await page.evaluate(async ({size, colours}) => {
            const canvas = new OffscreenCanvas(size * 8, size);
            const context = canvas.getContext("2d");
            colours.forEach(([ r, g, b ], i) => {
                context.fillStyle = `rgb(${r}, ${g}, ${b})`;
                context.fillRect(i * size, 0, size, size);
            });
            const blob = await canvas.convertToBlob({type : "image/png"});
            return [...new Uint8Array(await blob.arrayBuffer()) ];
        }, {size : sheet.size, colours : [...Array(8).keys() ].map(sheet.colour)});
        files[sheet.file] = Buffer.from(bytes);
    }
    await page.close();
    return files;
}
