#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "listfile/file_area.h"
#include "platform/failure.h"
#include "platform/file_stamp.h"

namespace ordeline {

// Joins a ListEntry's entry line and its continuation texts.
constexpr char continuationSeparator = '\x01';

// The working state of one area, made afresh for every list file.
struct AreaState {
  FileArea area;
  // ListEntry texts: the entry line, then 0x01 and a text per continuation
  // line. Slot 0 is never written out; entries start at slot 1.
  std::vector<std::string> entries = std::vector<std::string>(1);
  int entryCount = 0;
  int offlineCount = 0;
  std::int32_t byteTotal = 0;
  bool headerPassed = false;
  bool lastEntryDropped = false;
  bool failureFlag = false;
  // The list file as it stood when reading began. One that has changed
  // since (the board added an upload's entry) is not replaced.
  std::optional<FileStamp> listStamp;
};

// The area's error trap: runs one step; when it fails, the step is
// abandoned, failureFlag is set and the area goes on with the next step.
// Returns whether the step finished.
template <typename Step>
bool trap(AreaState& state, Step&& step) {
  try {
    step();
    return true;
  } catch (const Failure&) {
    state.failureFlag = true;
    return false;
  }
}

}  // namespace ordeline
