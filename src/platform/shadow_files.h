#pragma once

// What a dry run writes, held in memory in place of the host's files: the
// run reads back its own listings and its report while the board stays as
// it was.

#include <filesystem>
#include <map>
#include <string>

namespace ordeline {

struct ShadowFile {
  bool removed = false;  // deleted by the run: missing, whatever the host holds
  std::string bytes;
};

class ShadowFiles {
 public:
  // The file the run wrote or removed at a host path, or null when it did
  // neither and the host's file stands.
  ShadowFile* find(const std::filesystem::path& hostPath) {
    auto found = files_.find(hostPath.native());
    return found == files_.end() ? nullptr : &found->second;
  }
  // The file the run wrote there, or null.
  ShadowFile* present(const std::filesystem::path& hostPath) {
    ShadowFile* file = find(hostPath);
    return file != nullptr && !file->removed ? file : nullptr;
  }
  // Created or emptied by the run.
  ShadowFile& create(const std::filesystem::path& hostPath) {
    ShadowFile& file = files_[hostPath.native()];
    file.removed = false;
    file.bytes.clear();
    return file;
  }
  void remove(const std::filesystem::path& hostPath) {
    ShadowFile& file = files_[hostPath.native()];
    file.removed = true;
    file.bytes.clear();
    file.bytes.shrink_to_fit();
  }

 private:
  std::map<std::string, ShadowFile> files_;  // by host path as DosPaths gives it
};

}  // namespace ordeline
