#pragma once
// The control channel for tests of the preview, present only with --test-control: breaks calls of
// the simulated layer and of the preview's facilities, sends events, runs the tray restore, and
// shows what the program did to the registry, the windows and the opener.
#include <httplib.h>

#include <string>

namespace tamsel::preview {

class PreviewShell;

// `prefix` is the secret path prefix followed by "test/".
void add_test_control(PreviewShell& shell, httplib::Server& server, const std::string& prefix);

} // namespace tamsel::preview
