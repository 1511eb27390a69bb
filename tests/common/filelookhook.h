#pragma once

#include <string>
#include <vector>

// The C library's looks at paths (stat, access, opendir), as this test executable stands
// between every caller of the process and the library: the working part of WindowFileLooks
// and HeldFileLooks. It notes the looks one thread makes at paths below a folder, and holds
// those other threads make below another. No Qt here: the hook runs inside any caller's stat,
// Qt's own included.
namespace FileLookHook {

// Notes, from now on, the looks the calling thread makes below the folder (an absolute path
// without a trailing "/"); an empty folder stops noting.
void watch(const std::string &folder);
// The paths noted since watch(), in order. Asked on the watching thread.
std::vector<std::string> looks();

// From now on, a look below the folder (an absolute path without a trailing "/") by any thread
// but the calling one waits until the hold ends; an empty folder ends it and lets every waiting
// look go.
void hold(const std::string &folder);
// How many looks wait now.
int held();

} // namespace FileLookHook
