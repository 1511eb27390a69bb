#!/usr/bin/env bash
# Rebuilds the dialog-header and step-list pictures in resources/ from genwidgeticons.cpp.
exec "$(dirname "$0")/../common/generate.sh" widgeticons/genwidgeticons.cpp
