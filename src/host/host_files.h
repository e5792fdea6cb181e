#pragma once

// The few host files that are not board files: the settings file, the
// directories that the drive map names and the files of the tools.

#include <optional>
#include <string>
#include <string_view>

#include "host/host_path.h"

namespace ordeline {

// The settings file to read: the host path in ORDELINE_CFG when it is set
// (Failure when it names no readable file), otherwise ORDELINE.CFG in the
// current directory matched without regard to case, or none.
std::optional<HostPath> findSettingsFile(const HostPath& currentDir, const std::optional<std::string>& variable);

// The whole file; Failure when it cannot be read.
std::string readHostFile(const HostPath& file);

// What a Drive line's host directory is when the run starts. A directory
// that is not there, or cannot be searched, is a drive that is out (an
// outage); anything else that is not a directory is a fault of the line.
struct HostDirectory {
  enum class State { present, missing, unsearchable, notDirectory };
  State state = State::notDirectory;
  HostPath path;  // absolute and canonical when present
};

// Relative directories are taken from the current directory.
HostDirectory probeHostDirectory(const std::string& hostPath, const HostPath& currentDir);

// Writes the whole file to a temporary file beside it, flushed and then
// renamed over it, so that it is never half written. Without `replace` the
// temporary file is linked to its name instead, and false is the answer
// when the name is taken. Throws Failure when it cannot be written.
bool writeHostFile(const HostPath& target, std::string_view bytes, bool replace);

// Whether the host has anything by that name, a link as a link.
bool hostNameTaken(const HostPath& path);

}  // namespace ordeline
