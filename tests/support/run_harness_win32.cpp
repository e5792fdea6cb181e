// The built program started on Windows: CreateProcessW on the .exe itself
// (under Wine the tests run inside Wine, where no shell script starts).
#ifdef _WIN32

#include <io.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/run_harness.h"

namespace ordeline::testing {

namespace {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

// One word of a command line as the C runtime splits it again: quoted when
// it holds a blank or a quote, a quote's backslashes doubled.
std::wstring quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

bool startsWith(const wchar_t* text, const wchar_t* prefix) {
  return ::_wcsnicmp(text, prefix, ::wcslen(prefix)) == 0;
}

// The caller's environment without ORDELINE_CFG and the locale variables,
// and LC_ALL = `locale`, as a block for CreateProcessW.
std::wstring programEnvironment(const std::string& locale) {
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* variable = strings; *variable != L'\0'; variable += ::wcslen(variable) + 1) {
    if (startsWith(variable, L"ORDELINE_CFG=") || startsWith(variable, L"LC_") || startsWith(variable, L"LANG=") ||
        startsWith(variable, L"LANGUAGE=")) {
      continue;
    }
    block += variable;
    block += L'\0';
  }
  ::FreeEnvironmentStringsW(strings);
  block += L"LC_ALL=" + wide(locale);
  block += L'\0';
  return block;
}

// A file for the program's output that goes when the test lets go of it.
HANDLE outputFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"out", 0, name) == 0) {
    throw std::runtime_error("no temporary file for the program's output");
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("no temporary file for the program's output");
  return file;
}

HANDLE nullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
}

std::string contentOf(HANDLE file) {
  std::string bytes;
  if (file == nullptr) return bytes;
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  for (DWORD got = 0; ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;) bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

// The program's own .exe: a POSIX absolute path (as CMake names it) is on
// the drive of the current directory, which Wine maps to the Linux root.
std::filesystem::path programFile(const std::string& builtProgram) {
  std::filesystem::path program = std::filesystem::absolute(pathOfHost(builtProgram));
  if (program.extension() != ".exe" && std::filesystem::exists(program.wstring() + L".exe")) program += ".exe";
  return program;
}

StartedRun startIn(const std::string& builtProgram, const std::filesystem::path& dir,
                   const std::vector<std::string>& arguments, bool keepOutput, const std::string& locale) {
  std::filesystem::path program = programFile(builtProgram);
  std::wstring commandLine = quoted(program.wstring());
  for (const std::string& argument : arguments) commandLine += L" " + quoted(wide(argument));
  std::wstring environment = programEnvironment(locale);

  StartedRun started;
  HANDLE input = nullDevice(GENERIC_READ);
  started.out = keepOutput ? outputFile() : nullDevice(GENERIC_WRITE);
  started.err = keepOutput ? outputFile() : nullDevice(GENERIC_WRITE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = started.out;
  startup.hStdError = started.err;
  PROCESS_INFORMATION process{};
  std::wstring where = dir.wstring();
  BOOL made = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), where.c_str(), &startup, &process);
  ::CloseHandle(input);
  if (!keepOutput) {
    ::CloseHandle(started.out);
    ::CloseHandle(started.err);
    started.out = started.err = nullptr;
  }
  if (!made) throw std::runtime_error("cannot run " + hostPathOf(program));
  started.process = process.hProcess;
  started.thread = process.hThread;
  return started;
}

}  // namespace

StartedRun startBuilt(const std::string& builtProgram, const std::filesystem::path& dir,
                      const std::vector<std::string>& arguments, bool keepOutput) {
  return startIn(builtProgram, dir, arguments, keepOutput, "C");
}

RunResult finishRun(StartedRun& started) {
  RunResult result;
  DWORD status = 0;
  if (::WaitForSingleObject(started.process, INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(started.process, &status)) {
    throw std::runtime_error("cannot wait for the program");
  }
  ::CloseHandle(started.thread);
  ::CloseHandle(started.process);
  started.process = started.thread = nullptr;
  result.status = static_cast<int>(status);
  result.out = contentOf(started.out);
  result.err = contentOf(started.err);
  started.out = started.err = nullptr;
  return result;
}

void terminateRun(StartedRun& started) { ::TerminateProcess(started.process, killedStatus); }

bool suspendRun(StartedRun& started) {
  return ::SuspendThread(started.thread) != static_cast<DWORD>(-1) &&
         ::WaitForSingleObject(started.process, 0) == WAIT_TIMEOUT;
}

void resumeRun(StartedRun& started) { ::ResumeThread(started.thread); }

RunResult execProgram(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                      const std::string& locale) {
  return execBuilt(ORDELINE_PROGRAM, dir, arguments, locale);
}

RunResult execBuilt(const std::string& builtProgram, const std::filesystem::path& dir,
                    const std::vector<std::string>& arguments, const std::string& locale) {
  StartedRun started = startIn(builtProgram, dir, arguments, true, locale);
  return finishRun(started);
}

// Windows has no setuid: no test takes on another user there.
RunResult execProgramAs(const HostUser&, const std::filesystem::path&, const std::vector<std::string>&) {
  throw std::logic_error("a run as another user needs a POSIX host");
}

bool mayRunAs(const HostUser&) { return false; }

// Nor a limit on the size of a file (RLIMIT_FSIZE): a full disk is staged
// by a failing Disk instead.
RunResult execProgramWithFileLimit(const std::filesystem::path&, const std::vector<std::string>&, std::uint64_t) {
  throw std::logic_error("a file size limit needs a POSIX host");
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (int got; (got = ::_read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace ordeline::testing

#endif
