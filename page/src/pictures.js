// The pictures the page carries for the packs it knows; any other pack shows none.
const KNOWN_PACKS = new Set([
    "kawaii-paw",
    "midnight",
    "neon-arcade",
    "pixel-pop",
    "tamsel-glow",
    "spooky",
]);

export function coverPicture(id) {
    return KNOWN_PACKS.has(id) ? `./assets/packs/${id}/cover.png` : null;
}

export function busyPreview(id) {
    return KNOWN_PACKS.has(id) ? `./assets/previews/${id}-wait.gif` : null;
}

// The first frame of an animated picture as a still PNG (a data URL), for users who asked their
// system for less motion.
const stills = new Map(); // picture URL -> promise of the still's data URL
export function stillPicture(src) {
    if (!stills.has(src)) {
        const picture = new Image();
        picture.src = src;
        stills.set(src, picture.decode().then(() => {
            const canvas = document.createElement("canvas");
            canvas.width = picture.naturalWidth;
            canvas.height = picture.naturalHeight;
            canvas.getContext("2d").drawImage(picture, 0, 0);
            return canvas.toDataURL("image/png");
        }));
    }
    return stills.get(src);
}
