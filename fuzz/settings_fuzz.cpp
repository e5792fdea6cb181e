// The settings file: any bytes, parsed as they stand and read back from
// ORDELINE.CFG in a scratch folder (which has folders for drives to name).
// Either the settings hold values in their limits, or the fault names the
// file and a line of it in a message of bounded length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/disk.h"
#include "text/country_settings.h"
#include "text/failure.h"
#include "run/settings.h"

namespace ordeline::fuzz {
namespace {

struct Outcome {
  std::optional<Settings> settings;
  std::string fault;  // the message after "file:"
};

// CR LF, LF and a lone CR each end a line.
std::size_t lineCount(std::string_view text) {
  std::size_t lines = 0;
  while (!text.empty()) {
    ++lines;
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) break;
    bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
  }
  return lines;
}

template <typename Read>
Outcome attempt(const std::string& fileName, std::string_view text, Read read) {
  Outcome outcome;
  try {
    outcome.settings = read();
  } catch (const SettingsError& error) {
    std::string message = error.what();
    require(message.compare(0, fileName.size() + 1, fileName + ":") == 0, "a fault that does not name the file",
            message);
    outcome.fault = message.substr(fileName.size() + 1);
    std::size_t digits = outcome.fault.find_first_not_of("0123456789");
    require(digits != 0 && digits != std::string::npos && outcome.fault[digits] == ':', "a fault without its line",
            message);
    std::size_t line = std::stoul(outcome.fault.substr(0, digits));
    require(line >= 1 && line <= lineCount(text), "a fault on a line the file does not have", message);
    // Only the first bytes of a key or value are quoted, however long the line.
    require(outcome.fault.size() - digits <= 200, "a fault that quotes too much of its line", message);
  } catch (const Failure& failure) {
    broken("a settings fault that is not a SettingsError", failure.what());
  }
  return outcome;
}

void checkLimits(const Settings& settings) {
  require(settings.site.boardName.size() <= 77, "a board name over 77 characters", settings.site.boardName);
  const std::string& reportDir = settings.site.reportDir;
  require(reportDir.empty() || reportDir.back() == '\\', "a report directory without its final backslash", reportDir);
  require(static_cast<int>(settings.country.dateOrder) <= 2, "a date order out of range");
  for (const auto& [letter, dir] : settings.drives) {
    require(letter >= 'A' && letter <= 'Z', "a drive that is not a letter");
    require(isAbsolutePath(dir) && isHostDirectory(dir), "a drive that is no directory", dir);
  }
  // A drive that is out was not there: it maps nothing, and its line is not lost.
  for (const auto& [letter, drive] : settings.drivesOut) {
    require(letter >= 'A' && letter <= 'Z', "a drive out that is not a letter");
    require(settings.drives.count(letter) == 0, "a drive both mapped and out");
    require(!drive.directory.empty() && drive.directory.find('\0') == std::string::npos,
            "a drive out without its directory", drive.directory);
  }
}

bool sameSettings(const Settings& a, const Settings& b) {
  return a.site.boardName == b.site.boardName && a.site.reportDir == b.site.reportDir &&
         a.site.addDescriptions == b.site.addDescriptions &&
         a.country.dateOrder == b.country.dateOrder && a.country.dateSeparator == b.country.dateSeparator &&
         a.country.timeSeparator == b.country.timeSeparator && a.drives == b.drives &&
         a.drivesOut == b.drivesOut;
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  const HostPath& dir = scratchDir();
  static const bool made = [&] {
    makeDirs(below(dir, {"c", "bbs"}));
    makeDirs(joinedPath(dir, "D"));
    return true;
  }();
  (void)made;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Disk disk = hostDisk();
  CountrySettings locale;
  locale.dateOrder = DateOrder::dayMonthYear;
  locale.dateSeparator = '.';

  Outcome parsed = attempt("ORDELINE.CFG", text, [&] { return parseSettings(disk, text, "ORDELINE.CFG", locale, dir); });
  if (parsed.settings) checkLimits(*parsed.settings);

  writeBytes(joinedPath(dir, "ordeline.cfg"), text);
  Outcome loaded = attempt(joinedPath(dir, "ordeline.cfg"), text, [&] { return loadSettings(disk, dir, std::nullopt, locale); });
  require(parsed.settings.has_value() == loaded.settings.has_value(), "parsing and loading disagree");
  if (parsed.settings) {
    require(sameSettings(*parsed.settings, *loaded.settings), "parsing and loading give different settings");
  } else {
    require(parsed.fault == loaded.fault, "parsing and loading give different faults", loaded.fault);
  }
  return 0;
}
