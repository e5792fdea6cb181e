#pragma once

// The forum data file as text, exact both ways: forumText prints any file,
// forumFileFromText (forum_text_reader.h) gives its bytes back, byte for
// byte. docs/ordeline-forums.1 states the format; in short, a `forum N` line starts a record, one line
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

namespace ordeline {

// Comment lines that the text puts behind each field of a record (the
// dump's host paths and warnings), by forumFields order.
struct ForumNotes {
  std::array<std::vector<std::string>, forumFields.size()> fields;
};

// A field's key in the text: "name", "area list", "upload directory", "uploads list".
std::string_view forumFieldKey(ForumField field);
// What holds the field, for limits: "a forum name", "an area list path", ...
std::string_view forumFieldHolder(ForumField field);

// The text of a forum data file: each whole record among the first 50 as a
// forum, then the other bytes as tail lines. `notes[k]` go with the record
// of slot k (a record cut short too); records without notes get none.
std::string forumText(std::string_view file, const std::vector<ForumNotes>& notes);

// A byte below 0x20 or 0x7F: in the text it would end a line or hide in it.
bool isControlByte(unsigned char byte);
// Text as a comment line or a message shows it: control bytes as \xNN.
std::string commentText(std::string_view note);
// "1 forum", "2 forums": a count as the text and its messages say it.
std::string countText(std::size_t count, std::string_view thing);

}  // namespace ordeline
