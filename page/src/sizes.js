// The pointer sizes the program offers, in pixels; the slider works on positions in this list.
export const SIZE_STEPS = [ 32, 48, 64, 96, 128 ];

// A stored size that is not a step puts the slider on the first step.
export function sizePosition(size) { return Math.max(0, SIZE_STEPS.indexOf(size)); }
