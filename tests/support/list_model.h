#pragma once

// What one maintenance makes of a list file, worked out from the list
// format's rules alone, for tests that check whole runs against it. It
// shares no code with the program: a fault in a stage cannot hide in both.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordeline::testing {

// A file of an area's directory: its host name, size and date as a
// directory listing shows it (mm-dd-yy).
struct ModelFile {
  std::string hostName;
  std::uint64_t size = 0;
  std::string date;
};

struct ModelDirectory {
  bool exists = false;
  std::vector<ModelFile> files;
  std::string listName;  // the host name of the area's own list, when it lies here
};

// An entry line and its continuation texts.
struct ModelEntry {
  std::string line;
  std::vector<std::string> continuations;
  bool operator==(const ModelEntry&) const = default;
};

struct ModelSwitches {
  bool skipMissing = false;       // /S
  bool addFromDirectory = false;  // /A
  int entryLimit = 500;           // EntryLimit
};

struct ModelArea {
  std::vector<ModelEntry> read;     // the entries as read, in file order
  std::vector<ModelEntry> written;  // verified, added to and sorted
  int entryCount = 0;
  int offlineCount = 0;
  int missingCount = 0;    // entries whose file is not in the directory
  int entryLineCount = 0;  // all the list's entry lines, a list too large's too
  std::int64_t byteTotal = 0;
  bool tooLarge = false;  // the list stays as it was
};

// Lines as DOS reads them: CR LF, a lone CR or a lone LF ends a line, NUL
// is dropped, Ctrl-Z ends the file; one with text after it ends its line.
std::vector<std::string> modelLines(std::string_view bytes);

// One maintenance of a list file holding `oldBytes` (without /D).
ModelArea modelMaintain(std::string_view oldBytes, const ModelDirectory& directory, ModelSwitches switches);

// The entry lines of a rewritten list, as bytes: what follows its header.
std::string modelBody(const std::vector<ModelEntry>& entries);

// A list as the program wrote it, taken apart: continuation lines are the
// 33 blanks, a "|" marker where the text is empty or begins with one, and
// the text.
struct WrittenList {
  std::vector<std::string> header;
  std::vector<ModelEntry> entries;
  std::string body;     // the bytes after the 12 header lines
  std::string fault;    // empty when the file has the form of a rewritten list
};
WrittenList parseWritten(std::string_view bytes);

// Empty when `bytes` is the complete list that `expected` describes: 12
// header lines of box characters whose counts match, then exactly the
// expected entries. Otherwise what is wrong.
std::string rewriteFault(std::string_view bytes, const ModelArea& expected);

// Columns 1 to 12, column 32 on, and the continuation texts, of the line
// as marking lays it out when it does not carry the size and date: what
// marking and restoring never touch.
std::string keptColumns(const ModelEntry& entry);

// The host's rule for names that DOS programs can see.
bool isShortDosName(std::string_view name);

}  // namespace ordeline::testing
