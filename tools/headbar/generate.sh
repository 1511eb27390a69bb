#!/usr/bin/env bash
# Rebuilds the head-bar buttons and logos, the window icon, the quality light and the
# editor cursors in resources/ from genheadbar.cpp.
exec "$(dirname "$0")/../common/generate.sh" headbar/genheadbar.cpp
