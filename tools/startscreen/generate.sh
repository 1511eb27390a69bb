#!/usr/bin/env bash
# Rebuilds the start-screen pictures in resources/startscreen/ from genstartscreen.cpp.
exec "$(dirname "$0")/../common/generate.sh" startscreen/genstartscreen.cpp
