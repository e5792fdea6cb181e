#include "host/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "host/wide_text_win32.h"

namespace ordeline {

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) {
    // No wide command line to be had: the ANSI words are better than none.
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8Text(words[i]));
  ::LocalFree(words);
  return arguments;
}

std::optional<std::string> environmentVariable(const char* name) {
  std::wstring wideName = wideText(name);
  if (const wchar_t* value = ::_wgetenv(wideName.c_str())) return utf8Text(value);
  return std::nullopt;
}

}  // namespace ordeline
