#include "run/settings.h"

#include <optional>
#include <set>

#include "platform/code_page.h"
#include "platform/host_files.h"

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

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The value as code page 437: converted when it is UTF-8, taken as it
// stands when it is not.
std::optional<std::string> boardText(std::string_view value) {
  if (!isValidUtf8(value)) return std::string(value);
  return utf8ToCp437(value);
}

// "drive c" (any blanks or tabs between) -> 'C'.
std::optional<char> driveKey(std::string_view lowerKey) {
  if (lowerKey.substr(0, 5) != "drive") return std::nullopt;
  std::string_view rest = lowerKey.substr(5);
  if (rest.empty() || !isBlankOrTab(rest.front())) return std::nullopt;
  rest = trimBlanksAndTabs(rest);
  if (rest.size() != 1 || rest[0] < 'a' || rest[0] > 'z') return std::nullopt;
  return static_cast<char>(rest[0] - 'a' + 'A');
}

}  // namespace

Settings parseSettings(std::string_view text, const std::string& fileName, CountrySettings country,
                       const std::filesystem::path& currentDir) {
  Settings settings;
  settings.country = country;
  std::set<std::string> seen;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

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
    if (!seen.insert(canonicalKey).second) throw fault("'" + std::string(key) + "' is set twice");

    if (drive) {
      std::optional<std::filesystem::path> directory = existingHostDirectory(std::string(value), currentDir);
      if (!directory) throw fault("drive " + std::string(1, *drive) + ": " + std::string(value) + " is not a directory");
      settings.drives[*drive] = *directory;
    } else if (lowerKey == "adddescriptions") {
      std::string answer = lowerAscii(value);
      if (answer != "yes" && answer != "no") {
        throw fault("AddDescriptions must be yes or no, not '" + std::string(value) + "'");
      }
      settings.site.addDescriptions = answer == "yes";
    } else if (lowerKey == "boardname") {
      std::optional<std::string> name = boardText(value);
      if (!name) throw fault("the board name holds a character that code page 437 cannot hold");
      if (name->size() > boardNameLimit) {
        throw fault("the board name has " + std::to_string(name->size()) + " characters; at most 77 fit");
      }
      settings.site.boardName = *name;
    } else if (lowerKey == "reportdir") {
      std::optional<std::string> dir = boardText(value);
      if (!dir) throw fault("the report directory holds a character that code page 437 cannot hold");
      if (!dir->empty() && dir->back() != '\\') *dir += '\\';
      settings.site.reportDir = *dir;
    } else if (lowerKey == "dateorder") {
      std::string order = lowerAscii(value);
      if (order == "mdy") settings.country.dateOrder = 0;
      else if (order == "dmy") settings.country.dateOrder = 1;
      else if (order == "ymd") settings.country.dateOrder = 2;
      else throw fault("DateOrder must be MDY, DMY or YMD, not '" + std::string(value) + "'");
    } else if (lowerKey == "dateseparator" || lowerKey == "timeseparator") {
      std::optional<std::string> separator = boardText(value);
      if (!separator) throw fault("the separator is a character that code page 437 cannot hold");
      if (separator->size() != 1) throw fault(std::string(key) + " must be one character");
      (lowerKey == "dateseparator" ? settings.country.dateSeparator : settings.country.timeSeparator) =
          (*separator)[0];
    } else if (lowerKey == "entrylimit") {
      std::optional<int> limit = entryLimitOf(value);
      if (!limit) throw fault("EntryLimit must be a whole number from 1 to 100000, not '" + std::string(value) + "'");
      settings.site.entryLimit = *limit;
    } else {
      throw fault("unknown key '" + std::string(key) + "'");
    }
  }
  return settings;
}

Settings loadSettings(const std::filesystem::path& currentDir, const std::optional<std::string>& variable,
                      CountrySettings localeCountry) {
  std::optional<std::filesystem::path> file;
  std::string text;
  try {
    file = findSettingsFile(currentDir, variable);
    if (file) text = readHostFile(*file);
  } catch (const SettingsError&) {
    throw;
  } catch (const Failure& failure) {
    throw SettingsError(failure.what());
  }
  if (!file) {
    Settings defaults;
    defaults.country = localeCountry;
    return defaults;
  }
  return parseSettings(text, file->string(), localeCountry, currentDir);
}

}  // namespace ordeline
