/*
 * Counts the openings of host files in a multiset keyed by normal form.
 */
#include "dos/open_files.h"

#include "dos/normal_form.h"

namespace ordeline {

void noteOpened(OpenFiles& files, const HostPath& hostPath) { files.paths.insert(normalForm(hostPath)); }

void noteClosed(OpenFiles& files, const HostPath& hostPath) {
  auto it = files.paths.find(normalForm(hostPath));
  // Erasing by iterator drops one opening; by key would drop them all.
  if (it != files.paths.end()) files.paths.erase(it);
}

bool isOpen(const OpenFiles& files, const HostPath& hostPath) { return files.paths.count(normalForm(hostPath)) > 0; }

}  // namespace ordeline
