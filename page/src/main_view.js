// The main window's view: a pure function of the five view values, applied to the DOM in place.
import {el, setProp, setText} from "./dom.js";
import {busyPreview, coverPicture} from "./pictures.js";
import {SIZE_STEPS, sizePosition} from "./sizes.js";

const INTRO =
    "Pick a pack and click Apply. Your own cursors are saved first, and Restore puts them back in one click.";
// Build settings, put in by the bundler: the maker's support address and the program's version.
const ABOUT = [
    `Tamsel Cursors ${TAMSEL_VERSION} by TamselSoftware. Questions or trouble? Write to `,
    el("strong", {}, [ TAMSEL_SUPPORT_EMAIL ]),
    ".",
];
const EFFECTS_NOTE =
    "Effects run while Tamsel Cursors is open or in the tray, and pause automatically while a full-screen game or video is in front.";

function checkbox(text, onChange) {
    const box = el("input", {type : "checkbox"});
    box.addEventListener("change", () => onChange(box.checked));
    return {box, label : el("label", {className : "check"}, [ box, text ])};
}

function section(title, children) {
    return el("section", {}, [ el("h2", {}, [ title ]), ...children ]);
}

function createCard(actions) {
    const cover = el("img", {className : "cover"});
    const name = el("strong");
    const wait = el("img", {className : "wait", alt : ""});
    const button = el("button", {className : "primary"});
    const card = {
        pack : null,
        cover,
        name,
        button,
        root : el("div", {className : "card"},
                  [
                      cover,
                      el("div", {className : "cardrow"},
                         [
                             el("div", {className : "meta"},
                                [ name, el("span", {}, [ "17 cursors, animated busy" ]) ]),
                             wait,
                         ]),
                      button,
                  ]),
    };
    button.addEventListener("click", () => actions.apply(card.pack));
    // Set once: the card is keyed by id, so its pictures never change and a GIF never restarts.
    const picture = (img, src) => src && img.setAttribute("src", src);
    card.setId = (id) => {
        picture(cover, coverPicture(id));
        picture(wait, busyPreview(id));
    };
    return card;
}

function createLoaded(actions) {
    const nowUsing = el("strong");
    const grid = el("div", {className : "grid"});
    const restore = el("button", {}, [ "Restore my cursors" ]);
    restore.addEventListener("click", () => actions.restore());
    const slider = el("input", {type : "range", min : "0", max : "4", step : "1"});
    slider.addEventListener("input", () => actions.size(SIZE_STEPS[Number(slider.value)]));
    const sizeText = el("span");
    const sparkles = checkbox("Click sparkles", actions.sparkles);
    const trail = checkbox("Cursor trail", actions.trail);
    const autostart = checkbox("Start with Windows (in the tray, for effects)", actions.autostart);
    const support = el("button", {}, [ "Email support" ]);
    support.addEventListener("click", () => actions.support());
    const receipt = el("button", {}, [ "Re-download from your receipt" ]);
    receipt.addEventListener("click", () => actions.receipt());

    const app = el("div", {className : "app"}, [
        el("header", {},
           [
               el("h1", {}, [ "Tamsel Cursors" ]),
               el("p", {}, [ INTRO ]),
               el("p", {className : "note"}, [ "Now using: ", nowUsing ]),
           ]),
        section("Cursor packs", [ grid, el("div", {className : "row"}, [ restore ]) ]),
        section("Size", [ el("label", {className : "slider"}, [ slider, sizeText ]) ]),
        section("Effects",
                [
                    sparkles.label,
                    trail.label,
                    el("p", {className : "note"}, [ EFFECTS_NOTE ]),
                    autostart.label,
                ]),
        section("About",
                [
                    el("p", {className : "note"}, ABOUT),
                    el("div", {className : "row"}, [ support, receipt ])
                ]),
    ]);

    const cards = new Map(); // pack id -> card
    let status = null;
    // A control that had the focus when it was disabled gets it back once it is enabled again,
    // so that a keyboard user keeps their place through a busy spell.
    let refocus = null;
    const setDisabled = (node, disabled) => {
        if (node.disabled === disabled)
            return;
        if (disabled && document.activeElement === node)
            refocus = node;
        node.disabled = disabled;
    };

    function updateCards({packs, settings, busy}) {
        const seen = new Set();
        packs.forEach((pack, index) => {
            seen.add(pack.id);
            let card = cards.get(pack.id);
            if (!card) {
                card = createCard(actions);
                card.setId(pack.id);
                cards.set(pack.id, card);
            }
            card.pack = pack;
            const on = settings.pack === pack.id;
            card.root.classList.toggle("on", on);
            setProp(card.cover, "alt", `${pack.name} cursors`);
            setText(card.name, pack.name);
            setText(card.button, on ? "Applied" : "Apply");
            setDisabled(card.button, busy);
            if (grid.children[index] !== card.root)
                grid.insertBefore(card.root, grid.children[index] ?? null);
        });
        for (const [id, card] of cards) {
            if (seen.has(id))
                continue;
            card.root.remove();
            cards.delete(id);
        }
    }

    function updateStatus(next) {
        if (!next) {
            status?.remove();
            status = null;
            return;
        }
        status ??= el("div");
        setProp(status, "className", `status ${next.tone}`);
        setText(status, next.text);
        if (app.lastElementChild !== status)
            app.append(status);
    }

    return {
        app,
        update(state) {
            const {settings, packs, autostart : autostartOn, busy} = state;
            const noPack = !settings.pack;
            const current = packs.find((p) => p.id === settings.pack);
            setText(nowUsing, current ? current.name : "your own Windows cursors");
            updateCards(state);
            setDisabled(restore, busy || noPack);
            setDisabled(slider, busy);
            // Always from the view values: a drag step or a click shows nothing until its answer.
            setProp(slider, "value", String(sizePosition(settings.size)));
            setText(sizeText,
                    `${settings.size} px${noPack ? " (used when you apply a pack)" : ""}`);
            setProp(sparkles.box, "checked", settings.sparkles === true);
            setProp(trail.box, "checked", settings.trail === true);
            setProp(autostart.box, "checked", autostartOn === true);
            updateStatus(state.status);
            const active = document.activeElement;
            if (refocus && !refocus.disabled && refocus.isConnected &&
                (!active || active === document.body)) {
                refocus.focus({preventScroll : true});
            }
            if (refocus && !refocus.disabled)
                refocus = null;
        },
    };
}

// Returns render(state); the loading view stays until settings first arrive.
export function createMainView(root, actions) {
    let loaded = null;
    root.replaceChildren(
        el("div", {className : "app"}, [ el("p", {className : "note"}, [ "Loading…" ]) ]));
    return (state) => {
        if (!state.settings)
            return;
        if (!loaded) {
            loaded = createLoaded(actions);
            root.replaceChildren(loaded.app);
        }
        loaded.update(state);
    };
}
