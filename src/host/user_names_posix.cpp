/*
 * Looks a user number up in the host's password database and falls back to its decimal digits.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "host/user_names.h"

namespace ordeline {

std::string userName(std::uint32_t user) {
  struct passwd entry;
  struct passwd* found = nullptr;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  // A number without an entry also returns 0, but leaves found null, so both are tested.
  if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return std::to_string(user);
}

std::uint32_t effectiveUser() { return static_cast<std::uint32_t>(::geteuid()); }

}  // namespace ordeline
