#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "host/disk.h"
#include "text/country_settings.h"
#include "dos/dos_path.h"
#include "text/failure.h"

namespace ordeline {

struct SiteSettings {
  std::string boardName;  // code page 437, at most 77 bytes
  std::string reportDir;  // empty, or a DOS path ending in a backslash
  // Entry lines (kept or deleted) at which a list is left as it is, too
  // large to process.
  int entryLimit = 500;
  bool addDescriptions = false;  // /A takes an added archive's own description
  // Continuation lines carry "|" in column 32, for board programs that need it.
  bool continuationMarker = false;
};

// A Drive line whose directory is not there, or cannot be searched, when the
// run starts: an outage, not a fault. The drive is out for the whole run.
struct DriveOut {
  std::string directory;      // as the line gives it
  bool unsearchable = false;  // there, but it cannot be searched
  bool operator==(const DriveOut&) const = default;
};

struct Settings {
  SiteSettings site;
  CountrySettings country;
  DriveMap drives;
  std::map<char, DriveOut> drivesOut;  // upper-case letter -> its line
  // The host path of the settings file read; none when there was none.
  std::optional<HostPath> file;
};

// A fault in the settings file; the message names the file, the line and
// the fault.
struct SettingsError : Failure {
  using Failure::Failure;
};

// The line on standard error, after the program's name, for a drive that is out.
std::string driveOutNotice(char letter, const DriveOut& drive);
// The letters of the drives that are out: every path on them fails to open.
std::set<char> lettersOut(const Settings& settings);

// Reads the text of a settings file. `country` holds the locale's values,
// which the file may override; relative drive directories are taken from
// `currentDir` and looked at through the disk. Throws SettingsError.
Settings parseSettings(Disk& disk, std::string_view text, const std::string& fileName,
                       CountrySettings country, const HostPath& currentDir);

// Finds and reads the settings file through the disk (see findSettingsFile);
// every setting keeps its default when there is none. Throws SettingsError.
Settings loadSettings(Disk& disk, const HostPath& currentDir, const std::optional<std::string>& variable,
                      CountrySettings localeCountry);

}  // namespace ordeline
