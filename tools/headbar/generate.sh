#!/usr/bin/env bash
# Rebuilds the head-bar buttons and logos, the window icon, the quality light and the
# editor cursors in resources/ from genheadbar.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -O1 -o "$work/genheadbar" "$here/genheadbar.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/genheadbar" "$here/../../resources"
