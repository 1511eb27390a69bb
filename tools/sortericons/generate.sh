#!/usr/bin/env bash
# Rebuilds the colour sorter's tool-bar icons in resources/ from gensortericons.cpp.
exec "$(dirname "$0")/../common/generate.sh" sortericons/gensortericons.cpp
