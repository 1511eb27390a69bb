#!/usr/bin/env bash
# Builds one picture generator with the shared helpers beside this script and runs it:
#   generate.sh <folder>/<generator>.cpp [<target below resources/>]
# The folder is relative to tools/; without a target the generator gets resources/ itself.
set -euo pipefail
tools="$(cd "$(dirname "$0")/.." && pwd)"
generator="$tools/$1"
target="$tools/../resources${2:+/$2}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
program="$work/$(basename "$generator" .cpp)"
g++ -std=c++20 -fPIC -O1 -I"$tools/common" -o "$program" "$generator" "$tools/common/picturehelpers.cpp" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$program" "$target"
