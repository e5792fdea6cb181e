/*
 * Puts users and refusals into words for messages. Both ownerName and reasonInWords go through
 * statusOf, which turns a path that does not resolve into nothing instead of an exception.
 */
#include "dos/host_user.h"

#include "host/user_names.h"

namespace ordeline {

namespace {

// What the DOS path names on the host, as its status tells it.
std::optional<FileStatus> statusOf(DosPaths& paths, std::string_view dosPath) {
  try {
    StatusAnswer answer = paths.disk().status(paths.findExisting(dosPath));
    if (answer.error) return std::nullopt;
    return answer.status;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

}  // namespace

std::string runningUserName() { return userName(effectiveUser()); }

std::optional<std::string> ownerName(DosPaths& paths, std::string_view dosPath) {
  std::optional<FileStatus> status = statusOf(paths, dosPath);
  if (!status) return std::nullopt;
  return userName(status->user);
}

std::string reasonInWords(const Failure& failure, DosPaths& paths, std::string_view subject) {
  // Other kinds keep their bare reason; one without a reason falls back to the full message.
  if (failure.kind != Failure::Kind::denied) return failure.reason.empty() ? failure.what() : failure.reason;
  std::string text = "permission denied; running as " + runningUserName();
  if (!filesNameTheirOwners) return text;
  // The owner is an extra: if the subject cannot be looked up, the text ends after the running
  // user's name.
  if (std::optional<FileStatus> status = statusOf(paths, subject)) {
    text += status->type == EntryType::directory ? ", the folder belongs to " : ", the file belongs to ";
    text += userName(status->user);
  }
  return text;
}

}  // namespace ordeline
