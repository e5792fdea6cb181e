#pragma once

// The POSIX host's answers in the program's terms: for the host files only.

#include <sys/stat.h>

#include "host/disk.h"
#include "host/host_error.h"

namespace ordeline {

FileStatus statusFrom(const struct stat& status);

}  // namespace ordeline
