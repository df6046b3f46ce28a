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

// Sets an attribute, or removes it for null, touching the DOM only when it differs.
export function setAttr(node, name, value) {
    if (value === null)
        node.removeAttribute(name);
    else if (node.getAttribute(name) !== value)
        node.setAttribute(name, value);
}
