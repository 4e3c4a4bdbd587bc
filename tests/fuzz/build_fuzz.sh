#!/bin/sh
# build_fuzz.sh DIR
# Builds the fuzz targets in the instrumented build folder DIR, which `make fuzz-configure`
# set up. It runs as a test beside the others, so it yields the processors to them: what it
# gets is the time they leave while they wait on links and timers.
set -eu
exec nice -n 15 cmake --build "$1" -j "$(nproc)"
