#include "host/wide_text_win32.h"

#include <windows.h>

namespace ordeline {

std::optional<std::wstring> wideOf(std::string_view text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf8Of(std::wstring_view text) {
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string utf8Of(const wchar_t* text) { return utf8Of(std::wstring_view(text)); }

HostPath pathOfFinalName(std::wstring_view finalName) {
  constexpr std::wstring_view uncPrefix = L"\\\\?\\UNC\\";
  constexpr std::wstring_view longPrefix = L"\\\\?\\";
  if (finalName.starts_with(uncPrefix)) return "\\\\" + utf8Of(finalName.substr(uncPrefix.size()));
  if (finalName.starts_with(longPrefix)) return utf8Of(finalName.substr(longPrefix.size()));
  return utf8Of(finalName);
}

std::optional<HostPath> finalPathOf(void* handle) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < name.size()) {
      name.resize(length);
      return normalPath(pathOfFinalName(name));
    }
    name.resize(length);
  }
}

}  // namespace ordeline
