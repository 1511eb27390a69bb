#!/usr/bin/env bash
# Rebuilds the broken-picture icon and the "not ready", "no answer" and "share waits" pictures in resources/
# from genitemicons.cpp.
exec "$(dirname "$0")/../common/generate.sh" itemicons/genitemicons.cpp
