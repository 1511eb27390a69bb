#!/usr/bin/env bash
# Rebuilds the pictures of the order CD's last pages in resources/icons/wizard/ from
# gencdpictures.cpp.
exec "$(dirname "$0")/../common/generate.sh" cdpictures/gencdpictures.cpp
