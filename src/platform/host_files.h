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

// The absolute, canonical form of a host directory, relative ones taken
// from the current directory; nullopt when it is not an existing directory.
std::optional<std::filesystem::path> existingHostDirectory(const std::string& hostPath,
                                                           const std::filesystem::path& currentDir);

}  // namespace ordeline
