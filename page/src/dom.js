// Small helpers for building elements once and then changing only what differs, so that a
// re-render never recreates an element (running GIFs keep playing, focus stays put).

export function el(tag, props = {}, children = []) {
    const node = document.createElement(tag);
    Object.assign(node, props);
    node.append(...children);
    return node;
}

export function setText(node, text) {
    if (node.textContent !== text)
        node.textContent = text;
}

export function setProp(node, name, value) {
    if (node[name] !== value)
        node[name] = value;
}
