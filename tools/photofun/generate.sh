#!/usr/bin/env bash
# Rebuilds the pictures of the shipped template packages, the binding decorations and
# icons/photofun in resources/ from genphotofun.cpp.
exec "$(dirname "$0")/../common/generate.sh" photofun/genphotofun.cpp
