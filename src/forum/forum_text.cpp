/*
 * Prints a forum data file as text, building one string from front to back. Each whole record is
 * gone through twice: first for its fields and their notes, then for the nonzero bytes that no
 * field value covers. A byte that neither pass shows is thus zero or a length byte equal to its
 * value's length. Whatever follows the last whole loadable record is dumped as hex, after a
 * comment that tells why it stands apart.
 */
#include "forum/forum_text.h"

#include <algorithm>

#include "text/code_page.h"
#include "text/text.h"

namespace ordeline {

bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

std::string commentText(std::string_view note) {
  std::string text;
  for (char c : note) {
    // A line break in a note would end the comment line and turn the rest into data. A backslash
    // is not doubled, so this form is for reading and cannot be turned back with certainty.
    if (isControlByte(static_cast<unsigned char>(c))) {
      text += "\\x" + hexByte(static_cast<unsigned char>(c));
    } else {
      text += c;
    }
  }
  return text;
}

std::string countText(std::size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

namespace {

constexpr std::size_t bytesPerLine = 16;

std::string hexLine(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += hexByte(static_cast<unsigned char>(byte));
  }
  return text;
}

// A value bare when it reads back as itself, else in quotes with \\, \"
// and \xNN.
std::string valueText(std::string_view value) {
  // Quotes inside a value and backslashes do not force quoting, so C:\UP prints bare. With a blank
  // in front, the same path prints as " C:\\UP", its backslash doubled.
  bool quoted = !value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '"');
  for (char c : value) quoted = quoted || isControlByte(static_cast<unsigned char>(c));
  if (!quoted) return cp437ToUtf8(value);
  std::string text = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else if (isControlByte(static_cast<unsigned char>(c))) {
      text += "\\x" + hexByte(static_cast<unsigned char>(c));
    } else {
      // Code page 437 has one byte per character, so converting byte by byte gives the same text
      // as converting the whole value.
      text += cp437ToUtf8(std::string_view(&c, 1));
    }
  }
  return text + "\"";
}

// Which bytes of a whole record the run reads: the length bytes and values.
std::array<bool, forumRecordSize> readBytes(std::string_view record) {
  std::array<bool, forumRecordSize> read{};
  for (ForumField field : forumFields) {
    ForumFieldPlace place = forumFieldPlace(field);
    // The value's clamped size is used, so the range never leaves the field even when the length
    // byte is too large. A name "ABC" marks bytes 0 to 3; bytes 4 to 19 count as unread, and
    // leftovers there are printed as such.
    std::size_t end = place.offset + 1 + forumFieldValue(record, field).size();
    std::fill(read.begin() + static_cast<std::ptrdiff_t>(place.offset), read.begin() + static_cast<std::ptrdiff_t>(end),
              true);
  }
  return read;
}

void printFields(std::string& out, std::string_view record, const ForumNotes* notes, std::string_view linePrefix,
                 std::string_view notePrefix) {
  for (ForumField field : forumFields) {
    std::string_view value = forumFieldValue(record, field);
    std::string_view key = forumFieldKey(field);
    out += std::string(linePrefix) + std::string(key) + ":";
    if (!value.empty()) out.append(" ").append(valueText(value));
    out += "\n";
    auto length = static_cast<unsigned char>(record[forumFieldPlace(field).offset]);
    // The two differ only when the length byte exceeds the capacity: 40 in a path field gives a
    // 30-character value and a line with length 40. Without that line the original byte would be
    // lost.
    if (length != value.size()) {
      out += std::string(linePrefix) + "length " + std::string(key) + ": " + std::to_string(length) + "\n";
    }
    if (notes == nullptr) continue;
    for (const std::string& note : notes->fields[forumFieldIndex(field)]) {
      out += std::string(notePrefix) + commentText(note) + "\n";
    }
  }
}

// The bytes the run never reads, as lines of up to 16 that start and end at
// a byte other than zero and stay among unread bytes.
void printUnreadBytes(std::string& out, std::string_view record) {
  std::array<bool, forumRecordSize> read = readBytes(record);
  for (std::size_t at = 0; at < forumRecordSize; ++at) {
    if (read[at] || record[at] == '\0') continue;
    std::size_t last = at;
    // Zeros between nonzero bytes are kept, those at the end dropped. With bytes 20 and 25 set and
    // zeros around them, one line starts at 20 and shows six bytes.
    for (std::size_t i = at; i < forumRecordSize && !read[i] && i - at < bytesPerLine; ++i) {
      if (record[i] != '\0') last = i;
    }
    out += "bytes " + std::to_string(at) + ": " + hexLine(record.substr(at, last - at + 1)) + "\n";
    // The loop's own increment then moves on to the byte behind the printed run.
    at = last;
  }
}

}  // namespace

std::string_view forumFieldKey(ForumField field) {
  switch (field) {
    case ForumField::name: return "name";
    case ForumField::areaListPath: return "area list";
    case ForumField::uploadDir: return "upload directory";
    case ForumField::uploadListPath: return "uploads list";
  }
  return "";
}

std::string_view forumFieldHolder(ForumField field) {
  switch (field) {
    case ForumField::name: return "a forum name";
    case ForumField::areaListPath: return "an area list path";
    case ForumField::uploadDir: return "an upload directory";
    case ForumField::uploadListPath: return "an uploads list path";
  }
  return "";
}

std::string forumText(std::string_view file, const std::vector<ForumNotes>& notes) {
  auto notesOf = [&](std::size_t slot) { return slot < notes.size() ? &notes[slot] : nullptr; };
  // A file of 300 bytes has one whole record and a tail of 27; one of 51 records has 50 and a tail
  // of 273.
  std::size_t whole = std::min(file.size() / forumRecordSize, loadableForums);
  std::string out = "# " + countText(whole, "forum") + " in " + countText(file.size(), "byte") + "\n";
  for (std::size_t slot = 0; slot < whole; ++slot) {
    std::string_view record = file.substr(slot * forumRecordSize, forumRecordSize);
    out += "\nforum " + std::to_string(slot + 1) + "\n";
    printFields(out, record, notesOf(slot), "", "# ");
    printUnreadBytes(out, record);
  }
  std::string_view tail = file.substr(whole * forumRecordSize);
  if (tail.empty()) return out;
  out += "\n";
  // Below the limit the tail is always shorter than a record. At the limit it can have any length,
  // whole records included.
  if (whole < loadableForums) {
    out += "# The last record is cut short: " + countText(tail.size(), "byte") + " of " +
           std::to_string(forumRecordSize) + ". The run reads it\n# as forum " + std::to_string(whole + 1) +
           ", with zero bytes in place of the missing ones:\n";
    std::string record(tail);
    // The fields are looked up at fixed offsets up to 241, which a short record may not reach.
    record.resize(forumRecordSize, '\0');
    // The fields go out as comments because the tail lines below already carry these bytes; as
    // data they would be given twice.
    printFields(out, record, notesOf(whole), "#   ", "#     ");
  } else {
    out += "# " + countText(tail.size(), "byte") + " after the " + std::to_string(loadableForums) +
           "th forum, which the run never reads:\n";
  }
  // Zeros are written out here and no offsets are given, so the order and length of these lines
  // alone place the bytes: 40 of them make lines of 16, 16 and 8.
  for (std::size_t at = 0; at < tail.size(); at += bytesPerLine) {
    out += "tail: " + hexLine(tail.substr(at, bytesPerLine)) + "\n";
  }
  return out;
}

}  // namespace ordeline
