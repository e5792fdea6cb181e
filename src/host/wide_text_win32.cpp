/*
 * Converts text between UTF-8 and UTF-16 by calling Windows twice, first to measure and then to
 * fill, and words error codes through the same conversion.
 */
#include "host/wide_text_win32.h"

#include <windows.h>

namespace ordeline {

std::wstring wideText(std::string_view utf8) {
  // The conversion call rejects a length of 0 as an error, so empty text returns early.
  if (utf8.empty()) return std::wstring();
  int size = static_cast<int>(utf8.size());
  // With an explicit size the count includes no closing NUL, so the string gets exactly the
  // converted units.
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string utf8Text(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  int size = static_cast<int>(wide.size());
  int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string windowsMessage(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  // Windows allocated this buffer; words already holds its own copy.
  if (text != nullptr) ::LocalFree(text);
  // "Access is denied.\r\n" loses its line feed, carriage return and point in turn.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' ||
                           words.back() == L'.')) {
    words.pop_back();
  }
  if (words.empty()) return "error " + std::to_string(code);
  return utf8Text(words);
}

}  // namespace ordeline
