#pragma once

// The files the run holds open: DOS refuses to delete those.

#include <set>

#include "host/host_path.h"

namespace ordeline {

// Host paths in normal form, once for every opening.
struct OpenFiles {
  std::multiset<HostPath> paths;
};

void noteOpened(OpenFiles& files, const HostPath& hostPath);
void noteClosed(OpenFiles& files, const HostPath& hostPath);
bool isOpen(const OpenFiles& files, const HostPath& hostPath);

}  // namespace ordeline
