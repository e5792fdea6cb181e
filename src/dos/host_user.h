#pragma once

// Who the run is, and whom a file belongs to: what a sysop needs to hear
// when the host refuses the run a list.

#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "text/failure.h"

namespace ordeline {

// The host's names for users, the number where it knows no name: the
// run's own (its effective user), and the owner of what a DOS path names
// (nothing when it names nothing that is there).
std::string runningUserName();
std::optional<std::string> ownerName(DosPaths& paths, std::string_view dosPath);

// A failure's reason in words. A refusal of the run's user says who the
// run is and whom `subject` (the DOS path of the file or folder refused)
// belongs to: "permission denied; running as nobody, the file belongs to bbs".
// On Windows, whose files name no owner of ours, the account alone:
// "permission denied; running as sysop".
std::string reasonInWords(const Failure& failure, DosPaths& paths, std::string_view subject);

}  // namespace ordeline
