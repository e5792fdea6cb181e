#pragma once

// The host's users by name.

#include <cstdint>
#include <string>

namespace ordeline {

// The host's name for a user, or the number where it knows no name.
std::string userName(std::uint32_t user);

// The user the program acts as (its effective user).
std::uint32_t effectiveUser();

// Whether a file's user (FileStatus::user) is its owner, whom userName
// names. Windows' owners are no such numbers: there a refusal names the
// run's account alone.
#ifdef _WIN32
constexpr bool filesNameTheirOwners = false;
#else
constexpr bool filesNameTheirOwners = true;
#endif

}  // namespace ordeline
