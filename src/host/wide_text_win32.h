#pragma once

// Host paths and names between the program's UTF-8 bytes and the UTF-16 of
// the wide Win32 calls: the one place of the Windows host files where that
// happens.

#include <optional>
#include <string>
#include <string_view>

#include "host/host_path.h"

namespace ordeline {

// The UTF-16 of a path or name; nothing for bytes that are no UTF-8, which
// name nothing on Windows.
std::optional<std::wstring> wideOf(std::string_view text);

// UTF-8 of UTF-16 from Windows; a lone surrogate, which no board name can
// hold, becomes U+FFFD.
std::string utf8Of(std::wstring_view text);
std::string utf8Of(const wchar_t* text);

// A path as GetFinalPathNameByHandleW gives it ("\\?\C:\x",
// "\\?\UNC\server\share\x") in the program's form ("C:\x", "\\server\share\x").
HostPath pathOfFinalName(std::wstring_view finalName);

// The path of an open handle (a HANDLE) with every link resolved, in
// normal form; nothing when Windows cannot tell it.
std::optional<HostPath> finalPathOf(void* handle);

}  // namespace ordeline
