#!/usr/bin/env bash
# Rebuilds the dialog-header and step-list pictures in resources/ from genwidgeticons.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -O1 -o "$work/genwidgeticons" "$here/genwidgeticons.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/genwidgeticons" "$here/../../resources"
