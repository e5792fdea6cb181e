/*
 * Turns the text form of a forum data file back into the file's bytes, in one pass over the lines.
 * Keyed lines only gather values in the open forum; the next forum line, the first tail line or
 * the end of the text closes it, and only then is its record laid out, checked for bytes claimed
 * twice and appended to the result. Tail bytes are kept apart and added last. A fault throws with
 * its line number, so a caller gets the whole file or nothing.
 */
#include "forum/forum_text_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "forum/forum_text.h"
#include "text/ascii.h"
#include "text/code_page.h"
#include "text/text.h"

namespace ordeline {

namespace {

// A byte of a record and the line that gave it; `field` tells a field's
// line from a bytes line.
struct ByteSource {
  std::size_t line = 0;  // 0: not given
  std::optional<ForumField> field;
};

struct GivenValue {
  std::string value;  // code page 437
  std::size_t line = 0;
};

struct GivenLength {
  unsigned char length = 0;
  std::size_t line = 0;
};

struct GivenBytes {
  std::size_t offset = 0;
  std::string bytes;
  std::size_t line = 0;
};

// What the lines of one forum gave, kept until the forum is closed. Holding it back lets those
// lines come in any order: a bytes or length line may stand before the field line it is checked
// against.
struct GivenForum {
  std::size_t line = 0;
  std::array<std::optional<GivenValue>, forumFields.size()> fields;
  std::array<std::optional<GivenLength>, forumFields.size()> lengths;
  std::vector<GivenBytes> bytes;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// 0 to 15, or -1 for a byte that is no hex digit.
int hexValue(char c) {
  if (isAsciiDigit(c)) return c - '0';
  char upper = asciiUpper(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return -1;
}

// The byte that two hex digits at the start of `text` give, if they do.
std::optional<char> hexPair(std::string_view text) {
  // Looks at the first two characters only, so readHex has to check for itself that no third
  // follows. "0D" gives 0 * 16 + 13 = 13.
  if (text.size() < 2 || hexValue(text[0]) < 0 || hexValue(text[1]) < 0) return std::nullopt;
  return static_cast<char>(hexValue(text[0]) * 16 + hexValue(text[1]));
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<ForumField> fieldOfKey(std::string_view key) {
  for (ForumField field : forumFields) {
    if (key == forumFieldKey(field)) return field;
  }
  return std::nullopt;
}

// A value shown in a message: UTF-8, control bytes as \xNN.
std::string shown(std::string_view value) {
  std::string text(1, '"');
  text.append(commentText(cp437ToUtf8(value))).push_back('"');
  return text;
}

class TextReader {
 public:
  explicit TextReader(std::string_view textName) : textName_(textName) {}

  std::string read(std::string_view text);

 private:
  // Takes a line of its own because finishForum and finish find faults in lines read earlier, when
  // line_ has moved on.
  [[noreturn]] void fail(std::size_t line, const std::string& why) const {
    throw ForumTextError(std::string(textName_) + ":" + std::to_string(line) + ": " + why);
  }
  [[noreturn]] void fail(const std::string& why) const { fail(line_, why); }
  [[noreturn]] void failSecond(std::string_view key, std::size_t firstLine) const {
    fail("a second " + std::string(key) + " line in this forum (the first is line " + std::to_string(firstLine) + ")");
  }

  void readLine(std::string_view line);
  void startForum(std::string_view number);
  void readField(std::string_view key, std::string_view rest);
  GivenForum& openForum(std::string_view key);
  std::size_t readNumber(std::string_view digits, std::size_t largest, std::string_view what);
  std::string readHex(std::string_view text);
  std::string readValue(std::string_view text);
  std::string fromUtf8(std::string_view text);
  void finishForum();
  void finish();

  // A view, so the caller's name must outlive the reader.
  std::string_view textName_;
  std::size_t line_ = 0;
  // Set by a forum line and emptied by finishForum.
  std::optional<GivenForum> forum_;
  // Counts closed forums only, so the next one to open is forums_ + 1.
  std::size_t forums_ = 0;
  std::string file_;
  std::string tail_;
  // The first tail line, 0 before it; once set, no forum, field, length or bytes line may follow.
  std::size_t tailLine_ = 0;
};

std::string TextReader::read(std::string_view text) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves `end` at npos, where end + 1 would wrap to 0 and the
    // loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank and comment lines count too, so a message names the line as an editor numbers it.
    ++line_;
    readLine(line);
  }
  // No further line closes the last forum, so this does.
  finish();
  // Moves the result out of the member, so a reader serves for one text only.
  return std::move(file_);
}

void TextReader::readLine(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return;
  constexpr std::string_view forumWord = "forum";
  // The blank or line end after the word keeps out a key that merely starts with "forum". A bare
  // "forum" goes on with an empty number, which startForum refuses.
  if (line.substr(0, forumWord.size()) == forumWord &&
      (line.size() == forumWord.size() || isBlank(line[forumWord.size()]))) {
    startForum(trimmed(line.substr(forumWord.size())));
    return;
  }
  // Only the first colon splits, so "name: A: B" gives the key "name" and the value "A: B".
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    std::string text(1, '"');
    fail(text.append(commentText(line)).append("\" is no \"forum N\" line, no \"key: value\" line and no comment"));
  }
  readField(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
}

void TextReader::startForum(std::string_view number) {
  // Must come first: closing the previous forum adds it to forums_, from which the expected number
  // is worked out.
  finishForum();
  if (tailLine_ != 0) {
    fail("a forum after the tail lines (line " + std::to_string(tailLine_) + "): the tail comes last");
  }
  std::size_t next = forums_ + 1;
  if (number.empty()) fail("\"forum\" wants its number: this one is forum " + std::to_string(next));
  std::size_t given = readNumber(number, 999999, "a forum number");
  if (given != next) {
    fail("forum " + std::to_string(given) + " where forum " + std::to_string(next) +
         " comes next: the forums are numbered 1, 2, 3 and so on, in order");
  }
  if (given > loadableForums) {
    fail("forum " + std::to_string(given) + ": the run reads no more than " + std::to_string(loadableForums) +
         " forums; give the bytes after them in tail lines");
  }
  forum_.emplace();
  forum_->line = line_;
}

// The reference holds until finishForum empties forum_, so it is for use within one line only.
GivenForum& TextReader::openForum(std::string_view key) {
  // Asked before forum_, because a tail line closes the forum too and "outside a forum" would then
  // hide the real fault.
  if (tailLine_ != 0) {
    fail("a \"" + std::string(key) + "\" line after the tail lines (line " + std::to_string(tailLine_) +
         "): the tail comes last");
  }
  if (!forum_) {
    fail("a \"" + std::string(key) + "\" line outside a forum: start the forum with a line \"forum " +
         std::to_string(forums_ + 1) + "\"");
  }
  return *forum_;
}

void TextReader::readField(std::string_view key, std::string_view rest) {
  if (key == "tail") {
    // On a second tail line no forum is open and this does nothing; the bytes of several tail
    // lines join in their order.
    finishForum();
    if (tailLine_ == 0) tailLine_ = line_;
    tail_ += readHex(rest);
    return;
  }
  // The blank belongs to the word, and keys arrive trimmed, so a bare "length" or "bytes" ends as
  // an unknown key.
  constexpr std::string_view lengthWord = "length ";
  constexpr std::string_view bytesWord = "bytes ";
  if (std::optional<ForumField> field = fieldOfKey(key)) {
    GivenForum& forum = openForum(key);
    std::optional<GivenValue>& given = forum.fields[forumFieldIndex(*field)];
    if (given) failSecond(key, given->line);
    std::string value = readValue(rest);
    // Measured after conversion, one byte to a character: "é" is two bytes in the text and one
    // here.
    if (value.size() > forumFieldCapacity(*field)) {
      fail("the " + std::string(key) + " " + shown(value) + " has " + std::to_string(value.size()) +
           " characters; " + std::string(forumFieldHolder(*field)) + " holds at most " +
           std::to_string(forumFieldCapacity(*field)));
    }
    given = GivenValue{std::move(value), line_};
  } else if (key.substr(0, lengthWord.size()) == lengthWord && fieldOfKey(key.substr(lengthWord.size()))) {
    ForumField lengthOf = *fieldOfKey(key.substr(lengthWord.size()));
    GivenForum& forum = openForum(key);
    std::optional<GivenLength>& given = forum.lengths[forumFieldIndex(lengthOf)];
    if (given) failSecond(key, given->line);
    // The limit of 255 keeps the cast to unsigned char below from losing anything.
    std::size_t length = readNumber(rest, 255, "a length byte");
    std::size_t capacity = forumFieldCapacity(lengthOf);
    // Whether the value fills its field is left to finishForum, since the field's line may still
    // come.
    if (length <= capacity) {
      fail("a length byte of " + std::to_string(length) + " is the " + std::string(forumFieldKey(lengthOf)) +
           "'s own length: a \"" + std::string(key) + "\" line only gives one over " + std::to_string(capacity));
    }
    given = GivenLength{static_cast<unsigned char>(length), line_};
  } else if (key.substr(0, bytesWord.size()) == bytesWord) {
    GivenForum& forum = openForum(key);
    std::size_t offset = readNumber(trimmed(key.substr(bytesWord.size())), forumRecordSize - 1, "a byte offset");
    std::string bytes = readHex(rest);
    // Ending exactly at the record's end is allowed: at the last offset one byte passes and two
    // fail. finishForum indexes the record relying on this check.
    if (offset + bytes.size() > forumRecordSize) {
      fail(countText(bytes.size(), "byte") + " from offset " + std::to_string(offset) + " run past the end of the " +
           std::to_string(forumRecordSize) + "-byte record");
    }
    forum.bytes.push_back(GivenBytes{offset, std::move(bytes), line_});
  } else {
    fail("unknown key \"" + commentText(key) +
         "\": the keys are name, area list, upload directory, uploads list, length FIELD, bytes OFFSET and tail");
  }
}

std::size_t TextReader::readNumber(std::string_view digits, std::size_t largest, std::string_view what) {
  // Digits alone pass, so a sign or an inner blank is refused, while leading zeros are harmless:
  // "007" is 7.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
    std::string message = "\"";
    message.append(commentText(digits)).append("\" is no number: ").append(what);
    fail(message.append(" is a whole number from 0 to ").append(std::to_string(largest)));
  }
  std::size_t number = 0;
  for (char digit : digits) {
    number = number * 10 + static_cast<std::size_t>(digit - '0');
    // Checked after each digit, so even a very long number cannot overflow. With a largest of 255,
    // "3000" goes 3, 30, 300 and stops there.
    if (number > largest) {
      fail(std::string(digits) + " is too large: " + std::string(what) + " is at most " + std::to_string(largest));
    }
  }
  return number;
}

std::string TextReader::readHex(std::string_view text) {
  std::string bytes;
  while (!(text = trimmed(text)).empty()) {
    // npos is the largest size, so the minimum is the nearer blank, or npos when the piece runs to
    // the end.
    std::size_t end = std::min(text.find(' '), text.find('\t'));
    std::string_view pair = text.substr(0, end);
    text.remove_prefix(pair.size());
    std::optional<char> byte = hexPair(pair);
    // "0D0A" is one piece of four characters and fails on its size, though hexPair would take its
    // first half.
    if (pair.size() != 2 || !byte) {
      fail("bad hex \"" + commentText(pair) + "\": give each byte as two hex digits, such as 0D or ff");
    }
    bytes += *byte;
  }
  if (bytes.empty()) fail("no bytes given: give them as two hex digits each, such as 0D 0A");
  return bytes;
}

// Without a leading quote the text is taken as it stands, backslashes included. Within quotes,
// stretches between escapes are converted from UTF-8, while a \xNN byte goes in unconverted, as a
// code page 437 byte.
std::string TextReader::readValue(std::string_view text) {
  if (text.empty() || text.front() != '"') return fromUtf8(text);
  std::string value;
  std::size_t literalStart = 1;
  for (std::size_t at = 1; at < text.size(); ++at) {
    // Going byte by byte cannot split a character here: in UTF-8 the bytes of a longer character
    // are all 0x80 or above, so none looks like a quote or backslash.
    if (text[at] == '"') {
      if (at + 1 != text.size()) fail("text after the closing quote of the value");
      return value + fromUtf8(text.substr(literalStart, at - literalStart));
    }
    if (text[at] != '\\') continue;
    value += fromUtf8(text.substr(literalStart, at - literalStart));
    char escaped = at + 1 < text.size() ? text[at + 1] : '\0';
    if (escaped == '\\' || escaped == '"') {
      value += escaped;
      at += 1;
    } else if (std::optional<char> byte = escaped == 'x' ? hexPair(text.substr(at + 2)) : std::nullopt) {
      value += *byte;
      // With the loop's own step this passes x and both digits. In "a\x0Db" the backslash is at 2,
      // `at` becomes 5, and the next stretch starts at 6 with the b.
      at += 3;
    } else {
      fail("unknown escape \"" + commentText(text.substr(at, 2)) +
           "\": inside quotes write \\\\ for a backslash, \\\" for a quote and \\xNN for any byte");
    }
    literalStart = at + 1;
  }
  fail("the value has no closing quote");
}

std::string TextReader::fromUtf8(std::string_view text) {
  // Raw control bytes are refused here; escaped ones get in because readValue adds them without
  // this call.
  for (char c : text) {
    if (isControlByte(static_cast<unsigned char>(c))) {
      std::string escape = "\\x" + hexByte(static_cast<unsigned char>(c));
      fail("a control byte (0x" + hexByte(static_cast<unsigned char>(c)) + ") in the value: write it as " + escape +
           " inside quotes");
    }
  }
  // The usual way out; what follows only looks for the best message.
  if (std::optional<std::string> bytes = utf8ToCp437(text)) return *bytes;
  if (!isValidUtf8(text)) fail("the value is not UTF-8 text");
  // Character by character, to name the one that has no byte.
  for (std::size_t at = 0; at < text.size();) {
    // Continuation bytes have the form 10xxxxxx, so a character runs up to the next byte that is
    // not one: E2 82 AC is one character of length 3.
    std::size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
    if (!utf8ToCp437(text.substr(at, length))) {
      fail("the character \"" + std::string(text.substr(at, length)) + "\" has no place in code page 437");
    }
    at += length;
  }
  fail("the value has no place in code page 437");
}

// Does nothing when no forum is open, so callers need not ask. Fields go into the zeroed record
// first and bytes lines after, each checked against what is already claimed.
void TextReader::finishForum() {
  if (!forum_) return;
  GivenForum forum = std::move(*forum_);
  forum_.reset();
  std::string record(forumRecordSize, '\0');
  std::array<ByteSource, forumRecordSize> sources{};
  for (ForumField field : forumFields) {
    const std::optional<GivenValue>& value = forum.fields[forumFieldIndex(field)];
    const std::optional<GivenLength>& length = forum.lengths[forumFieldIndex(field)];
    std::string_view bytes = value ? std::string_view(value->value) : std::string_view();
    std::size_t line = value ? value->line : forum.line;
    putForumField(record, field, bytes);
    ForumFieldPlace place = forumFieldPlace(field);
    // The bound is inclusive because the length byte comes before the value: three characters
    // claim four bytes, an absent or empty value just one. The unused rest of a field stays open
    // to bytes lines.
    for (std::size_t at = place.offset; at <= place.offset + bytes.size(); ++at) sources[at] = ByteSource{line, field};
    if (!length) continue;
    // A length over the capacity makes the whole field count as value, so a shorter value would
    // gain characters it was not given.
    if (bytes.size() != forumFieldCapacity(field)) {
      fail(length->line, "a length byte of " + std::to_string(length->length) + " reads all " +
                             std::to_string(forumFieldCapacity(field)) + " characters of the " +
                             std::string(forumFieldKey(field)) + ", but it has " + std::to_string(bytes.size()));
    }
    putForumLengthByte(record, field, length->length);
  }
  for (const GivenBytes& given : forum.bytes) {
    for (std::size_t i = 0; i < given.bytes.size(); ++i) {
      std::size_t at = given.offset + i;
      const ByteSource& source = sources[at];
      if (source.field) {
        std::size_t start = forumFieldPlace(*source.field).offset;
        // The value starts one past `start`, so this is its last byte: a size of 3 at start 10
        // gives bytes 10 to 13.
        std::size_t end = start + forumFieldValue(record, *source.field).size();
        std::string taken = end == start ? "its length byte is byte " + std::to_string(start)
                                         : "its length byte and value take bytes " + std::to_string(start) + " to " +
                                               std::to_string(end);
        fail(given.line, "byte " + std::to_string(at) + " belongs to the " + std::string(forumFieldKey(*source.field)) +
                             " (" + taken + "); a bytes line gives only bytes the run never reads");
      }
      // Two bytes lines may not share an offset, even when they give it the same value.
      if (source.line != 0) {
        fail(given.line,
             "byte " + std::to_string(at) + " is given on line " + std::to_string(source.line) + " already");
      }
      sources[at] = ByteSource{given.line, std::nullopt};
      record[at] = given.bytes[i];
    }
  }
  file_ += record;
  ++forums_;
}

void TextReader::finish() {
  finishForum();
  // A tail this long cannot be empty, so tailLine_ is set and names a real line. Once
  // loadableForums forums are given, the tail may have any size.
  if (forums_ < loadableForums && tail_.size() >= forumRecordSize) {
    fail(tailLine_, "the tail holds " + countText(tail_.size(), "byte") + " after " + countText(forums_, "forum") +
                        ": before the " + std::to_string(loadableForums) +
                        "th forum it can only be a record cut short, under " + std::to_string(forumRecordSize) +
                        " bytes; give whole records as forums");
  }
  file_ += tail_;
}

}  // namespace

std::string forumFileFromText(std::string_view text, std::string_view textName) {
  return TextReader(textName).read(text);
}

}  // namespace ordeline
