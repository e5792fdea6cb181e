#pragma once

// The host files that the settings come from: the settings file itself and
// the directories that its Drive lines name, each looked at through the run's
// Disk.

#include <optional>
#include <string>

#include "host/disk.h"
#include "host/host_path.h"

namespace ordeline {

// The settings file to read: the host path in ORDELINE_CFG when it is set
// (Failure when it names no readable file), otherwise ORDELINE.CFG in the
// current directory matched without regard to case, or none.
std::optional<HostPath> findSettingsFile(Disk& disk, const HostPath& currentDir,
                                         const std::optional<std::string>& variable);

// What a Drive line's host directory is when the run starts. A directory
// that is not there, or cannot be searched, is a drive that is out (an
// outage); anything else that is not a directory is a fault of the line.
struct HostDirectory {
  enum class State { present, missing, unsearchable, notDirectory };
  State state = State::notDirectory;
  HostPath path;  // absolute and canonical when present
};

// Relative directories are taken from the current directory.
HostDirectory probeHostDirectory(Disk& disk, const std::string& hostPath, const HostPath& currentDir);

}  // namespace ordeline
