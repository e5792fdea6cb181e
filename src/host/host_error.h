#pragma once

// What the host answered when an operation failed, in the program's own
// terms, and the one place where that answer becomes the words of a
// Failure. `code` is the host's own number, kept for the rarer answers
// that are worded as the host words them.

#include <string>

#include "text/failure.h"

namespace ordeline {

enum class HostErrorKind {
  none,
  missing,        // no such file or directory
  notDirectory,   // a part of the path is not a directory
  denied,         // the permission bits refused it
  notPermitted,   // the host's policy refused it, whatever the bits say
  isDirectory,
  exists,         // an exclusive create met a name that is there
  noSpace,
  quotaExceeded,
  readOnlyVolume,
  tooLarge,
  tooManyOpen,
  tooManyLinks,
  nameTooLong,
  inputOutput,
  unsupported,    // the host lacks the call, or its policy filters it
  other,
};

struct HostError {
  HostErrorKind kind = HostErrorKind::none;
  int code = 0;

  explicit operator bool() const { return kind != HostErrorKind::none; }
  bool is(HostErrorKind other) const { return kind == other; }
};

// A C library errno value as this host's answer: the POSIX host's own;
// on Windows the Win32 answer that means the same, so that one code space
// holds every answer of the host. 0 is none.
HostError hostErrorOf(int errnoValue);

// The reason in the product's words ("no such file", "disk full", ...).
std::string reasonFor(const HostError& error);
// The host's own answer of a kind, for a refusal the program makes before
// asking (missing, notDirectory, isDirectory, exists or denied).
HostError hostAnswerOf(HostErrorKind kind);
// The host's own words for the answer, as its C library puts them.
std::string hostMessage(const HostError& error);
// `what` (the verb and the file's name) followed by the reason.
Failure hostFailure(const std::string& what, const HostError& error);

}  // namespace ordeline
