#pragma once

// What the run makes of each record of a forum data file, for the dump: the
// fields it would not take and why, and the host path each DOS path
// becomes (with the drives and current directory of `paths`).

#include <string_view>
#include <vector>

#include "forum/forum_text.h"
#include "dos/dos_path.h"

namespace ordeline {

// The notes of every record that the run loads: at most the first 50, a
// record cut short included (read with zero bytes where it is cut).
std::vector<ForumNotes> forumNotes(std::string_view file, DosPaths& paths);

}  // namespace ordeline
