#!/usr/bin/env bash
# Rebuilds the start-screen pictures in resources/startscreen/ from genstartscreen.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -O1 -o "$work/genstartscreen" "$here/genstartscreen.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/genstartscreen" "$here/../../resources"
