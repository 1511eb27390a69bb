#!/usr/bin/env bash
# Rebuilds the pictures of the photo-book price page in resources/help/fotobookinfo/ from
# genfotobookinfo.cpp.
exec "$(dirname "$0")/../common/generate.sh" fotobookinfo/genfotobookinfo.cpp help/fotobookinfo
