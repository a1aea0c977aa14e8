#!/usr/bin/env bash
# Builds everything and starts the standalone program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# JUCE 7.0.5's standalone shell crashes without a display rather than saying so.
if [ -z "${DISPLAY:-}" ]; then
    echo "The standalone program needs an X display: DISPLAY is not set (under SSH, use ssh -X)." >&2
    exit 1
fi
exec "$build/Kelvaro_artefacts/Release/Standalone/Kelvaro VLB-350" "$@"
