#pragma once

// The forum data file as text, exact both ways: forumText prints any file,
// forumFileFromText gives its bytes back, byte for byte. docs/ordeline-forums.1
// states the format; in short, a `forum N` line starts a record, one line
// gives each field (`name:`, `area list:`, `upload directory:`, `uploads
// list:`), `length FIELD:` gives a length byte over the field, `bytes
// OFFSET:` gives the record's bytes that the run never reads (zero where
// nothing is said), `tail:` the bytes after the last forum, and `#` starts
// a comment line. Values are UTF-8 for the code page 437 bytes.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "forum/forum_record.h"
#include "text/failure.h"

namespace ordeline {

// Comment lines that the text puts behind each field of a record (the
// dump's host paths and warnings), by forumFields order.
struct ForumNotes {
  std::array<std::vector<std::string>, forumFields.size()> fields;
};

// A fault in the text; the message is "NAME:LINE: fault".
struct ForumTextError : Failure {
  using Failure::Failure;
};

// A field's key in the text: "name", "area list", "upload directory", "uploads list".
std::string_view forumFieldKey(ForumField field);
// What holds the field, for limits: "a forum name", "an area list path", ...
std::string_view forumFieldHolder(ForumField field);

// The text of a forum data file: each whole record among the first 50 as a
// forum, then the other bytes as tail lines. `notes[k]` go with the record
// of slot k (a record cut short too); records without notes get none.
std::string forumText(std::string_view file, const std::vector<ForumNotes>& notes);

// The bytes of the forum data file that a text describes. Throws
// ForumTextError naming `textName` and the line.
std::string forumFileFromText(std::string_view text, std::string_view textName);

}  // namespace ordeline
