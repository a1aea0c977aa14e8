#!/usr/bin/env bash
# Builds everything and starts the standalone program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$build/Kelvaro_artefacts/Release/Standalone/Kelvaro VLB-350" "$@"
