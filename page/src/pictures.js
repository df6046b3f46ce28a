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
