#pragma once

// DOS paths on the host: drives from the settings, both separators, ".."
// clamped at a drive's root, trailing points and blanks dropped, invalid
// names refused, and an exact-then-case-insensitive lookup through a
// directory cache that lives for the run.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ordeline {

// Upper-case drive letter -> host directory (absolute, existing).
using DriveMap = std::map<char, std::filesystem::path>;

class DosPaths {
 public:
  DosPaths(DriveMap drives, std::filesystem::path currentDir);

  // The host path of the existing file or directory that a DOS path names.
  // Throws Failure for an unmapped drive, an invalid name or a missing one;
  // its message is the DOS path, a colon and the reason, so that callers can
  // put their verb in front ("cannot open " + what()).
  std::filesystem::path findExisting(std::string_view dosPath);

  // The host path at which a file of that DOS path is created or opened for
  // writing: the existing entry when there is one, otherwise the name as
  // written in its (existing) directory. Throws Failure otherwise.
  std::filesystem::path findForCreating(std::string_view dosPath);

  // The program's own creations and deletions keep the cache true.
  void noteCreated(const std::filesystem::path& hostPath);
  void noteRemoved(const std::filesystem::path& hostPath);

  // The names in a host directory, in byte order (cached for the run).
  // Empty when it cannot be read.
  const std::vector<std::string>& namesIn(const std::filesystem::path& hostDir);

  // Files the program holds open: DOS refuses to delete those.
  void noteOpened(const std::filesystem::path& hostPath);
  void noteClosed(const std::filesystem::path& hostPath);
  bool isOpen(const std::filesystem::path& hostPath) const;

  // The mapped drive whose directory holds the host path (the deepest), if any.
  // A drive reached through a symbolic link counts for its target too.
  std::optional<char> driveOf(const std::filesystem::path& hostPath) const;
  // The current drive's letter: the drive holding the current directory, or C.
  char currentDrive() const;
  const std::filesystem::path& currentDir() const { return currentDir_; }
  const DriveMap& drives() const { return drives_; }

 private:
  struct DirectoryNames {
    int error = 0;                                  // errno of reading it, 0 when read
    std::vector<std::string> names;                 // byte order
    std::map<std::string, std::string> byFolded;    // ASCII-lower-cased -> first name
  };
  // `hostDir` in normal form (see the .cpp); read on first use.
  DirectoryNames& cached(const std::filesystem::path& hostDir);
  std::optional<std::string> lookUp(const std::filesystem::path& hostDir, const std::string& name);
  // Resolves all components; `forCreating` lets the last one be missing.
  std::filesystem::path resolve(std::string_view dosPath, bool forCreating);

  DriveMap drives_;                                // directories in normal form
  std::map<char, std::filesystem::path> canonicalDrives_;
  std::filesystem::path currentDir_;
  std::filesystem::path currentRoot_;              // the current drive's directory, or "/"
  std::filesystem::path currentStart_;             // currentDir_ as reached from currentRoot_
  std::size_t currentDepth_ = 0;                   // components of currentStart_ below the root
  char currentDrive_ = 'C';
  std::map<std::string, DirectoryNames> cache_;    // by host directory in normal form
  std::multiset<std::filesystem::path> open_;
};

// A DOS name with its trailing points and blanks dropped, or nullopt when it
// holds a byte below 0x20 or one of * ? " < > | + = ; , [ ] (or is empty).
std::optional<std::string> dosName(std::string_view component);

// Whether a name is a valid DOS 8.3 name (what DOS programs can see).
bool isShortName(std::string_view name);

}  // namespace ordeline
