// List file reading and the maintenance of one whole area, as a whole run:
// the input's first byte chooses the switches, the date order, the console
// and archive descriptions; the rest is the list file of a forum's uploads.
// The same list is named again by an area list over a RESTRICT directory, so
// that pass 2 reads what pass 1 wrote.
//
// The board lives in the process's scratch folder, mapped as drive C: and
// made the current directory, so no path can reach outside it.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "forum/forum_record.h"
#include "fuzz_support.h"
#include "listfile/list_writer.h"
#include "dos/console.h"
#include "run/run.h"

namespace ordeline::fuzz {
namespace {

void sized(const HostPath& file, std::size_t size, int year, int month, int day, int hour, int minute) {
  writeBytes(file, std::string(size, 'x'));
  setTime(file, year, month, day, hour, minute);
}

// The fixed part of the board, made once; returns the board's folder.
const HostPath& board() {
  static const HostPath dir = [] {
    HostPath root = joinedPath(scratchDir(), "board");
    makeDirs(joinedPath(root, "LISTS"));
    makeDirs(joinedPath(root, "AREAS"));
    makeDirs(below(root, {"UPLOADS", "GEN", "SUB"}));
    makeDirs(below(root, {"FILES", "RESTRICT"}));
    writeBytes(joinedPath(root, "FORUMS.DAT"), forumRecordOf("General", "", "C:\\UPLOADS\\GEN", "C:\\LISTS\\GEN.LST") +
                                        forumRecordOf("Sysop", "C:\\AREAS\\SYSOP.ARE", "", ""));
    writeBytes(below(root, {"AREAS", "SYSOP.ARE"}), "C:\\LISTS\\GEN.LST,Sysop only,C:\\FILES\\RESTRICT\r\n");
    sized(below(root, {"UPLOADS", "GEN", "A.ZIP"}), 1200, 1995, 3, 20, 9, 5);
    sized(below(root, {"UPLOADS", "GEN", "README.TXT"}), 300, 1994, 5, 31, 18, 40);
    sized(below(root, {"UPLOADS", "GEN", "mixed.Txt"}), 12, 1995, 3, 31, 0, 0);
    sized(below(root, {"UPLOADS", "GEN", "NEW.LST"}), 7, 1995, 3, 30, 12, 0);
    sized(below(root, {"UPLOADS", "GEN", "a-long-name.text"}), 5, 1990, 1, 1, 0, 0);
    sized(below(root, {"FILES", "RESTRICT", "A.ZIP"}), 99999, 1995, 3, 29, 23, 59);
    return root;
  }();
  return dir;
}

std::vector<std::string> expectedTree() {
  return {"AREAS",
          "AREAS/SYSOP.ARE",
          "FILES",
          "FILES/RESTRICT",
          "FILES/RESTRICT/A.ZIP",
          "FORUMS.DAT",
          "LISTS",
          "LISTS/GEN.LST",
          "NEWFILES.DAT",
          "ORDELINE.CFG",
          "ORDELINE.TXT",
          "UPLOADS",
          "UPLOADS/GEN",
          "UPLOADS/GEN/A.ZIP",
          "UPLOADS/GEN/NEW.LST",
          "UPLOADS/GEN/README.TXT",
          "UPLOADS/GEN/SUB",
          "UPLOADS/GEN/a-long-name.text",
          "UPLOADS/GEN/mixed.Txt"};
}

// Whether every line of a run's standard error is the one problem this
// board can have: its list too large (the list names its files, and both
// directories are there).
bool onlyTooLarge(const std::string& errors) {
  const std::string lead = "ordeline: C:\\LISTS\\GEN.LST: ";
  const std::string tail = " entries, EntryLimit is 500: left as it is";
  std::size_t at = 0;
  while (at < errors.size()) {
    std::size_t end = errors.find('\n', at);
    if (end == std::string::npos) return false;
    std::string_view line = std::string_view(errors).substr(at, end - at);
    if (!line.starts_with(lead) || !line.ends_with(tail)) return false;
    std::string_view count = line.substr(lead.size(), line.size() - lead.size() - tail.size());
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return false;
    at = end + 1;
  }
  return true;
}

// Whole lines ending in CR LF, none holding a line end, NUL or Ctrl-Z.
void checkDosText(const std::string& text, const char* what) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    require(end != std::string::npos, what, text.substr(at));
    std::string_view line = std::string_view(text).substr(at, end - at);
    require(line.find_first_of(std::string_view("\r\n\0\x1A", 4)) == std::string_view::npos, what, line);
    at = end + 2;
  }
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  if (size == 0) return 0;
  const HostPath& dir = board();
  std::uint8_t mode = data[0];
  std::string list(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string settings = "BoardName = Fuzz Board\r\nDrive C = " + dir + "\r\n";
  static const char* const orders[] = {"MDY", "DMY", "YMD"};
  if ((mode >> 4 & 3) < 3) settings += std::string("DateOrder = ") + orders[mode >> 4 & 3] + "\r\n";
  if (mode & 0x80) settings += "AddDescriptions = yes\r\n";
  writeBytes(joinedPath(dir, "ORDELINE.CFG"), settings);
  writeBytes(below(dir, {"LISTS", "GEN.LST"}), list);

  std::vector<std::string> arguments = {"C:\\FORUMS.DAT"};
  if (mode & 1) arguments.push_back("/D");
  if (mode & 2) arguments.push_back("/A");
  if (mode & 4) arguments.push_back("/S");
  if (mode & 8) arguments.push_back("/Q");

  std::ostringstream out;
  std::ostringstream errors;
  Host host;
  host.currentDir = dir;
  host.clock = fixedClock(fuzzMoment());
  host.console = Console{&out, (mode & 0x40) != 0};
  host.errors = &errors;
  int status = run(arguments, host);

  const std::string problems = errors.str();
  require(status == (problems.empty() ? 0 : 1), "the run's status does not match its problems", problems);
  require(onlyTooLarge(problems), "the run wrote to standard error", problems);
  require(treeOf(dir) == expectedTree(), "the run left files behind or lost one");

  std::string rewritten = readBytes(below(dir, {"LISTS", "GEN.LST"}));
  // Named twice, the list is said too large twice, and stays as it was.
  if (!problems.empty()) require(rewritten == list, "a list too large was rewritten", problems);
  if (rewritten != list) {
    require(rewritten.compare(0, topBorder().size() + 2, topBorder() + "\r\n") == 0,
            "a rewritten list does not start with its header", rewritten);
    checkDosText(rewritten, "a rewritten list line is not DOS text");
  }
  checkDosText(readBytes(joinedPath(dir, "ORDELINE.TXT")), "a status report line is not DOS text");
  checkDosText(readBytes(joinedPath(dir, "NEWFILES.DAT")), "a new-files line is not DOS text");
  return 0;
}
