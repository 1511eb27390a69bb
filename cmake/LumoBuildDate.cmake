# Writes OUTPUT, a header naming the build date and time as LUMO_BUILD_DATE (ISO 8601,
# local time). CMake takes SOURCE_DATE_EPOCH instead of the clock when it is set, so a
# reproducible build gets a reproducible date.
string(TIMESTAMP _lumo_build_date "%Y-%m-%dT%H:%M:%S")
file(WRITE ${OUTPUT} "// Written by cmake/LumoBuildDate.cmake while building.\n#pragma once\n#define LUMO_BUILD_DATE \"${_lumo_build_date}\"\n")
