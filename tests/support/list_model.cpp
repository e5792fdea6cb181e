#include "support/list_model.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace ordeline::testing {

namespace {

const std::string marker = " \xAEOFFLINE\xAF";
const std::string pad33(33, ' ');

bool startsEntry(unsigned char c) {
  return c == '!' || (c >= '#' && c <= ')') || c == '-' || (c >= '0' && c <= '9') || (c >= '@' && c <= '[') ||
         (c >= ']' && c <= 'z') || c == '~';
}

bool onlyBlanks(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string padRight(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(width, text.size())));
  out.resize(width, ' ');
  return out;
}

std::string lastOrPadded(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string columns(std::string_view line, std::size_t from, std::size_t count = std::string::npos) {
  return from > line.size() ? std::string() : std::string(line.substr(from, count));
}

// The text of a continuation line; nothing for a line that is none. After
// blanks, "|" first stands for a blank; blanks in front go. A tab, or "|" or
// "+" in column 1 before a blank or the end, goes with the blanks after it.
std::optional<std::string> continuationText(std::string_view line) {
  std::string_view rest;
  if (line[0] == ' ') {
    rest = line.substr(line.find_first_not_of(' '));
    if (rest.front() == '|') rest.remove_prefix(1);
  } else if (line[0] == '\t' || ((line[0] == '|' || line[0] == '+') && (line.size() == 1 || line[1] == ' '))) {
    rest = line.substr(1);
  } else {
    return std::nullopt;
  }
  std::size_t text = rest.find_first_not_of(' ');
  return text == std::string_view::npos ? std::string() : std::string(rest.substr(text));
}

// Columns 13 to 23 as a whole number; nothing when it needs more than 32 bits.
std::optional<std::int64_t> entrySize(std::string_view line) {
  std::string text = columns(line, 12, 11);
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return value;
}

bool invalidNameByte(unsigned char c) {
  return c < 0x20 || std::string_view("*?\"<>|+=;,[]").find(static_cast<char>(c)) != std::string_view::npos;
}

// The directory's files by upper-case name, each group in byte order.
using FileIndex = std::map<std::string, std::vector<const ModelFile*>>;

FileIndex indexFiles(const ModelDirectory& directory) {
  FileIndex index;
  for (const ModelFile& file : directory.files) index[upperAscii(file.hostName)].push_back(&file);
  for (auto& [name, files] : index) {
    std::sort(files.begin(), files.end(), [](const ModelFile* a, const ModelFile* b) { return a->hostName < b->hostName; });
  }
  return index;
}

// The file that DOS opens for a name in the directory: as written, else the
// first host name equal to it without regard to case.
const ModelFile* findFile(const ModelDirectory& directory, const FileIndex& index, std::string_view name) {
  if (!directory.exists || name.empty()) return nullptr;
  if (name.find_first_of("\\/:") != std::string_view::npos || name.find("..") != std::string_view::npos) return nullptr;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  if (name.empty()) return nullptr;
  for (char c : name) {
    if (invalidNameByte(static_cast<unsigned char>(c))) return nullptr;
  }
  auto group = index.find(upperAscii(name));
  if (group == index.end()) return nullptr;
  for (const ModelFile* file : group->second) {
    if (file->hostName == name) return file;
  }
  return group->second.front();
}

std::string trimmedRight(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string digits(std::uint64_t value) { return std::to_string(value); }

// Blanks, then one or more of `accepted` to the field's end.
bool blanksThen(std::string_view field, std::string_view accepted) {
  std::size_t first = field.find_first_not_of(' ');
  return first != std::string_view::npos && field.substr(first).find_first_not_of(accepted) == std::string_view::npos;
}

// Columns 13 to 31 hold a size and a date, or the marker and blanks or a
// date; a line that ends with the marker counts.
bool carriesSizeAndDate(const std::string& line) {
  std::string date = columns(line, 22, 9);
  if (columns(line, 12, 10) == marker) {
    return onlyBlanks(date) || (date.size() == 9 && blanksThen(date, "0123456789-/."));
  }
  return line.size() >= 31 && line[12] == ' ' && blanksThen(line.substr(13, 8), "0123456789") && line[21] == ' ' &&
         blanksThen(date, "0123456789-/.");
}

// Another line gets `fields` after its name; its text (after the name and
// its blanks, or after a marker an earlier version wrote) from column 34.
std::string fieldsInserted(const std::string& line, const std::string& name, const std::string& fields) {
  std::string head, text;
  if (columns(line, 12, 10) == marker) {
    head = line.substr(0, 12);
    text = columns(line, 22);
  } else {
    head = padRight(name, 12);
    text = columns(line, name.size());
    text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  }
  if (text.empty()) return trimmedRight(head + fields);
  return head + fields + "  " + text;
}

std::string verified(const std::string& line, const ModelDirectory& directory, const FileIndex& index,
                     ModelSwitches switches, ModelArea& area) {
  std::string name = line.substr(0, line.find(' '));
  const ModelFile* file = findFile(directory, index, name);
  bool carries = carriesSizeAndDate(line);
  if (file == nullptr) {
    ++area.missingCount;
    if (switches.skipMissing) return line;
    ++area.offlineCount;
    if (carries) return line.substr(0, 12) + marker + columns(line, 22);
    if (line.size() < 13 || name.size() > 12) return line;
    return fieldsInserted(line, name, marker + std::string(9, ' '));
  }
  std::size_t word = line.find("OFFLINE", 11);
  if (word == std::string::npos || word > 28) return line;
  // Restored from the file's line in a listing, which names only short files.
  if (!isShortDosName(file->hostName)) return line;
  std::string fields = lastOrPadded(digits(file->size), 8) + " " + lastOrPadded(file->date, 9);
  if (carries) return line.substr(0, 13) + fields + columns(line, 31);
  if (line.size() < 13 || name.size() > 12) return line;
  return fieldsInserted(line, name, " " + fields);
}

std::string storedText(const ModelEntry& entry) {
  std::string text = entry.line;
  // NUL: below every byte, and never in a line.
  for (const std::string& piece : entry.continuations) text += '\0' + piece;
  return text;
}

// A listing's file names: short names only, upper-cased, in byte order.
std::vector<std::pair<std::string, const ModelFile*>> listing(const ModelDirectory& directory) {
  std::map<std::string, const ModelFile*> byName;
  if (!directory.exists) return {};
  for (const ModelFile& file : directory.files) {
    if (!isShortDosName(file.hostName)) continue;
    std::string upper = upperAscii(file.hostName);
    auto it = byName.find(upper);
    if (it == byName.end() || file.hostName < it->second->hostName) byName[upper] = &file;
  }
  std::vector<std::pair<std::string, const ModelFile*>> names;
  for (const auto& [upper, file] : byName) {
    std::size_t point = upper.find('.');
    std::string shown = upper.substr(0, point) + "." + (point == std::string::npos ? "" : upper.substr(point + 1));
    names.emplace_back(shown, file);
  }
  return names;
}

// A name as DOS takes it: case and trailing points aside; nothing for a
// name that leaves the directory.
std::optional<std::string> dosKey(std::string name) {
  if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) return std::nullopt;
  while (!name.empty() && name.back() == '.') name.pop_back();
  return upperAscii(name);
}

void compareWithDirectory(ModelArea& area, const ModelDirectory& directory, ModelSwitches switches) {
  std::vector<std::pair<std::string, const ModelFile*>> files;
  for (const auto& named : listing(directory)) {
    if (named.second->hostName != directory.listName) files.push_back(named);
  }
  // An entry is found by the file name of its entry line.
  std::set<std::string> listed;
  for (const ModelEntry& entry : area.written) {
    if (std::optional<std::string> key = dosKey(entry.line.substr(0, entry.line.find(' ')))) listed.insert(*key);
  }
  for (const auto& [name, file] : files) {
    // A name that cannot begin an entry line is never matched nor added.
    if (!startsEntry(static_cast<unsigned char>(name[0]))) continue;
    std::string key = *dosKey(trimmedRight(name));
    if (listed.count(key) != 0 || !switches.addFromDirectory || name.find(".LST") != std::string::npos) continue;
    if (area.entryCount >= switches.entryLimit - 1) continue;
    area.written.push_back({padRight(name, 13) + lastOrPadded(digits(file->size), 8) + " " +
                                lastOrPadded(file->date, 9),
                            {}});
    if (std::optional<std::int64_t> size = entrySize(area.written.back().line)) area.byteTotal += *size;
    listed.insert(key);
    ++area.entryCount;
  }
}

}  // namespace

std::vector<std::string> modelLines(std::string_view bytes) {
  // A Ctrl-Z past the last byte that is none of these ends the file.
  std::size_t lastText = bytes.find_last_not_of(std::string_view("\x1A\0 \r\n", 5));
  std::vector<std::string> lines;
  std::string line;
  bool begun = false;  // a byte of the line was read, a NUL too
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    char c = bytes[at];
    if (c == '\x1A' && (lastText == std::string_view::npos || at > lastText)) break;
    if (c == '\x1A' && line.empty()) continue;
    if (c == '\x1A' || c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      begun = false;
      if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
      continue;
    }
    begun = true;
    if (c != '\0') line += c;
  }
  if (begun) lines.push_back(std::move(line));
  return lines;
}

ModelArea modelMaintain(std::string_view oldBytes, const ModelDirectory& directory, ModelSwitches switches) {
  ModelArea area;
  const FileIndex index = indexFiles(directory);
  bool headerPassed = false;
  std::int64_t total = 0;
  for (const std::string& line : modelLines(oldBytes)) {
    if (!headerPassed) {
      std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || !startsEntry(static_cast<unsigned char>(line[first]))) continue;
      headerPassed = true;
    }
    if (onlyBlanks(line)) continue;
    unsigned char lead = static_cast<unsigned char>(line[0]);
    if (!startsEntry(lead)) {
      // Belongs to the entry before it; before the first entry it is lost.
      std::optional<std::string> piece = continuationText(line);
      if (piece && !area.read.empty() && !area.tooLarge) {
        area.read.back().continuations.push_back(*piece);
        area.written.back().continuations.push_back(*piece);
      }
      continue;
    }
    // A list too large is counted to its end, and nothing more.
    if (++area.entryLineCount >= switches.entryLimit) area.tooLarge = true;
    if (area.tooLarge) continue;
    area.read.push_back({line, {}});
    area.written.push_back({verified(line, directory, index, switches, area), {}});
    ++area.entryCount;
    if (std::optional<std::int64_t> size = entrySize(area.written.back().line)) {
      total += *size;
    }
  }
  if (area.tooLarge) return area;
  area.byteTotal = total;
  compareWithDirectory(area, directory, switches);
  // DOS order: the file name with ASCII case aside, then the rest, then all bytes.
  std::vector<std::pair<std::pair<std::string, std::string>, ModelEntry>> keyed;
  for (ModelEntry& entry : area.written) {
    std::string text = storedText(entry);
    std::size_t nameEnd = std::min(text.find(' '), text.find('\0'));
    std::string folded = upperAscii(text.substr(0, nameEnd)) + (nameEnd < text.size() ? text.substr(nameEnd) : "");
    keyed.emplace_back(std::make_pair(std::move(folded), std::move(text)), std::move(entry));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  area.written.clear();
  for (auto& [key, entry] : keyed) area.written.push_back(std::move(entry));
  return area;
}

std::string modelBody(const std::vector<ModelEntry>& entries) {
  std::string body;
  for (const ModelEntry& entry : entries) {
    body += entry.line + "\r\n";
    for (const std::string& piece : entry.continuations) {
      // What reading would lose gets the marker.
      body += pad33 + (piece.empty() || piece[0] == '|' ? "|" : "") + piece + "\r\n";
    }
  }
  return body;
}

WrittenList parseWritten(std::string_view bytes) {
  WrittenList list;
  std::size_t at = 0;
  int lineNumber = 0;
  while (at < bytes.size()) {
    ++lineNumber;
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) {
      list.fault = "line " + std::to_string(lineNumber) + " does not end in CR LF";
      return list;
    }
    std::string line(bytes.substr(at, end - at));
    if (line.find_first_of("\r\n") != std::string::npos) {
      list.fault = "line " + std::to_string(lineNumber) + " holds a lone CR or LF";
      return list;
    }
    at = end + 2;
    if (list.header.size() < 12) {
      list.header.push_back(line);
      if (list.header.size() == 12) list.body = std::string(bytes.substr(at));
      continue;
    }
    if (!line.empty() && line[0] != ' ') {
      list.entries.push_back({line, {}});
    } else if (line.compare(0, 33, pad33) == 0 && !list.entries.empty()) {
      std::string piece = line.substr(33);
      if (!piece.empty() && piece[0] == '|') piece.erase(0, 1);
      list.entries.back().continuations.push_back(piece);
    } else {
      list.fault = "line " + std::to_string(lineNumber) + " is neither an entry nor a continuation line";
      return list;
    }
  }
  if (list.header.size() < 12) list.fault = "only " + std::to_string(list.header.size()) + " header lines";
  return list;
}

namespace {

std::optional<long long> numberIn(std::string_view line, std::size_t from, std::size_t count) {
  if (line.size() < from + count) return std::nullopt;
  std::string text = trimmedRight(line.substr(from, count));
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  long long value = std::stoll(text);
  return negative ? -value : value;
}

}  // namespace

std::string rewriteFault(std::string_view bytes, const ModelArea& expected) {
  WrittenList list = parseWritten(bytes);
  if (!list.fault.empty()) return list.fault;
  for (std::size_t i = 0; i < list.header.size(); ++i) {
    const std::string& line = list.header[i];
    if (line.size() != 78 || static_cast<unsigned char>(line[0]) < 0x80) {
      return "header line " + std::to_string(i + 1) + " is no 78-character box line: " + line;
    }
  }
  std::string faults;
  std::optional<long long> online = numberIn(list.header[7], 31, 5);
  std::optional<long long> offline = numberIn(list.header[7], 50, 5);
  std::optional<long long> total = numberIn(list.header[8], 21, 15);
  if (online != expected.entryCount - expected.offlineCount || offline != expected.offlineCount ||
      total != expected.byteTotal) {
    faults = "header counts " + list.header[7] + " / " + list.header[8] + " where " +
             std::to_string(expected.entryCount - expected.offlineCount) + " on-line, " +
             std::to_string(expected.offlineCount) + " off-line and " + std::to_string(expected.byteTotal) +
             " bytes were due; ";
  }
  std::vector<std::string> want = modelLines(modelBody(expected.written));
  std::vector<std::string> got = modelLines(list.body);
  auto [wantAt, gotAt] = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
  if (wantAt != want.end() || gotAt != got.end()) {
    faults += "entry line " + std::to_string(wantAt - want.begin() + 1) + " is \"" +
              (gotAt == got.end() ? std::string("(none)") : *gotAt) + "\" where \"" +
              (wantAt == want.end() ? std::string("(none)") : *wantAt) + "\" was due";
  }
  return faults;
}

std::string keptColumns(const ModelEntry& entry) {
  // A line without the size and date is taken as marking lays it out.
  std::string line = entry.line;
  std::string name = line.substr(0, line.find(' '));
  if (!carriesSizeAndDate(line) && line.size() >= 13 && name.size() <= 12) {
    line = fieldsInserted(line, name, marker + std::string(9, ' '));
  }
  // NUL never stands in a line read from a file, so it cannot blur the parts.
  std::string kept = padRight(line, 12) + '\0' + columns(line, 31);
  for (const std::string& piece : entry.continuations) kept += '\0' + piece;
  return kept;
}

bool isShortDosName(std::string_view name) {
  std::size_t point = name.find('.');
  std::string_view base = name.substr(0, point);
  std::string_view extension = point == std::string_view::npos ? std::string_view() : name.substr(point + 1);
  if (base.empty() || base.size() > 8) return false;
  if (point != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (std::string_view part : {base, extension}) {
    for (char c : part) {
      if (invalidNameByte(static_cast<unsigned char>(c)) || c == ' ' || c == '\\' || c == ':' || c == '.') return false;
    }
  }
  return true;
}

}  // namespace ordeline::testing
