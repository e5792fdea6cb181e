/*
 * Turns user ids into names to explain a denied access: who the run acts as and, where stat
 * succeeds, who owns the file or folder.
 */
#include "platform/host_user.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ordeline {

namespace {

std::string userName(uid_t user) {
  struct passwd entry;
  struct passwd* found = nullptr;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no fixed limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  // An unknown user is no error: the call returns 0 and leaves found null, so the number is shown
  // instead.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    // pw_name points into buffer, so it must be copied out before returning.
    return found->pw_name;
  }
  return std::to_string(user);
}

// What the DOS path names on the host, as stat tells it.
std::optional<struct stat> statOf(DosPaths& paths, std::string_view dosPath) {
  struct stat status;
  try {
    if (::stat(paths.findExisting(dosPath).c_str(), &status) != 0) return std::nullopt;
  } catch (const Failure&) {
    return std::nullopt;
  }
  return status;
}

}  // namespace

// The effective user, as file permission checks go by it.
std::string runningUserName() { return userName(::geteuid()); }

std::optional<std::string> ownerName(DosPaths& paths, std::string_view dosPath) {
  std::optional<struct stat> status = statOf(paths, dosPath);
  if (!status) return std::nullopt;
  return userName(status->st_uid);
}

std::string reasonInWords(const Failure& failure, DosPaths& paths, std::string_view subject) {
  if (failure.kind != Failure::Kind::denied) return failure.reason.empty() ? failure.what() : failure.reason;
  std::string text = "permission denied; running as " + runningUserName();
  // Without a stat result the text ends after the running user.
  if (std::optional<struct stat> status = statOf(paths, subject)) {
    text += S_ISDIR(status->st_mode) ? ", the folder belongs to " : ", the file belongs to ";
    text += userName(status->st_uid);
  }
  return text;
}

}  // namespace ordeline
