/*
 * Builds a random forum board from a seed, predicts with a model what a maintenance run should
 * make of its file lists, and compares the files on disk with that. One Dice feeds every draw in
 * planBoard, so the plan hangs on the order of the draws. A test plans the board, stages it with
 * writeBoard, takes a snapshot with readLists and gives it to expectRun; after the run a second
 * snapshot goes to listFaults. expectRun walks the areas in the plan's run order and carries each
 * rewritten list forward, because two areas may share one list.
 */
#include "support/random_board.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "support/forum_file.h"

namespace ordeline::testing {

namespace {

// The leading blank separates the marker from the name field. With it the marker is 10 characters,
// which after a 12-character name and one more blank puts a date in column 24, where an ordinary
// entry line has it too.
const std::string marker = " \xAEOFFLINE\xAF";

// Every draw advances the same engine, so adding, dropping or moving one changes what follows it
// for the same seed. The standard fixes the engine's sequence but not the results of the
// distributions, so a seed is sure to give the same board only under the same standard library.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // Both ends are included, and low must not exceed high.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
  // The characters must not be empty, as the range would then run from 0 to -1; pick has the same
  // need.
  char from(std::string_view characters) {
    return characters[static_cast<std::size_t>(between(0, static_cast<int>(characters.size()) - 1))];
  }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }
  // Sizes spread over every order of magnitude below 100,000,000.
  std::uint64_t size() {
    // Each digit count is equally likely, so small sizes come as often as large ones: 0 gives top
    // 1 and the size 0, 3 gives 0 to 999, 8 gives 0 to 99,999,999.
    int digits = between(0, 8);
    std::uint64_t top = 1;
    for (int i = 0; i < digits; ++i) top *= 10;
    return std::uniform_int_distribution<std::uint64_t>(0, top - 1)(engine_);
  }
  // Picks an index by weight.
  int weighted(std::initializer_list<int> weights) {
    // The roll is reduced by each weight it passes. With weights 80, 15, 5 a roll of 85 fails the
    // first, becomes 5, and is below 15, so the index is 1. The weights must sum to at least 1.
    int total = 0;
    for (int w : weights) total += w;
    int roll = between(0, total - 1);
    int index = 0;
    for (int w : weights) {
      if (roll < w) return index;
      roll -= w;
      ++index;
    }
    return index;
  }

 private:
  std::mt19937 engine_;
};

std::string dosPath(std::string_view host) {
  std::string out(host);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Trailing separators go too, so "FILES\A00\" and "FILES\A00" give the same key, and a lone "\"
// gives an empty path.
std::string hostPath(std::string_view dos) {
  std::string out(dos);
  std::replace(out.begin(), out.end(), '\\', '/');
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// A path without a slash has the parent "", which planBoard never puts among the folders.
std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Strips blanks only, not tabs; a text of blanks alone becomes empty, which the callers take as
// "no path given".
std::string trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Changes ASCII letters only, whatever the locale, so bytes above 0x7F stay as they are. The
// upper-case form is the key under which names are compared for being taken.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Pads but never cuts; a longer text comes back whole, as it does from rightIn.
std::string padTo(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string rightIn(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Keeps the last two digits of a value that is not negative: 5 gives "05", 105 also gives "05".
std::string twoDigits(int value) { return std::string{char('0' + value / 10 % 10), char('0' + value % 10)}; }

// Month, day, year: 1994, 5, 31 gives "05-31-94". The years drawn here, 1981 to 2030, span less
// than a century, so two digits still tell them apart.
std::string listingDate(int year, int month, int day) {
  return twoDigits(month) + "-" + twoDigits(day) + "-" + twoDigits(year % 100);
}

std::string withCommas(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the count of digits left is a multiple of three: for
    // 1234567 that is at index 1 (6 left) and index 4 (3 left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// ---- names ----

enum class NameKind { plain, mixedCase, invalidByte, longName, noExtension, none };

// The kind travels with the name because planBoard later uses it to decide how likely the file is
// to exist and whether its case differs from the entry's.
struct EntryName {
  std::string name;
  NameKind kind = NameKind::plain;
};

const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string digitChars = "0123456789";
const std::string nameMarks = "!#$%&'()-@^_`~";

std::string nameBody(Dice& dice, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    int kind = dice.weighted({80, 15, 5});
    text += kind == 0 ? dice.from(letters) : kind == 1 ? dice.from(digitChars) : dice.from(nameMarks);
  }
  return text;
}

std::string extension(Dice& dice) {
  static const std::vector<std::string> common = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "COM", "DOC", "GIF"};
  if (dice.chance(0.7)) return dice.pick(common);
  std::string text;
  int length = dice.between(1, 3);
  for (int i = 0; i < length; ++i) text += dice.chance(0.8) ? dice.from(letters) : dice.from(digitChars);
  return text;
}

// Without oddities no kind is drawn and the name is a plain one of 1 to 8 characters plus an
// extension.
EntryName entryName(Dice& dice, bool oddities) {
  // The first character starts an entry line and is valid in a DOS name.
  auto first = [&] {
    int kind = dice.weighted({80, 10, 10});
    return std::string(1, kind == 0 ? dice.from(letters) : kind == 1 ? dice.from(digitChars) : dice.from(nameMarks));
  };
  int kind = oddities ? dice.weighted({76, 7, 6, 5, 3}) : 0;
  switch (kind) {
    case 1: {
      std::string base = first() + lower(nameBody(dice, dice.between(1, 7)));
      return {base + "." + lower(extension(dice)), NameKind::mixedCase};
    }
    case 2: {
      std::string base = first() + nameBody(dice, dice.between(0, 5));
      // The odd byte goes in at index 1 or later, so the first character still starts an entry
      // line. The base had 1 to 6 characters and so stays within eight.
      base.insert(static_cast<std::size_t>(dice.between(1, static_cast<int>(base.size()))), 1, dice.from("+[],;="));
      return {base + "." + extension(dice), NameKind::invalidByte};
    }
    // The base has 9 to 12 characters, always more than the eight DOS allows.
    case 3: return {first() + nameBody(dice, dice.between(8, 11)) + ".ZIP", NameKind::longName};
    case 4: return {first() + nameBody(dice, dice.between(1, 7)), NameKind::noExtension};
    default: return {first() + nameBody(dice, dice.between(0, 7)) + "." + extension(dice), NameKind::plain};
  }
}

// ---- texts ----

std::string words(Dice& dice, int low, int high) {
  static const std::vector<std::string> vocabulary = {
      "Shareware", "game", "utility", "for", "DOS", "v2.1", "(c)1994", "Registered", "the", "best", "archiver",
      "BBS", "door", "ANSI", "graphics", "text", "editor", "--", "***", "|", "1,024", "100%", "Kb", "\x80\x81\x82",
      "\x84\x94\x81", "\xB0\xB1\xB2", "\xAE\xAF", "\xE1", "\xC4\xC4\xC4", "x86", "a.k.a.", "[new]", "{old}"};
  std::string text;
  int count = dice.between(low, high);
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += dice.chance(0.03) ? "\t" : " ";
    // Neither carriage return nor line feed is in this set or in the vocabulary, so a text stays
    // on one line; listText and the area lists rely on that.
    if (dice.chance(0.02)) text += dice.from("\x02\x03\x07\x08\x0B\x0C\x0E\x10\x1B\x1F");
    text += dice.pick(vocabulary);
  }
  return text;
}

// May be empty, or end in blanks. The odd ending holds the word of the marker without its
// enclosing bytes, so a reader that looks for the bare word would take it for a marked entry.
std::string description(Dice& dice, bool oddities) {
  std::string text = words(dice, 0, 8);
  if (oddities && dice.chance(0.05)) text += " OFFLINE copy";
  if (dice.chance(0.1)) text += std::string(static_cast<std::size_t>(dice.between(1, 3)), ' ');
  return text;
}

std::string sizeText(Dice& dice) {
  int kind = dice.weighted({8, 25, 67});
  if (kind == 0) return "";
  // The remainder keeps the text within the 8-character size column: the longest is 999,999, while
  // 99,999,999 would need ten characters.
  if (kind == 1) return withCommas(dice.size() % 1000000);
  return std::to_string(dice.size());
}

std::string entryDate(Dice& dice) {
  // The day stops at 28, so every month drawn has it.
  return listingDate(dice.between(1981, 2030), dice.between(1, 12), dice.between(1, 28));
}

// Date, description and tail are drawn before the form, so they use up draws even for a form that
// leaves them out.
std::string entryLine(Dice& dice, const EntryName& name, bool oddities) {
  std::string date = entryDate(dice);
  std::string desc = description(dice, oddities);
  int tailKind = dice.weighted({10, 70, 20});
  std::string tail = tailKind == 0 ? "" : tailKind == 1 ? "  " + desc : " " + desc;
  // A name of 12 characters or more is not cut and pushes the later fields to the right.
  std::string nameField = name.name.size() >= 12 ? name.name : padTo(name.name, 12);
  int form = oddities ? dice.weighted({63, 15, 3, 6, 3, 2, 2, 1}) : dice.weighted({80, 20});
  switch (form) {
    case 1: return nameField + marker + " " + date + tail;
    case 2: return nameField + marker;
    // Single blanks and no padding, so the columns of size and date shift with the length of the
    // name.
    case 3: return name.name + " " + sizeText(dice) + " " + date + " " + desc;
    case 4: return name.name;
    case 5: return nameField + " 99999999999 " + date + " too big to count";
    // Eleven digits, more than 32 bits hold.
    case 6: return std::string(static_cast<std::size_t>(dice.between(10, 78)), '-');
    // The line does not show the name, yet listText has already recorded it, so planBoard may
    // still create a file of that name that the list does not mention.
    case 7: return name.name + "\t" + sizeText(dice) + "\t" + date + "\t" + desc;
    // The name fills columns 1 to 12, the size ends in column 21 and the date starts in 24. The
    // description starts in column 34 after two blanks, or in 33 after one.
    default: return nameField + " " + rightIn(sizeText(dice), 8) + "  " + date + tail;
  }
}

std::string continuationLine(Dice& dice) {
  static const std::vector<int> indents = {1, 2, 3, 4, 13, 31, 33, 35};
  // Every indent is at least 1, so column 1 is blank and the line can't be taken for an entry.
  std::string line(static_cast<std::size_t>(dice.pick(indents)), ' ');
  bool withMarker = dice.chance(0.5);
  if (withMarker) line += "|" + std::string(static_cast<std::size_t>(dice.between(0, 2)), ' ');
  // Now and then a text that is empty or begins with "|" itself.
  int kind = dice.weighted({196, 2, 1, 1});
  if (kind == 1) line += "| " + words(dice, 1, 4);
  if (kind == 2) line += "";  // a line of blanks when there is no marker
  if (kind == 3) line += "||" + words(dice, 0, 2);
  if (kind == 0) {
    std::string text = words(dice, 1, 8);
    // A text that happens to start with the vocabulary's "|" would read as a marker or a second
    // one, so "bar " goes in front. Asking for at least one word makes sure that text[0] exists.
    line += text[0] == '|' ? "bar " + text : text;
  }
  if (dice.chance(0.1)) line += "  ";
  return line;
}

// A line among the entries that is neither ours: mostly dropped, but a
// lower-case name is an entry, and a tab or "| " in column 1 makes a
// continuation line, as in other boards' lists.
std::string droppedLine(Dice& dice) {
  // The literal "\x7F" stands apart from "delete" because a hex escape takes every hex digit that
  // follows, and "d" and "e" are hex digits.
  static const std::vector<std::string> lines = {
      "", "    ", "lowercase.txt     12  05-31-94 dropped", "\tTabbed line", std::string(40, '\xC4'),
      "*** note from the sysop ***", "| a bar in column one", "....", "{braced}", "\x7F" "delete", "+plus",
      "=equals", "/slash", "?what", "\"quoted\"", "\xDB\xDB block", "|=====|", "+ a plus in column one",
      "; a sysop's comment"};
  return dice.pick(lines);
}

std::vector<std::string> foreignHeader(Dice& dice) {
  static const std::vector<std::string> lines = {
      "*** Files of the board ***", std::string(40, '='), "  * compiled by another program", "", "   ",
      "\xC9" + std::string(40, '\xCD') + "\xBB", "welcome to our files", ".....", "   ====   ", ": lister :"};
  std::vector<std::string> header;
  int count = dice.between(1, 4);
  for (int i = 0; i < count; ++i) header.push_back(dice.pick(lines));
  return header;
}

// A header as this program leaves it: every line begins with a box character.
std::vector<std::string> ownHeader() {
  std::vector<std::string> header = {"\xD5" + std::string(76, '\xCD') + "\xB8"};
  for (int i = 0; i < 10; ++i) header.push_back("\xB3" + std::string(76, ' ') + "\xB3");
  header.push_back("\xD4" + std::string(76, '\xCD') + "\xBE");
  return header;
}

// ---- forums and areas ----

struct ForumPlan {
  std::string name;
  std::string areaListPath;  // DOS paths as stored
  std::string uploadDir;
  std::string uploadListPath;
};

// The areas of one line of an area list file; none when it is not usable.
std::optional<PlannedArea> areaOfLine(std::string_view line) {
  std::size_t first = line.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // Everything after the second comma is the directory. The test on the next line comes before
  // trimming, so it catches exactly the empty text and the lone "\" that planBoard writes for
  // unusable lines.
  std::string directory(line.substr(second + 1));
  if (directory.empty() || directory == "\\") return std::nullopt;
  std::string list = trimmed(line.substr(0, first));
  if (list.empty()) return std::nullopt;
  return PlannedArea{hostPath(list), hostPath(trimmed(directory))};
}

// Needs every line, the last one too, to end in "\r\n", as planBoard writes its area lists. An
// empty text gives no lines.
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The upload areas of all forums come first, then the areas of the area lists, forum by forum.
// Order matters because an area that shares a list reads what the earlier one wrote.
std::vector<PlannedArea> runOrderOf(const std::vector<ForumPlan>& forums, const BoardPlan& plan) {
  std::vector<PlannedArea> order;
  std::vector<std::string> seenDirs;
  for (const ForumPlan& forum : forums) {
    std::string dir = forum.uploadDir;
    bool repeated = std::find(seenDirs.begin(), seenDirs.end(), dir) != seenDirs.end();
    // Recorded before the tests below, so a directory counts as seen even if its first forum had a
    // blank list path. A later forum with that directory then gets no area either.
    seenDirs.push_back(dir);
    if (trimmed(dir).empty() || repeated || trimmed(forum.uploadListPath).empty()) continue;
    order.push_back({hostPath(trimmed(forum.uploadListPath)), hostPath(trimmed(dir))});
  }
  std::vector<std::string> seenLists;
  for (const ForumPlan& forum : forums) {
    std::string path = forum.areaListPath;
    bool repeated = std::find(seenLists.begin(), seenLists.end(), path) != seenLists.end();
    seenLists.push_back(path);
    if (trimmed(path).empty() || repeated) continue;
    auto text = plan.texts.find(hostPath(path));
    if (text == plan.texts.end()) continue;  // created empty by the probe and deleted again
    for (const std::string& line : textLines(text->second)) {
      if (std::optional<PlannedArea> area = areaOfLine(line)) order.push_back(*area);
    }
  }
  return order;
}

// On entry namesTaken holds upper-cased names the list must not use, and it grows with each new
// one. names returns each distinct name once, for planBoard to create files from.
std::string listText(Dice& dice, const BoardShape& shape, std::vector<EntryName>& names,
                     std::set<std::string>& namesTaken) {
  std::vector<std::string> lines;
  if (shape.oddities && dice.chance(0.4)) {
    for (const std::string& line : foreignHeader(dice)) lines.push_back(line);
  }
  if (dice.chance(0.2)) {
    for (const std::string& line : ownHeader()) lines.push_back(line);
  }
  if (shape.oddities && dice.chance(0.15)) {
    // Ends the header; its continuation lines belong to no entry.
    lines.push_back("   FILES FOR DOWNLOAD");
    int lost = dice.between(0, 2);
    for (int i = 0; i < lost; ++i) lines.push_back(continuationLine(dice));
  }
  int count = dice.between(shape.minEntries, shape.maxEntries);
  for (int i = 0; i < count; ++i) {
    EntryName name;
    if (!names.empty() && dice.chance(0.02)) {
      // Repeats the latest name as a duplicate entry; it is not added to names again, so at most
      // one file is planned for it in a directory.
      name = names.back();
    } else {
      // Draws again until the name is new without regard to case, since two names that differ only
      // in case are the same name in DOS.
      do {
        name = entryName(dice, shape.oddities);
      } while (!namesTaken.insert(upper(name.name)).second);
      names.push_back(name);
    }
    lines.push_back(entryLine(dice, name, shape.oddities));
    int continuations = dice.weighted({55, 25, 12, 8});
    for (int c = 0; c < continuations; ++c) {
      if (shape.oddities && dice.chance(0.05)) lines.push_back(droppedLine(dice));
      lines.push_back(continuationLine(dice));
    }
    if (shape.oddities && dice.chance(0.05)) lines.push_back(droppedLine(dice));
  }
  int ending = dice.weighted({85, 10, 5});
  // One line ending serves the whole list: usually "\r\n", sometimes a lone line feed or carriage
  // return.
  std::string end = ending == 0 ? "\r\n" : ending == 1 ? "\n" : "\r";
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

}  // namespace

// Works in stages that need each other's results: forums and area lists, then folders, then the
// run order, then the lists with the files they name, and last the files that no entry names.
BoardPlan planBoard(std::uint32_t seed, const BoardShape& shape) {
  Dice dice(seed);
  BoardPlan plan;
  plan.folders = {"LISTS", "CONFIG", "FILES"};
  plan.texts["ORDELINE.CFG"] = "BoardName = Random board " + std::to_string(seed) + "\r\nDateOrder = MDY\r\n";

  std::vector<ForumPlan> forums;
  std::vector<std::string> areaDirs;
  int forumCount = dice.between(shape.minForums, shape.maxForums);
  for (int i = 0; i < forumCount; ++i) {
    std::string n = std::to_string(i);
    ForumPlan forum;
    forum.name = "Forum " + n;
    if (dice.chance(0.85)) {
      std::string dir = "FILES/UP" + n;
      // The test of i comes first because forums[0] exists only from the second forum on; the draw
      // is made only when the other conditions hold.
      bool repeat = shape.oddities && i > 0 && !forums[0].uploadDir.empty() && dice.chance(0.1);
      if (repeat) {
        forum.uploadDir = forums[0].uploadDir;
        forum.uploadListPath = "LISTS\\DUP" + n + ".LST";
      } else {
        forum.uploadDir = dosPath(dir);
        areaDirs.push_back(dir);
        int where = shape.oddities ? dice.weighted({55, 30, 8, 7}) : dice.weighted({60, 40});
        // The list lies in LISTS, in the upload directory itself, or in NOWHERE, a folder that is
        // never planned, so that the run can't find it; a path of blanks means no list at all.
        forum.uploadListPath = where == 0   ? "LISTS\\UP" + n + ".LST"
                               : where == 1 ? dosPath(dir) + "\\UPLOADS.LST"
                               : where == 2 ? "NOWHERE\\UP" + n + ".LST"
                                            : "   ";
      }
      // Lists that no run reaches, such as those of a repeated upload directory, are recorded too,
      // so that listFaults can check they stay unchanged.
      if (!trimmed(forum.uploadListPath).empty()) plan.lists.insert(hostPath(trimmed(forum.uploadListPath)));
    }
    if (shape.areaLists && dice.chance(0.6)) {
      std::string path = "CONFIG/AREAS" + n + ".TXT";
      if (shape.oddities && i > 0 && !forums[0].areaListPath.empty() && dice.chance(0.1)) {
        forum.areaListPath = forums[0].areaListPath;  // read once, for the first forum
      } else {
        forum.areaListPath = dosPath(path);
        std::string text;
        int lineCount = dice.between(1, 3);
        for (int k = 0; k < lineCount; ++k) {
          std::string id = n + std::to_string(k);
          std::string title = words(dice, 1, 3);
          // areaOfLine splits at the first two commas, so a title word such as "1,024" would shift
          // the directory; it becomes "1;024".
          std::replace(title.begin(), title.end(), ',', ';');
          std::string list;
          std::string dir = "FILES/A" + id;
          if (shape.oddities && dice.chance(0.1)) {
            text += "LISTS\\X" + id + ".LST," + title + (dice.chance(0.5) ? "," : ",\\") + "\r\n";
            plan.lists.insert("LISTS/X" + id + ".LST");
            continue;
          }
          if (shape.oddities && !plan.lists.empty() && dice.chance(0.15)) {
            // Gives a list already planned to a new directory as well, so one run may rewrite the
            // same list twice, each time against other files.
            list = *std::next(plan.lists.begin(), dice.between(0, static_cast<int>(plan.lists.size()) - 1));
            dir = "FILES/S" + id;
          } else {
            list = dice.chance(0.25) ? dir + "/FILES.LST" : "LISTS/A" + id + ".LST";
          }
          plan.lists.insert(list);
          areaDirs.push_back(dir);
          // The closing backslash and blanks vary the spelling only; areaOfLine trims both away
          // and comes to the same directory.
          text += dosPath(list) + "," + title + "," + dosPath(dir) + (dice.chance(0.5) ? "\\" : "") +
                  (dice.chance(0.1) ? "  " : "") + "\r\n";
        }
        plan.texts[path] = text;
      }
    } else if (shape.areaLists && shape.oddities && dice.chance(0.1)) {
      forum.areaListPath = "CONFIG\\NOAREA" + n + ".TXT";
    }
    forums.push_back(forum);
    plan.forumRecords.push_back(forumRecord(forum.name, forum.areaListPath, forum.uploadDir, forum.uploadListPath));
  }

  for (const std::string& dir : areaDirs) {
    // With oddities about one area directory in twelve is not created. A list kept inside it is
    // then not written either, and expectRun expects a message for it.
    if (!shape.oddities || !dice.chance(0.08)) plan.folders.insert(dir);
  }
  plan.runOrder = runOrderOf(forums, plan);

  // Which directories each list is checked against.
  std::map<std::string, std::vector<std::string>> dirsOfList;
  for (const PlannedArea& area : plan.runOrder) {
    // A directory that does not exist is left out, as no files can be planned in it.
    if (plan.folders.count(area.directory) != 0) dirsOfList[area.listPath].push_back(area.directory);
  }
  std::map<std::string, std::set<std::string>> namesInDir;
  for (const std::string& list : plan.lists) {
    if (plan.folders.count(parentOf(list)) == 0) continue;
    if (shape.oddities && dice.chance(0.1)) continue;  // missing list file
    std::vector<EntryName> names;
    std::set<std::string> taken;
    for (const std::string& dir : dirsOfList[list]) taken.insert(namesInDir[dir].begin(), namesInDir[dir].end());
    // Bars the list's own file name, or an entry's file could overwrite the list in its directory.
    taken.insert(upper(leafOf(list)));
    plan.texts[list] = listText(dice, shape, names, taken);
    for (const std::string& dir : dirsOfList[list]) {
      for (const EntryName& name : names) {
        double present = name.kind == NameKind::invalidByte ? 0.4 : name.kind == NameKind::longName ? 0.5 : 0.7;
        // The name is reserved before the draw that may leave its file out. A missing entry
        // therefore stays missing, as the loose files below skip reserved names.
        if (!namesInDir[dir].insert(upper(name.name)).second || !dice.chance(present)) continue;
        std::string host = name.name;
        // The file's name may differ from its entry in case alone, so that matching has to ignore
        // case.
        if (name.kind == NameKind::plain && dice.chance(0.2)) host = lower(host);
        if (name.kind == NameKind::mixedCase && dice.chance(0.5)) host = upper(host);
        plan.dated.push_back({dir + "/" + host, dice.size(), dice.between(1981, 2030), dice.between(1, 12),
                              dice.between(1, 28)});
      }
    }
  }
  // Files that no entry names.
  for (const std::string& dir : areaDirs) {
    if (plan.folders.count(dir) == 0) continue;
    int count = dice.between(0, 4);
    for (int i = 0; i < count; ++i) {
      std::string name = nameBody(dice, dice.between(1, 8)) + "." + (dice.chance(0.25) ? "LST" : extension(dice));
      // A name already reserved is dropped and not drawn again, so there may be fewer files than
      // count.
      if (!namesInDir[dir].insert(upper(name)).second) continue;
      plan.dated.push_back({dir + "/" + name, dice.size(), dice.between(1981, 2030), dice.between(1, 12),
                            dice.between(1, 28)});
    }
  }
  return plan;
}

void writeBoard(Board& board, const BoardPlan& plan) {
  board.forums(plan.forumRecords);
  for (const std::string& folder : plan.folders) board.folder(folder);
  for (const auto& [path, bytes] : plan.texts) board.file(path, bytes);
  for (const DatedFile& file : plan.dated) datedFile(board, file.path, file.size, file.year, file.month, file.day);
}

// Binary mode keeps the line endings as they are. A missing file gives no value and an empty one
// an empty string, and every planned list gets a key, which the at() calls in the comparison need.
ListState readLists(const Board& board, const BoardPlan& plan) {
  ListState state;
  for (const std::string& list : plan.lists) {
    std::ifstream in(board.path(list), std::ios::binary);
    if (!in) {
      state[list] = std::nullopt;
      continue;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    state[list] = bytes.str();
  }
  return state;
}

namespace {

ModelDirectory directoryOf(const BoardPlan& plan, const std::string& dir, const ListState& lists,
                           const std::string& ownList) {
  ModelDirectory directory;
  // Set only when the list lies in the very directory it describes, so the model can tell the list
  // from the files it should have entries for.
  if (parentOf(ownList) == dir) directory.listName = leafOf(ownList);
  directory.exists = plan.folders.count(dir) != 0;
  if (!directory.exists) return directory;
  for (const DatedFile& file : plan.dated) {
    if (parentOf(file.path) == dir) {
      directory.files.push_back({leafOf(file.path), file.size, listingDate(file.year, file.month, file.day)});
    }
  }
  for (const auto& [path, bytes] : lists) {
    // Sizes come from the state at this point of the run, so a list rewritten by an earlier area
    // counts with its new length. No date is planned for a list, so a fixed text fills the field.
    if (bytes && parentOf(path) == dir) directory.files.push_back({leafOf(path), bytes->size(), "00-00-00"});
  }
  return directory;
}

}  // namespace

// Starts from the snapshot and applies the model area by area. Messages are collected in the same
// order, so the expected error text depends on runOrder as well.
RunExpectation expectRun(const BoardPlan& plan, const ListState& before, ModelSwitches switches) {
  RunExpectation expected;
  expected.after = before;
  for (const PlannedArea& area : plan.runOrder) {
    const std::string list = "ordeline: " + dosPath(area.listPath) + ": ";
    if (plan.folders.count(parentOf(area.listPath)) == 0) {
      expected.errors += list + "not found: left as it is\n";
      continue;
    }
    std::optional<std::string>& bytes = expected.after[area.listPath];
    if (!bytes) bytes = "";  // created by the opening probe
    // Built after the probe has made a missing list empty, so a list in its own directory counts
    // there as a file of size 0.
    ModelDirectory directory = directoryOf(plan, area.directory, expected.after, area.listPath);
    ModelArea result = modelMaintain(*bytes, directory, switches);
    // emplace keeps the result of the first area that uses a list, while the assignment at the end
    // of the loop keeps the latest rewrite. This copy has to come before result is moved from.
    expected.first.emplace(area.listPath, result);
    if (result.tooLarge) {
      expected.errors += list + std::to_string(result.entryLineCount) + " entries, EntryLimit is " +
                         std::to_string(switches.entryLimit) + ": left as it is\n";
      continue;
    }
    if (!directory.exists && result.missingCount > 0) {
      std::string count = std::to_string(result.missingCount) + (result.missingCount == 1 ? " entry" : " entries");
      // Three missing entries read "3 entries marked", or with skipMissing "3 entries left as they
      // are"; a single one reads "1 entry left as it is".
      std::string done = !switches.skipMissing ? " marked" : result.missingCount == 1 ? " left as it is" : " left as they are";
      expected.errors += "ordeline: " + dosPath(area.directory) + "\\: not there: " + count + done + "\n";
    }
    std::string header;
    for (const std::string& line : ownHeader()) header += line + "\r\n";
    // bytes refers into expected.after, so a later area with the same list reads this text as its
    // input.
    bytes = header + modelBody(result.written);
    expected.last[area.listPath] = std::move(result);
  }
  return expected;
}

// Returns an empty string when the list is as expected. A list without a rewrite must match byte
// for byte; a rewritten one is parsed and checked entry by entry.
std::string listFault(const std::string& list, const RunExpectation& expected, const std::optional<std::string>& bytes) {
  auto last = expected.last.find(list);
  if (last == expected.last.end()) {
    return bytes == expected.after.at(list) ? std::string() : "changed, though no run rewrites it";
  }
  if (!bytes) return "missing after its rewrite";
  WrittenList parsed = parseWritten(*bytes);
  if (!parsed.fault.empty()) return "not a rewritten list: " + parsed.fault;
  std::string faults;
  // A multiset, because a list may hold the same entry twice. Each entry read uses up one written
  // copy; erasing by iterator removes just that one, where erasing by key would remove every copy
  // and report the second as lost.
  std::multiset<std::string> written;
  for (const ModelEntry& entry : parsed.entries) written.insert(keptColumns(entry));
  for (const ModelEntry& entry : last->second.read) {
    auto found = written.find(keptColumns(entry));
    if (found == written.end()) {
      faults += "entry lost or changed: " + entry.line + "; ";
    } else {
      written.erase(found);
    }
  }
  return faults + rewriteFault(*bytes, last->second);
}

// Gives one line per faulty list and nothing when all agree. The actual state must come from
// readLists with the same plan, or at() throws for a list it lacks.
std::string listFaults(const BoardPlan& plan, const RunExpectation& expected, const ListState& actual) {
  std::string faults;
  for (const std::string& list : plan.lists) {
    std::string fault = listFault(list, expected, actual.at(list));
    if (!fault.empty()) faults += list + ": " + fault + "\n";
  }
  return faults;
}

}  // namespace ordeline::testing
