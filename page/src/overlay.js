// The effects overlay: one canvas over the whole window; every "fx" event starts an eight-frame
// sprite at its point. The drawing loop runs only while sprites are alive.
import {listen} from "./bridge.js";
import {el} from "./dom.js";

const FRAME_MS = 1000 / 24;
const FRAMES = 8;
const MOVE_CAP = 60;

function sheet(src, size, drawn) {
    const image = new Image();
    image.src = src;
    return {image, size, drawn};
}

export function startOverlay(root) {
    const canvas = el("canvas", {className : "fxcanvas"});
    root.replaceChildren(canvas);
    const context = canvas.getContext("2d");
    const sparkle = sheet("./assets/sparkle-burst.png", 128, 64);
    const dot = sheet("./assets/trail-dot.png", 32, 24);
    let sprites = []; // oldest first
    let pending = 0;

    function frame(now) {
        if (canvas.width !== innerWidth || canvas.height !== innerHeight) {
            canvas.width = innerWidth;
            canvas.height = innerHeight;
        }
        context.clearRect(0, 0, canvas.width, canvas.height);
        const alive = [];
        // Newest first, so that older sprites end up painted over newer ones.
        for (let i = sprites.length - 1; i >= 0; i--) {
            const sprite = sprites[i];
            const index = Math.floor((now - sprite.t0) / FRAME_MS);
            if (index >= FRAMES)
                continue;
            alive.push(sprite);
            const {image, size, drawn} = sprite.sheet;
            // A frame from before the sprite's start lies outside the sheet; a sheet still loading
            // draws nothing, but its sprites age all the same.
            if (index < 0 || !image.complete || image.naturalWidth === 0)
                continue;
            const half = drawn / 2;
            context.drawImage(image, index * size, 0, size, size, sprite.x - half, sprite.y - half,
                              drawn, drawn);
        }
        sprites = alive.reverse();
        pending = sprites.length ? requestAnimationFrame(frame) : 0;
    }

    const listening = listen("fx", ({payload}) => {
        const {kind, x, y} = payload ?? {};
        if (kind === "move" && sprites.length > MOVE_CAP)
            return;
        sprites.push({sheet : kind === "click" ? sparkle : dot, x, y, t0 : performance.now()});
        if (!pending)
            pending = requestAnimationFrame(frame);
    });

    return () => {
        listening.then((unlisten) => unlisten());
        cancelAnimationFrame(pending);
        pending = 0;
    };
}
