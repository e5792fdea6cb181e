#include "forum/forum_notes.h"

#include <optional>
#include <string>

#include "text/code_page.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

// A DOS name in a note: UTF-8, a quote in it escaped as the text's values escape it.
std::string quoted(std::string_view dosText) {
  std::string text = "\"";
  for (char c : cp437ToUtf8(dosText)) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

// Why DOS refuses a name: the first byte it refuses anywhere (one that
// makes even "A" followed by it invalid), or else that nothing is left of it.
std::string refusal(std::string_view name) {
  for (char c : name) {
    if (dosNameView(std::string("A") + c)) continue;
    auto byte = static_cast<unsigned char>(c);
    std::string what = byte < 0x20 ? "byte 0x" + hexByte(byte) : quoted(std::string_view(&c, 1));
    return "the name " + quoted(name) + " holds " + what + ", which DOS names refuse";
  }
  return "the name " + quoted(name) + " is empty once its trailing points and blanks are dropped";
}

// A note for each name of the path that DOS refuses.
void noteRefusedNames(std::vector<std::string>& notes, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) path.remove_prefix(2);
  while (!path.empty()) {
    std::size_t end = path.find_first_of("\\/");
    std::string_view name = path.substr(0, end);
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    if (name.empty() || name == "." || name == ".." || dosNameView(name)) continue;
    notes.push_back(refusal(name));
  }
}

std::string shownHostPath(const HostPath& hostPath) {
  const std::string& text = hostPath;
  return isValidUtf8(text) ? text : cp437ToUtf8(text);
}

// Where the run finds what the path names, or why it finds nothing there.
std::string hostPathNote(DosPaths& paths, std::string_view dosPath, std::string_view whenMissing) {
  try {
    return "host path: " + shownHostPath(paths.findExisting(dosPath));
  } catch (const Failure&) {
    // Missing: a place to create it is the next best answer.
  }
  try {
    return "host path: " + shownHostPath(paths.findForCreating(dosPath)) + " (" + std::string(whenMissing) + ")";
  } catch (const Failure& failure) {
    // The message is the DOS path, a colon and the reason; a byte 0 in the
    // path cuts it short, and the note on the refused name says why.
    std::string_view message = failure.what();
    std::string prefix = std::string(dosPath) + ": ";
    if (message.substr(0, prefix.size()) != prefix) return "no host path";
    return "no host path: " + cp437ToUtf8(message.substr(prefix.size()));
  }
}

// The lowest slot below `slot` whose field holds the same bytes, as the run
// compares them (blank-padded, all bytes).
std::optional<std::size_t> firstHolder(const std::vector<std::string>& records, std::size_t slot, ForumField field) {
  std::size_t width = forumFieldPlace(field).size;
  std::string value = fitField(forumFieldValue(records[slot], field), width);
  if (trimLeft(value).empty()) return std::nullopt;
  for (std::size_t lower = 0; lower < slot; ++lower) {
    if (fitField(forumFieldValue(records[lower], field), width) == value) return lower;
  }
  return std::nullopt;
}

std::string leftTo(std::size_t lower, std::string_view what) {
  return "forum " + std::to_string(lower + 1) + " names this " + std::string(what) +
         " first: the run leaves it to that forum";
}

// Whether the run takes a path field of the forum in `slot`; when it does
// not (a lower forum names it, it is empty or starts with byte 0), a note
// says why.
bool takesPath(std::vector<std::string>& notes, const std::vector<std::string>& records, std::size_t slot,
               ForumField field, std::string_view path) {
  std::string what(forumFieldKey(field));
  if (std::optional<std::size_t> lower = firstHolder(records, slot, field)) {
    notes.push_back(leftTo(*lower, what));
  } else if (path.empty()) {
    notes.push_back("no " + what);
  } else if (path[0] == '\0') {
    notes.push_back("the " + what + " starts with byte 0: the run takes it as none");
  } else {
    return true;
  }
  return false;
}

ForumNotes notesOf(const std::vector<std::string>& records, std::size_t slot, DosPaths& paths) {
  const std::string& record = records[slot];
  ForumNotes notes;
  auto notesOn = [&](ForumField field) -> std::vector<std::string>& { return notes.fields[forumFieldIndex(field)]; };
  // The values as the run holds them: blank-padded to the field's width.
  auto padded = [&](ForumField field) { return fitField(forumFieldValue(record, field), forumFieldPlace(field).size); };
  for (ForumField field : forumFields) {
    auto length = static_cast<unsigned char>(record[forumFieldPlace(field).offset]);
    std::size_t capacity = forumFieldCapacity(field);
    if (length > capacity) {
      notesOn(field).push_back("the length byte is " + std::to_string(length) + ", over the " +
                               std::to_string(capacity) + " characters " + std::string(forumFieldHolder(field)) +
                               " holds: the run reads all " + std::to_string(capacity));
    }
  }

  std::string title = trim(padded(ForumField::name));
  if (title.empty()) notesOn(ForumField::name).push_back("the name is empty");
  if (!title.empty() && title[0] == '\0') notesOn(ForumField::name).push_back("the name starts with byte 0");

  std::vector<std::string>& areaList = notesOn(ForumField::areaListPath);
  std::string areaListPath = trimLeft(padded(ForumField::areaListPath));
  if (takesPath(areaList, records, slot, ForumField::areaListPath, areaListPath)) {
    // The run's path keeps the field's trailing blanks, which the path rules
    // drop from its last name; only behind a separator do they make a name.
    std::string named = trimRight(areaListPath);
    bool blankName = named.back() == '\\' || named.back() == '/';
    noteRefusedNames(areaList, named);
    areaList.push_back(hostPathNote(paths, blankName ? areaListPath : named, "not there"));
  }

  std::vector<std::string>& uploadDir = notesOn(ForumField::uploadDir);
  std::string directory = trimLeft(padded(ForumField::uploadDir));
  bool uploads = takesPath(uploadDir, records, slot, ForumField::uploadDir, directory);
  if (uploads) {
    directory = trimRight(directory);
    if (directory.back() != '\\') directory += '\\';
    noteRefusedNames(uploadDir, directory);
    uploadDir.push_back(hostPathNote(paths, directory, "not there"));
  }

  std::vector<std::string>& uploadList = notesOn(ForumField::uploadListPath);
  std::string uploadListPath = trim(padded(ForumField::uploadListPath));
  if (!uploads) {
    if (!uploadListPath.empty()) {
      uploadList.push_back("not used: the run keeps it only with an upload directory of this forum's own");
    }
  } else if (uploadListPath.empty()) {
    uploadList.push_back("no uploads list: the run leaves the upload directory alone");
  } else if (uploadListPath[0] == '\0') {
    uploadList.push_back("the uploads list starts with byte 0: the run leaves the upload directory alone");
  } else {
    noteRefusedNames(uploadList, uploadListPath);
    uploadList.push_back(hostPathNote(paths, uploadListPath, "not there yet: the run creates it"));
  }
  return notes;
}

}  // namespace

std::vector<ForumNotes> forumNotes(std::string_view file, DosPaths& paths) {
  std::vector<std::string> records;
  for (std::size_t start = 0; start < file.size() && records.size() < loadableForums; start += forumRecordSize) {
    std::string record(file.substr(start, forumRecordSize));
    record.resize(forumRecordSize, '\0');
    records.push_back(std::move(record));
  }
  std::vector<ForumNotes> notes;
  for (std::size_t slot = 0; slot < records.size(); ++slot) notes.push_back(notesOf(records, slot, paths));
  return notes;
}

}  // namespace ordeline
