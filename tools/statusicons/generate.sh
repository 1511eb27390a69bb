#!/usr/bin/env bash
# Rebuilds the print-quality warning sign in resources/ from genstatusicons.cpp.
exec "$(dirname "$0")/../common/generate.sh" statusicons/genstatusicons.cpp
