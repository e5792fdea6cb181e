/*
 * Turns a DOS path into a host path by walking its names from a drive, the current root or the
 * current directory, asking the directory cache for each one. resolvePath does the walk and
 * remembers the directory part it reached in the context's lastDirectory. findEntry and
 * findEntryIn use that memory to look up a single name directly, and fall back to resolvePath when
 * it does not match. The memory counts only while the cache's generation is the one stored with
 * it.
 */
#include "dos/path_resolver.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/host_name.h"
#include "host/host_path.h"
#include "dos/dos_name.h"
#include "dos/normal_form.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }
#pragma GCC diagnostic pop

std::string directoryTrouble(std::string_view name, const HostError& error) {
  switch (error.kind) {
    case HostErrorKind::notDirectory: return inQuotes(name) + " is not a directory";
    case HostErrorKind::missing: return "no such directory " + inQuotes(name);
    case HostErrorKind::denied: case HostErrorKind::notPermitted: return "access to directory " + inQuotes(name) + " denied";
    default: return "cannot read directory " + inQuotes(name) + ": " + hostMessage(error);
  }
}

// The text must match byte for byte, last separator included; another spelling of the same
// directory merely costs a full walk.
bool inLastDirectory(const PathContext& context, std::string_view directory) {
  const std::optional<LastDirectory>& last = context.lastDirectory;
  return last && last->generation == context.cache.generation() && directory == last->dosPath;
}

// Callers must have had a yes from inLastDirectory first: lastDirectory is dereferenced here
// without a test.
std::optional<FoundEntry> findInLastDirectory(PathContext context, std::string_view part, bool wantHostPath) {
  std::optional<std::string_view> name = dosNameView(part);
  if (!name) return std::nullopt;
  HostSpelling hostName = hostSpellingOf(*name);
  const std::string& hostDir = context.lastDirectory->hostDir;
  FoundEntry found;
  std::optional<std::string> entry = context.cache.lookUpWithKind(context.disk, hostDir, hostName, found.kind);
  if (!entry) return std::nullopt;
  if (wantHostPath || found.kind == EntryKind::unknown) found.hostPath = joinedPath(hostDir, *entry);
  return found;
}

}  // namespace

std::optional<std::string> resolvePath(PathContext context, std::string_view dosPath, bool forCreating,
                                       std::string& why) {
  const Drives& drives = context.drives;
  std::optional<LastDirectory>& lastDirectory = context.lastDirectory;
  std::string_view rest = dosPath;
  // A plain string: every entry check resolves a path, and HostPath would
  // split the whole of it into components again at each step.
  std::string current;
  // Names walked below the root. At 0 a ".." is ignored, so "C:\A\..\..\B" ends at B in the
  // drive's directory, provided A exists.
  std::size_t depth = 0;
  if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
    char letter = asciiUpper(rest[0]);
    auto drive = drives.dirs.find(letter);
    if (drive == drives.dirs.end()) {
      why = std::string("drive ") + letter + (drives.out.count(letter) != 0 ? ": is out" : ": is not mapped");
      return std::nullopt;
    }
    // "C:B" and "C:\B" both start here, as the empty part before a separator is dropped below.
    current = drive->second;
    rest.remove_prefix(2);
  } else if (!rest.empty() && isDosSeparator(rest.front())) {
    current = drives.currentRoot;
  } else {
    current = drives.currentStart;
    depth = drives.currentDepth;
  }

  // The same directory as the last path: only the last name is looked up.
  std::size_t cut = lastDosSeparator(dosPath);
  bool reusable = cut != std::string_view::npos && cut + 1 < dosPath.size();
  if (reusable && lastDirectory && lastDirectory->generation == context.cache.generation() &&
      dosPath.substr(0, cut + 1) == lastDirectory->dosPath) {
    current = lastDirectory->hostDir;
    depth = lastDirectory->depth;
    rest = dosPath.substr(cut + 1);
    // Already stored under this very text, so the loop need not store it again.
    reusable = false;
  }

  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    auto end = std::find_if(rest.begin(), rest.end(), isDosSeparator);
    std::size_t length = static_cast<std::size_t>(end - rest.begin());
    if (length > 0) parts.push_back(rest.substr(0, length));
    rest.remove_prefix(length < rest.size() ? length + 1 : length);
  }
  // "C:\FILES\" names a directory: then even the last name must be one.
  bool endsInSeparator = !dosPath.empty() && isDosSeparator(dosPath.back());

  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    // After a closing separator no part counts as last, so each name must be a directory and a
    // missing one is not accepted for creating.
    bool last = i + 1 == parts.size() && !endsInSeparator;
    if (last && reusable) {
      // Stored before the last name is looked up, so it holds even when that name is missing. For
      // "C:\FILES\A.TXT" the cut is 8 and the text kept is "C:\FILES\".
      lastDirectory = LastDirectory{std::string(dosPath.substr(0, cut + 1)), current, depth, context.cache.generation()};
    }
    if (part == ".") continue;
    if (part == "..") {
      if (depth > 0) {
        if (std::optional<PathSplit> split = splitNormalPath(current)) current.resize(split->directory.size());
        --depth;
      }
      continue;
    }
    std::optional<std::string> name = dosName(part);
    if (!name) {
      why = "invalid name " + inQuotes(part);
      return std::nullopt;
    }
    // The directories hold host names; the reasons given keep the DOS name.
    HostSpelling hostName = hostSpellingOf(*name);

    std::optional<std::string> found = context.cache.lookUp(context.disk, current, hostName);
    if (!found) {
      // A directory that cannot be read may look like a missing name; its own error goes first, so
      // that forCreating does not hand out a path inside it.
      HostError error = context.cache.read(context.disk, current).error;
      if (error && !onlySearchable(error)) {
        why = directoryTrouble(lastName(current), error);
      } else if (forCreating && last) {
        return joinedPath(current, hostName);
      } else {
        why = last ? "no such file" : "no such directory " + inQuotes(*name);
      }
      return std::nullopt;
    }
    current = joinedPath(current, *found);
    ++depth;
    if (!last) {
      // Checked now, so that the message names this component; without it "A.TXT\." would resolve
      // although A.TXT is a file.
      HostError error = context.cache.read(context.disk, current).error;
      if (error && !onlySearchable(error)) {
        why = directoryTrouble(*found, error);
        return std::nullopt;
      }
    }
  }
  // With no names at all, as in "C:\", this is the starting directory itself.
  return current;
}

std::optional<FoundEntry> findEntry(PathContext context, std::string_view dosPath, bool wantHostPath) {
  // A name in the directory of the last path, as resolve finds it, but
  // without the exception for a missing one: files gone from their area
  // are common here.
  std::size_t cut = lastDosSeparator(dosPath);
  std::string_view part = cut == std::string_view::npos ? std::string_view() : dosPath.substr(cut + 1);
  if (!part.empty() && part != "." && part != ".." && inLastDirectory(context, dosPath.substr(0, cut + 1))) {
    return findInLastDirectory(context, part, wantHostPath);
  }
  std::string ignored;
  std::optional<std::string> hostPath = resolvePath(context, dosPath, false, ignored);
  if (!hostPath) return std::nullopt;
  // Braced initialisers run left to right, so kindOf reads the path before it is moved away.
  return FoundEntry{context.cache.kindOf(*hostPath), std::move(hostPath)};
}

std::optional<FoundEntry> findEntryIn(PathContext context, std::string_view directory, std::string_view name,
                                      bool wantHostPath) {
  // A separator inside the name would move the directory's end, so such a name takes the long way.
  bool plainName = !name.empty() && name != "." && name != ".." && lastDosSeparator(name) == std::string_view::npos;
  if (plainName && !directory.empty() && isDosSeparator(directory.back()) && inLastDirectory(context, directory)) {
    return findInLastDirectory(context, name, wantHostPath);
  }
  std::string whole(directory);
  whole += name;
  return findEntry(context, whole, wantHostPath);
}

}  // namespace ordeline
