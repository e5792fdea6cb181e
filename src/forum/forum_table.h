#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "forum/forum_record.h"
#include "dos/dos_path.h"

namespace ordeline {

constexpr std::size_t forumSlots = 201;

// Four fixed-width, blank-padded fields. A slot that was never loaded holds
// zero bytes in every position, which is how the passes tell it apart.
struct ForumRecord {
  std::string name = std::string(forumFieldPlace(ForumField::name).size, '\0');
  std::string areaListPath = std::string(forumFieldPlace(ForumField::areaListPath).size, '\0');
  std::string uploadDir = std::string(forumFieldPlace(ForumField::uploadDir).size, '\0');
  std::string uploadListPath = std::string(forumFieldPlace(ForumField::uploadListPath).size, '\0');
};

struct ForumTable {
  std::array<ForumRecord, forumSlots> slots;
};

// Reads up to 50 records of the forum data file into slots 0 to count - 1
// and blanks the repeated area list paths and upload directories. Returns
// the count. Throws Failure when the file cannot be opened.
std::size_t loadForumTable(ForumTable& table, DosPaths& paths, std::string_view forumFileName);

// Empties every areaListPath and uploadDir of slots 1 to count - 1 that a
// lower slot already holds (all bytes compared).
void blankDuplicates(ForumTable& table, std::size_t count);

}  // namespace ordeline
