#include "dos/drive_map.h"

#include <string_view>

#include "dos/normal_form.h"
#include "text/ascii.h"

namespace ordeline {

Drives makeDrives(const DriveMap& drives, const HostPath& currentDir, const std::set<char>& drivesOut) {
  Drives made;
  for (char letter : drivesOut) made.out.insert(asciiUpper(letter));
  for (const auto& [letter, dir] : drives) {
    char key = asciiUpper(letter);
    if (made.out.count(key) != 0) continue;
    made.dirs[key] = normalForm(dir);
    made.canonical[key] = canonicalOr(made.dirs[key]);
  }
  made.currentDir = normalForm(currentDir);

  // A home outside every drive is the root of the paths that start at it:
  // neither a rooted path nor ".." reaches the host's directories above it.
  made.currentRoot = made.currentDir;
  made.currentStart = made.currentDir;
  made.currentDepth = 0;
  if (std::optional<char> drive = driveOf(made, made.currentDir)) {
    made.currentDrive = *drive;
    const HostPath& root = made.dirs.at(*drive);
    made.currentRoot = root;
    if (liesWithin(made.currentDir, root)) {
      made.currentDepth = depthOf(made.currentDir) - depthOf(root);
    } else {
      // Reached through a link: walk the canonical remainder from the drive
      // as mapped, so that returned paths keep the mapped form.
      HostPath canonical = canonicalOr(made.currentDir);
      std::string_view rest = pathBelow(canonical, made.canonical.at(*drive));
      made.currentStart = root;
      made.currentDepth = 0;
      while (!rest.empty()) {
        std::size_t end = rest.find(hostSeparator);
        made.currentStart = joinedPath(made.currentStart, rest.substr(0, end));
        ++made.currentDepth;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      }
    }
  }
  return made;
}

std::optional<char> driveOf(const Drives& drives, const HostPath& hostPath) {
  HostPath lexical = normalForm(hostPath);
  auto known = drives.drivesOf.find(lexical);
  if (known != drives.drivesOf.end()) return known->second;
  HostPath canonical = canonicalOr(lexical);
  std::optional<char> best;
  std::size_t bestDepth = 0;
  for (const auto& [letter, dir] : drives.dirs) {
    const HostPath& canonicalDir = drives.canonical.at(letter);
    if (!liesWithin(lexical, dir) && !liesWithin(canonical, canonicalDir)) continue;
    std::size_t depth = depthOf(canonicalDir);
    if (!best || depth > bestDepth) {
      best = letter;
      bestDepth = depth;
    }
  }
  drives.drivesOf.emplace(lexical, best);
  return best;
}

}  // namespace ordeline
