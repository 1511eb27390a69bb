#!/usr/bin/env bash
# Rebuilds resources/splashscreen/content.png from gensplash.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -O1 -o "$work/gensplash" "$here/gensplash.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/gensplash" "$here/../../resources/splashscreen/content.png"
