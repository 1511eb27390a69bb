#pragma once

#include <string>
#include <vector>

// The C library's looks at paths (stat, access, opendir), as this test executable stands
// between every caller of the process and the library: WindowFileLooks's working part. It
// notes the looks one thread makes at paths below a folder. No Qt here: the hook runs inside
// any caller's stat, Qt's own included.
namespace FileLookHook {

// Notes, from now on, the looks the calling thread makes below the folder (an absolute path
// without a trailing "/"); an empty folder stops noting.
void watch(const std::string &folder);
// The paths noted since watch(), in order. Asked on the watching thread.
std::vector<std::string> looks();

} // namespace FileLookHook
