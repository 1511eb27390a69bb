#!/usr/bin/env bash
# Rebuilds the pictures of the automatic photo book in resources/ from genautobook.cpp: the
# batch book's page and cover colours, the dialog's header and the steps of its help tab.
exec "$(dirname "$0")/../common/generate.sh" autobook/genautobook.cpp
