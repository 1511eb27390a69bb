#!/usr/bin/env bash
# Rebuilds resources/splashscreen/content.png from gensplash.cpp.
exec "$(dirname "$0")/../common/generate.sh" splashscreen/gensplash.cpp splashscreen/content.png
