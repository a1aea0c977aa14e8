#!/usr/bin/env bash
# Builds the standalone program (only it and what it needs) and starts it.
set -euo pipefail
build_target=Kelvaro_Standalone
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# JUCE 7.0.5's standalone shell crashes without a display rather than saying so.
if [ -z "${DISPLAY:-}" ]; then
    echo "The standalone program needs an X display: DISPLAY is not set (under SSH, use ssh -X)." >&2
    exit 1
fi
exec "$build/Kelvaro_artefacts/Release/Standalone/Kelvaro VLB-350" "$@"
