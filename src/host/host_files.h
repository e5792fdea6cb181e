#pragma once

// The few host files that are not board files: the settings file and the
// directories that the drive map names.

#include <filesystem>
#include <optional>
#include <string>

namespace ordeline {

// The settings file to read: the host path in ORDELINE_CFG when it is set
// (Failure when it names no readable file), otherwise ORDELINE.CFG in the
// current directory matched without regard to case, or none.
std::optional<std::filesystem::path> findSettingsFile(const std::filesystem::path& currentDir,
                                                      const std::optional<std::string>& variable);

// The whole file; Failure when it cannot be read.
std::string readHostFile(const std::filesystem::path& file);

// What a Drive line's host directory is when the run starts. A directory
// that is not there, or cannot be searched, is a drive that is out (an
// outage); anything else that is not a directory is a fault of the line.
struct HostDirectory {
  enum class State { present, missing, unsearchable, notDirectory };
  State state = State::notDirectory;
  std::filesystem::path path;  // absolute and canonical when present
};

// Relative directories are taken from the current directory.
HostDirectory probeHostDirectory(const std::string& hostPath, const std::filesystem::path& currentDir);

}  // namespace ordeline
