#!/usr/bin/env bash
# Rebuilds the check-code picture of the credit-card form in resources/ from gencardicons.cpp.
exec "$(dirname "$0")/../common/generate.sh" cardicons/gencardicons.cpp
