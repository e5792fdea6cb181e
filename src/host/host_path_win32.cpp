/*
 * Finds the root of a Windows path and asks Windows for drives, the current directory and the real
 * place of a file. resolvedPath ties most of it together: it makes a path absolute with
 * currentDirectory, opens the longest part of it that exists, has finalPathOf name the open handle
 * and joins the missing names back on. Text is UTF-8 inside the program and UTF-16 at the system
 * calls. No state is kept between calls.
 */
#include <windows.h>

#include "host/host_path.h"
#include "host/host_path_win32.h"
#include "host/wide_text_win32.h"
#include "host/win32_error.h"
#include "text/ascii.h"
#include "text/code_page.h"

namespace ordeline {

namespace {

// Where the name that starts at `from` ends: at a separator or the end.
std::size_t endOfName(std::string_view path, std::size_t from) {
  std::size_t end = path.find_first_of(hostSeparators, from);
  return end == std::string_view::npos ? path.size() : end;
}

}  // namespace

// Counts the bytes of the root, its closing separator included: "C:\x" gives 3, "\\srv\share\x"
// gives 12, "\x" gives 1 and "x" gives 0.
std::size_t rootLength(std::string_view path) {
  if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isHostSeparator(path[2])) return 3;
  if (path.size() >= 2 && isHostSeparator(path[0]) && isHostSeparator(path[1])) {
    // "\\server\share\": both names, and the separator after them.
    std::size_t server = endOfName(path, 2);
    // Without a server name, or with nothing after it, there is no share to look for: the whole
    // text is the root, so "\\srv" gives 5.
    if (server == 2 || server == path.size()) return path.size();
    std::size_t share = endOfName(path, server + 1);
    return share == path.size() ? share : share + 1;
  }
  return !path.empty() && isHostSeparator(path[0]) ? 1 : 0;
}

// A lone separator is the root of whatever drive is current: not absolute.
bool isAbsolutePath(std::string_view path) { return rootLength(path) > 1; }

// Gives one spelling to roots that mean the same, so that they compare equal: "c:\" becomes "C:\",
// and "\\srv\share" gains its closing separator. An empty root stays empty.
HostPath rootForm(std::string_view root) {
  HostPath form(root);
  for (char& c : form) {
    if (isHostSeparator(c)) c = hostSeparator;
  }
  if (form.size() >= 2 && form[1] == ':') form[0] = asciiUpper(form[0]);
  if (!form.empty() && form.back() != hostSeparator) form += hostSeparator;
  return form;
}

std::optional<std::wstring> widePath(std::string_view path) {
  if (!isValidUtf8(path)) return std::nullopt;
  return wideText(path);
}

HostPath pathOfFinalName(std::wstring_view finalName) {
  constexpr std::wstring_view uncPrefix = L"\\\\?\\UNC\\";
  constexpr std::wstring_view longPrefix = L"\\\\?\\";
  // This prefix is tested first because it begins with the other one: taken as a long path,
  // "\\?\UNC\srv\share" would come out as "UNC\srv\share".
  if (finalName.starts_with(uncPrefix)) return "\\\\" + utf8Text(finalName.substr(uncPrefix.size()));
  if (finalName.starts_with(longPrefix)) return utf8Text(finalName.substr(longPrefix.size()));
  return utf8Text(finalName);
}

std::optional<HostPath> finalPathOf(void* handle) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    // On success the length leaves out the closing null and so is below the buffer's size; when
    // the buffer is too small, it is the size needed, null included.
    if (length < name.size()) {
      name.resize(length);
      return normalPath(pathOfFinalName(name));
    }
    name.resize(length);
  }
}

std::map<char, HostPath> hostDriveRoots() {
  std::map<char, HostPath> roots;
  DWORD drives = ::GetLogicalDrives();
  // An empty floppy or card drive answers, without a dialog that waits for one.
  DWORD oldMode = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A:, so C: is bit 2.
    if ((drives & (1u << i)) == 0) continue;
    HostPath root = std::string(1, static_cast<char>('A' + i)) + ":\\";
    DWORD attributes = ::GetFileAttributesW(wideText(root).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      roots[static_cast<char>('A' + i)] = root;
    }
  }
  ::SetThreadErrorMode(oldMode, nullptr);
  return roots;
}

CurrentDirectory currentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return CurrentDirectory{HostPath(), lastHostError()};
    if (length < path.size()) {
      path.resize(length);
      return CurrentDirectory{utf8Text(path), HostError{}};
    }
    // The loop asks again rather than trusting the new size, as another thread may change the
    // directory between the two calls.
    path.resize(length);
  }
}

// Suppose C:\link leads to D:\data and C:\link\new.txt does not exist. The first open fails, the
// parent C:\link opens as D:\data, and the answer is D:\data\new.txt.
std::optional<HostPath> resolvedPath(const HostPath& path) {
  HostPath whole = path;
  if (!isAbsolutePath(whole)) {
    CurrentDirectory current = currentDirectory();
    if (current.error) return std::nullopt;
    whole = joinedPath(current.path, whole);
  }
  // Windows takes ".." by the names, not through links: so does this.
  whole = normalPath(whole);
  HostPath existing = whole;
  for (;;) {
    std::optional<std::wstring> wide = widePath(existing);
    if (!wide) return std::nullopt;
    // Backup semantics are needed to open a directory. Asking for attributes alone, with full
    // sharing, keeps out of the way of others who have the file open. Links are followed, which is
    // what resolves them.
    HANDLE handle = ::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      std::optional<HostPath> resolved = finalPathOf(handle);
      ::CloseHandle(handle);
      if (!resolved) return std::nullopt;
      // The existing part only ever shrinks from the whole, so equal sizes mean that nothing was
      // cut off.
      return existing.size() == whole.size() ? *resolved : joinedPath(*resolved, pathBelow(whole, existing));
    }
    // Only names that are not there are added as written.
    if (!lastHostError().is(HostErrorKind::missing) || existing.size() == rootLength(existing)) return std::nullopt;
    existing = parentPath(existing);
  }
}

}  // namespace ordeline
