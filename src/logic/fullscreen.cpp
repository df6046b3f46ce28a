#include "logic/fullscreen.h"

namespace tamsel {

bool fullscreen_in_front(const ForegroundAnswers& answers) {
    if (answers.foreground == 0 || answers.foreground == answers.desktop ||
        answers.foreground == answers.shell) {
        return false;
    }
    // The windows that make up the desktop background cover the monitor without being a program.
    if (const auto name = answers.class_name(); name == u"WorkerW" || name == u"Progman") {
        return false;
    }
    if (!answers.window || !answers.monitor) {
        return false;
    }
    const ScreenRect& window = *answers.window;
    const ScreenRect& monitor = *answers.monitor;
    return window.left <= monitor.left && window.top <= monitor.top &&
           window.right >= monitor.right && window.bottom >= monitor.bottom;
}

} // namespace tamsel
