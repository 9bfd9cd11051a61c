#!/usr/bin/env bash
# Fails when the folders under src/ include each other in a cycle, when a file includes from an
# executable's own folder, or when one folder holds sources of several targets (see
# scripts/check_layers.py and the "Folders" paragraph of docs/architecture.md).
#   scripts/check-layers.sh [SRC]
set -euo pipefail
exec python3 "$(dirname "$0")/check_layers.py" "$@"
