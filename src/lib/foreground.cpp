#include "lib/foreground.h"

#include "lib/os.h"
#include "logic/fullscreen.h"

namespace tamsel {

bool foreground_is_fullscreen() {
    return fullscreen_in_front(os::foreground_answers());
}

} // namespace tamsel
