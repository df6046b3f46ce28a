#pragma once
// The effects sampler: about sixty times a second it reads the pointer and the buttons, keeps the
// overlay window over the virtual screen while an effect is on and nothing full-screen is in
// front, and sends the overlay page an "fx" event for each click and each move. It polls; it
// hooks nothing.
#include "logic/effects_cycle.h"
#include "logic/json.h"

#include <chrono>
#include <memory>
#include <thread>

namespace tamsel {

class Shell;
class Window;
struct AppState;

// One sampler's cycles, run one at a time by whoever owns it.
class EffectsSampler {
  public:
    EffectsSampler(Shell& shell, AppState& state);

    // Reads the switches, asks the system and the shell, carries out what the cycle decided and
    // sends its events; how long to sleep before the next cycle. Nothing is allocated here once
    // the payload has held its longest numbers.
    std::chrono::milliseconds run_cycle();

  private:
    void carry_out(Window& overlay, const FxCyclePlan& plan);
    void send(const FxEvent& event);

    Shell& shell_;
    AppState& state_;
    FxSamplerState fx_;
    // {"kind": ..., "x": ..., "y": ...}, refilled in place for every event.
    json::Value payload_;
};

// The sampler on a thread of its own, for setup once the overlay window exists. It runs until the
// thread is asked to stop or destroyed, which the program leaves to the end of the process.
std::jthread start_effects_sampler(Shell& shell, std::shared_ptr<AppState> state);

} // namespace tamsel
