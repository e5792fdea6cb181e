#include "run/settings.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "text/code_page.h"
#include "run/settings_file.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

constexpr std::size_t boardNameLimit = 77;
constexpr int largestEntryLimit = 100000;

// A whole number from 1 to largestEntryLimit, digits only.
std::optional<int> entryLimitOf(std::string_view value) {
  if (value.empty() || value.size() > 6) return std::nullopt;
  int number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > largestEntryLimit) return std::nullopt;
  return number;
}

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && isBlankOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// The value as code page 437: converted when it is UTF-8, taken as it
// stands when it is not.
std::optional<std::string> boardText(std::string_view value) {
  if (!isValidUtf8(value)) return std::string(value);
  return utf8ToCp437(value);
}

// "drive c" or "drive c:" (any blanks or tabs between) -> 'C'.
std::optional<char> driveKey(std::string_view lowerKey) {
  if (lowerKey.substr(0, 5) != "drive") return std::nullopt;
  std::string_view rest = lowerKey.substr(5);
  if (rest.empty() || !isBlankOrTab(rest.front())) return std::nullopt;
  rest = trimBlanksAndTabs(rest);
  if (rest.size() == 2 && rest[1] == ':') rest.remove_suffix(1);
  if (rest.size() != 1 || !isAsciiLower(rest[0])) return std::nullopt;
  return asciiUpper(rest[0]);
}

// The next line, taken off the front of `text`: CR LF, LF and a lone CR
// each end one, whatever editor saved the file.
std::string_view takeLine(std::string_view& text) {
  std::size_t end = text.find_first_of("\r\n");
  std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = std::string_view();
  } else {
    bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
  }
  return line;
}

constexpr std::size_t shownLimit = 60;

// A key or value as a message quotes it: a huge one makes no huge message.
std::string shown(std::string_view text) {
  if (text.size() <= shownLimit) return std::string(text);
  return std::string(text.substr(0, shownLimit)) + "...";
}

// Wrapped in one kind of quote, as a shell would want a path: the file takes
// a value as it stands, so those quotes would belong to the path.
bool isQuoted(std::string_view value) {
  return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}
const char* const quotedAdvice = " is quoted; quotes are not removed, write the path as it is";

// A yes or no, in any case; anything else is the fault that `fault` makes.
template <typename Fault>
bool yesOrNo(std::string_view value, std::string_view key, Fault&& fault) {
  std::string answer = lowerAscii(value);
  if (answer != "yes" && answer != "no") {
    throw fault(std::string(key) + " must be yes or no, not '" + shown(value) + "'");
  }
  return answer == "yes";
}

// The keys as the manual lists them; its order settles ties between
// suggestions. A drive key is compared by its first word.
constexpr std::string_view knownKeys[] = {"BoardName",     "ReportDir",     "Drive X",    "DateOrder",
                                          "DateSeparator", "TimeSeparator", "EntryLimit", "AddDescriptions",
                                          "ContinuationMarker"};
constexpr std::size_t suggestionReach = 2;

// Insertions, deletions and substitutions that turn one text into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key within suggestionReach edits of an unknown one, the nearest
// and then the first.
std::optional<std::string_view> nearestKey(std::string_view lowerKey) {
  std::optional<std::string_view> nearest;
  std::size_t nearestDistance = suggestionReach + 1;
  for (std::string_view name : knownKeys) {
    std::string compared = lowerAscii(name.substr(0, name.find(' ')));
    std::size_t gap = compared.size() > lowerKey.size() ? compared.size() - lowerKey.size()
                                                        : lowerKey.size() - compared.size();
    if (gap > suggestionReach) continue;
    std::size_t distance = editDistance(lowerKey, compared);
    if (distance < nearestDistance) {
      nearest = name;
      nearestDistance = distance;
    }
  }
  return nearest;
}

}  // namespace

std::string driveOutNotice(char letter, const DriveOut& drive) {
  return "drive " + std::string(1, letter) + ": " + drive.directory +
         (drive.unsearchable ? " cannot be searched" : " is not there") + ": its areas are treated as out";
}

std::set<char> lettersOut(const Settings& settings) {
  std::set<char> letters;
  for (const auto& [letter, drive] : settings.drivesOut) letters.insert(letter);
  return letters;
}

Settings parseSettings(Disk& disk, std::string_view text, const std::string& fileName,
                       CountrySettings country, const HostPath& currentDir) {
  Settings settings;
  settings.country = country;
  std::set<std::string> seen;
  // Editors that save UTF-8 may put a byte-order mark in front.
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    std::string_view line = takeLine(text);

    auto fault = [&](const std::string& what) {
      return SettingsError(fileName + ":" + std::to_string(lineNumber) + ": " + what);
    };

    std::string_view content = trimBlanksAndTabs(line);
    if (content.empty() || content.front() == ';' || content.front() == '#') continue;
    std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) throw fault("not a 'Key = Value' line");
    std::string_view key = trimBlanksAndTabs(content.substr(0, equals));
    std::string_view value = trimBlanksAndTabs(content.substr(equals + 1));
    std::string lowerKey = lowerAscii(key);
    if (key.empty()) throw fault("a line with no key");

    std::optional<char> drive = driveKey(lowerKey);
    std::string canonicalKey = drive ? std::string("drive ") + *drive : lowerKey;
    if (!seen.insert(canonicalKey).second) throw fault("'" + shown(key) + "' is set twice");

    if (drive) {
      std::string named = "drive " + std::string(1, *drive) + ": " + shown(value);
      if (isQuoted(value)) throw fault(named + quotedAdvice);
      if (!value.empty() && value.front() == '~') {
        throw fault(named + " begins with ~; ~ is not expanded, write the whole path");
      }
      HostDirectory directory = probeHostDirectory(disk, std::string(value), currentDir);
      if (directory.state == HostDirectory::State::notDirectory) throw fault(named + " is not a directory");
      if (directory.state == HostDirectory::State::present) {
        settings.drives[*drive] = directory.path;
      } else {
        bool unsearchable = directory.state == HostDirectory::State::unsearchable;
        settings.drivesOut[*drive] = DriveOut{std::string(value), unsearchable};
      }
    } else if (lowerKey == "adddescriptions") {
      settings.site.addDescriptions = yesOrNo(value, "AddDescriptions", fault);
    } else if (lowerKey == "continuationmarker") {
      settings.site.continuationMarker = yesOrNo(value, "ContinuationMarker", fault);
    } else if (lowerKey == "boardname") {
      std::optional<std::string> name = boardText(value);
      if (!name) throw fault("the board name holds a character that code page 437 cannot hold");
      if (name->size() > boardNameLimit) {
        throw fault("the board name has " + std::to_string(name->size()) + " characters; at most 77 fit");
      }
      settings.site.boardName = *name;
    } else if (lowerKey == "reportdir") {
      if (isQuoted(value)) throw fault("the report directory " + shown(value) + quotedAdvice);
      std::optional<std::string> dir = boardText(value);
      if (!dir) throw fault("the report directory holds a character that code page 437 cannot hold");
      if (!dir->empty() && dir->back() != '\\') *dir += '\\';
      settings.site.reportDir = *dir;
    } else if (lowerKey == "dateorder") {
      std::string order = lowerAscii(value);
      if (order == "mdy") settings.country.dateOrder = DateOrder::monthDayYear;
      else if (order == "dmy") settings.country.dateOrder = DateOrder::dayMonthYear;
      else if (order == "ymd") settings.country.dateOrder = DateOrder::yearMonthDay;
      else throw fault("DateOrder must be MDY, DMY or YMD, not '" + shown(value) + "'");
    } else if (lowerKey == "dateseparator" || lowerKey == "timeseparator") {
      std::optional<std::string> separator = boardText(value);
      if (!separator) throw fault("the separator is a character that code page 437 cannot hold");
      if (separator->size() != 1) throw fault(std::string(key) + " must be one character");
      (lowerKey == "dateseparator" ? settings.country.dateSeparator : settings.country.timeSeparator) =
          (*separator)[0];
    } else if (lowerKey == "entrylimit") {
      std::optional<int> limit = entryLimitOf(value);
      if (!limit) throw fault("EntryLimit must be a whole number from 1 to 100000, not '" + shown(value) + "'");
      settings.site.entryLimit = *limit;
    } else {
      std::optional<std::string_view> nearest = nearestKey(lowerKey);
      throw fault("unknown key '" + shown(key) + "'" +
                  (nearest ? " (did you mean '" + std::string(*nearest) + "'?)" : std::string()));
    }
  }
  return settings;
}

namespace {

// With no Drive line, mapped or out, the host's own drives are the
// board's: Windows' drive letters; POSIX has none.
Settings withHostDrives(Settings settings) {
  if (settings.drives.empty() && settings.drivesOut.empty()) settings.drives = hostDriveRoots();
  return settings;
}

}  // namespace

Settings loadSettings(Disk& disk, const HostPath& currentDir, const std::optional<std::string>& variable,
                      CountrySettings localeCountry) {
  std::optional<HostPath> file;
  std::string text;
  try {
    file = findSettingsFile(disk, currentDir, variable);
    if (file) text = readHostFile(disk, *file);
  } catch (const SettingsError&) {
    throw;
  } catch (const Failure& failure) {
    throw SettingsError(failure.what());
  }
  if (!file) {
    Settings defaults;
    defaults.country = localeCountry;
    return withHostDrives(std::move(defaults));
  }
  Settings settings = parseSettings(disk, text, *file, localeCountry, currentDir);
  settings.file = file;
  return withHostDrives(std::move(settings));
}

}  // namespace ordeline
