#!/bin/sh
# run_fuzz.sh TARGET SEEDS SECONDS ARTIFACTS
# Runs a fuzz target for a few seconds over a copy of its seed corpus, so that what it finds
# never lands in the source tree; a crashing input is kept under ARTIFACTS. Every refused input
# is an exception the program logs: the target gets a temporary folder of its own, so the run
# leaves nothing in the user's exceptions log.
set -eu
target=$1 seeds=$2 seconds=$3 artifacts=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zcfg7-fuzz-XXXXXX")
private=$(mktemp -d "${TMPDIR:-/tmp}/zcfg7-fuzz-tmp-XXXXXX")
trap 'rm -rf "$work" "$private"' EXIT INT TERM
if [ -d "$seeds" ]; then cp -R "$seeds"/. "$work"/; fi
mkdir -p "$artifacts"
TMPDIR="$private" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$(basename "$target")-" "$work"
