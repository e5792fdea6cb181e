#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace ordeline {

// The one way a platform operation reports that it could not do its job.
// The area's error trap catches it; outside every trap it ends the run.
struct Failure : std::runtime_error {
  // What kind of trouble it was, for those who must tell a missing list
  // from one they may not write without reading the message.
  enum class Kind {
    other,
    notFound,  // the path names nothing (or a drive that is out, or no drive)
    notAFile,  // a directory, a pipe or the like stands there
    readOnly,  // a file whose write bits are all clear
    denied,    // the host refused the run's user
  };

  using std::runtime_error::runtime_error;
  Failure(const std::string& message, Kind kind, std::string reason)
      : std::runtime_error(message), kind(kind), reason(std::move(reason)) {}

  Kind kind = Kind::other;
  // The trouble in words without the file's name ("disk full"); empty when
  // the message is all there is to say.
  std::string reason;
};

}  // namespace ordeline
