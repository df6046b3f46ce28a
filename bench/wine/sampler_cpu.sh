#!/usr/bin/env bash
# bench/wine/sampler_cpu.sh <sampler_cpu.exe> [seconds]: the effects sampler's processor time under
# Wine with the effects off, on with the pointer still, and on while xdotool moves the pointer.
# Runs inside scripts/wine-session.
set -euo pipefail
exe=$1
seconds=${2:-60}
run=$(dirname "$0")/../../scripts/wine-run

"$run" "$exe" off "$seconds"
"$run" "$exe" on "$seconds"

# The pointer sweeps across the screen, a step every 16 ms or so, while the sampler runs; the loop
# ends after its current step once the flag file is gone, before the session takes the display.
moving=$(mktemp)
(
  x=100
  while [ -e "$moving" ]; do
    x=$(( x >= 1800 ? 100 : x + 7 ))
    xdotool mousemove "$x" 400
    sleep 0.016
  done
) &
mover=$!
"$run" "$exe" on "$seconds" | sed 's/^effects on/effects on, pointer moving/'
rm -f "$moving"
wait "$mover"
