// Entry: the window's label picks the view once, at start.
import {windowLabel} from "./bridge.js";
import {startMain} from "./main.js";
import {startOverlay} from "./overlay.js";

const root = document.getElementById("root");
let stop;
if (windowLabel() === "fx") {
    document.documentElement.classList.add("fx");
    stop = startOverlay(root);
} else {
    stop = startMain(root);
}
addEventListener("pagehide", () => stop(), {once : true});
