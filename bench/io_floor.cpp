// The I/O floor of a maintenance run: the least that any tool must do for a
// board, with none of the program's logic. For every area it reads the list
// file, reads the area's directory and stats each of its entries once, and
// writes the list back through a temporary file that is flushed to the disk
// and renamed over it, the directory flushed after the rename, as the
// program's own safe rewrite does.
//
//   io_floor MANIFEST      (run in the board's home directory)
//
// The manifest (written by make_board.py) holds one line per file:
// "R path" a file only read (the forum data file, an area list file),
// "A list dir" an area. Relative paths are taken from the current directory.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void die(const std::string& what) {
  std::cerr << "io_floor: " << what << ": " << std::strerror(errno) << "\n";
  std::exit(1);
}

std::string readWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die("cannot open " + path);
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) die("cannot read " + path);
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// Every entry of the directory, each stat-ed once. Returns the file count so
// that the work cannot be optimised away.
long statDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) die("cannot read directory " + path);
  long files = 0;
  while (const dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    struct stat status;
    if (::fstatat(::dirfd(dir), item->d_name, &status, 0) == 0 && S_ISREG(status.st_mode)) ++files;
  }
  ::closedir(dir);
  return files;
}

void writeThroughTemporary(const std::string& path, const std::string& bytes) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "/." + name + ".floor";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die("cannot create " + temporary);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) die("cannot write " + temporary);
    done += static_cast<std::size_t>(written);
  }
  if (::fsync(fd) != 0) die("cannot flush " + temporary);
  if (::close(fd) != 0) die("cannot close " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) die("cannot rename " + temporary);
  int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) die("cannot open directory " + folder);
  if (::fsync(directory) != 0) die("cannot flush directory " + folder);
  ::close(directory);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: io_floor MANIFEST\n";
    return 2;
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) {
    std::cerr << "io_floor: cannot read " << argv[1] << "\n";
    return 2;
  }
  long areas = 0, bytes = 0, files = 0;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string kind, path, directory;
    fields >> kind >> path;
    if (kind == "R") {
      bytes += static_cast<long>(readWhole(path).size());
    } else if (kind == "A" && fields >> directory) {
      std::string list = readWhole(path);
      files += statDirectory(directory);
      writeThroughTemporary(path, list);
      bytes += static_cast<long>(list.size());
      ++areas;
    } else if (!kind.empty()) {
      std::cerr << "io_floor: " << argv[1] << ": bad line: " << line << "\n";
      return 2;
    }
  }
  std::printf("%ld areas, %ld list bytes, %ld files\n", areas, bytes, files);
  return 0;
}
