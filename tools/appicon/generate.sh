#!/usr/bin/env bash
# Rebuilds the program's icon (dist/linux/icons: lumo.svg and the PNG sizes) from genappicon.cpp.
exec "$(dirname "$0")/../common/generate.sh" appicon/genappicon.cpp ../dist/linux/icons
