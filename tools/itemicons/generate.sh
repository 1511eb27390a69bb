#!/usr/bin/env bash
# Rebuilds the broken-picture icon in resources/ from genitemicons.cpp.
exec "$(dirname "$0")/../common/generate.sh" itemicons/genitemicons.cpp
