# Writes OUTPUT, a source file defining lumoBuildDateText, the build date and time (ISO 8601,
# local time). CMake takes SOURCE_DATE_EPOCH instead of the clock when it is set, so a
# reproducible build gets a reproducible date.
string(TIMESTAMP _lumo_build_date "%Y-%m-%dT%H:%M:%S")
file(WRITE ${OUTPUT} "// Written by cmake/LumoBuildDate.cmake while building.\nextern const char lumoBuildDateText[];\nconst char lumoBuildDateText[] = \"${_lumo_build_date}\";\n")
