#include "support/host_files.h"
#include "support/temp_dir.h"

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>


namespace ordeline::testing {

#ifdef _WIN32
// Windows has no mkdtemp: a random name, again until one is free.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 dice(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("ordeline-test-" + std::to_string(dice() % 1000000000));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::filesystem::canonical(candidate);
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A read-only file cannot be removed on Windows: its attribute goes first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    DWORD attributes = ::GetFileAttributesW(it->path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      ::SetFileAttributesW(it->path().c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
  }
  std::filesystem::remove_all(path_, ignored);
}
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ordeline-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make files read-only; give the bits back so that removal works
  // for an ordinary user too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                 ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}
#endif

std::filesystem::path TempDir::operator/(std::string_view name) const {
#ifdef _WIN32
  return path_ / pathOfHost(std::string(name));
#else
  return path_ / std::string(name);
#endif
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + hostPathOf(file));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path& file) {
#ifdef _WIN32
  // As the board's other programs would: a file the run holds open with
  // the right to rename it is read only by an open that shares deletion.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + hostPathOf(file));
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  for (;;) {
    if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      ::CloseHandle(handle);
      throw std::runtime_error("cannot read " + hostPathOf(file));
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  ::CloseHandle(handle);
  return bytes;
#else
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + hostPathOf(file));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#endif
}

}  // namespace ordeline::testing
