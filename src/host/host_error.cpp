/*
 * Turns a HostError into words and into a Failure. hostFailure takes the wording from reasonFor
 * and the coarser Failure kind from failureKindOf, so a caller supplies only the text that comes
 * before the reason. Both switch on the kind alone; the host's own number matters only where
 * reasonFor hands the error on to hostMessage.
 */
#include "host/host_error.h"

namespace ordeline {

namespace {

Failure::Kind failureKindOf(const HostError& error) {
  switch (error.kind) {
    case HostErrorKind::missing: case HostErrorKind::notDirectory: return Failure::Kind::notFound;
    case HostErrorKind::denied: case HostErrorKind::notPermitted: return Failure::Kind::denied;
    case HostErrorKind::isDirectory: return Failure::Kind::notAFile;
    default: return Failure::Kind::other;
  }
}

}  // namespace

std::string reasonFor(const HostError& error) {
  switch (error.kind) {
    case HostErrorKind::missing: return "no such file";
    case HostErrorKind::denied: case HostErrorKind::notPermitted: return "access denied";
    case HostErrorKind::isDirectory: return "is a directory";
    case HostErrorKind::notDirectory: return "a part of the path is not a directory";
    case HostErrorKind::noSpace: return "disk full";
    case HostErrorKind::quotaExceeded: return "disk quota exceeded";
    case HostErrorKind::readOnlyVolume: return "read-only file system";
    case HostErrorKind::tooLarge: return "file too large";
    case HostErrorKind::tooManyOpen: return "too many open files";
    case HostErrorKind::tooManyLinks: return "too many symbolic links";
    case HostErrorKind::nameTooLong: return "name too long";
    case HostErrorKind::inputOutput: return "input/output error";
    default: return hostMessage(error);
  }
}

// The reason goes in twice, within the full message and by itself: "cannot open X: " with the kind
// missing gives "cannot open X: no such file" and the reason "no such file". `what` must bring its
// own separator.
Failure hostFailure(const std::string& what, const HostError& error) {
  std::string reason = reasonFor(error);
  return Failure(what + reason, failureKindOf(error), reason);
}

}  // namespace ordeline
