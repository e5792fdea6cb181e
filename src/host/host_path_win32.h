#pragma once

// Host paths as the Windows host files hand them to Windows and take them
// back: for those files only.

#include <optional>
#include <string>
#include <string_view>

#include "host/host_path.h"

namespace ordeline {

// The UTF-16 of a path; nothing for bytes that are no UTF-8 (a board's
// code page 437 name, say), which name no Windows file.
std::optional<std::wstring> widePath(std::string_view path);

// A path as GetFinalPathNameByHandleW gives it ("\\?\C:\x",
// "\\?\UNC\server\share\x") in the program's form ("C:\x", "\\server\share\x").
HostPath pathOfFinalName(std::wstring_view finalName);

// The path of an open handle (a HANDLE) with every link resolved, in
// normal form; nothing when Windows cannot tell it.
std::optional<HostPath> finalPathOf(void* handle);

}  // namespace ordeline
