#pragma once

// Byte-addressed reading (the forum data file). A read that reaches past
// the end delivers what exists, fills the rest with zero bytes and sets the
// end indicator; a complete read clears it. It starts clear. An open file
// keeps a pointer to its DosPaths, which must outlive it.

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_path.h"

namespace ordeline {

// Its fields belong to record_file.cpp; everyone else uses the functions below.
struct RecordFile {
  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  bool isOpen() const { return handle.isOpen(); }

  File handle;
  bool ended = false;
  DosPaths* paths = nullptr;
  HostPath host;
  std::string dosPath;  // for messages
};

RecordFile openRecords(DosPaths& paths, std::string_view dosPath);
std::string readRecord(RecordFile& file, std::uint64_t offset, std::size_t size);
bool atEnd(const RecordFile& file);
void closeFile(RecordFile& file);

}  // namespace ordeline
