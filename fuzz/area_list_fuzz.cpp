// Area list files: every line of the input cut by areaFromLine, then the
// input (after its first byte, which chooses the switches) as a forum's
// area list file, handed to processAreaList over a small board. The lines
// may name any list file and directory: the board is mapped as drive C:
// and is the current directory, so that no path reaches outside it, and it
// is laid anew for every input.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "forum/area_list.h"
#include "fuzz_support.h"
#include "listfile/new_files.h"
#include "text/failure.h"
#include "text/text.h"
#include "report/status_report.h"
#include "run/passes.h"
#include "run/run_context.h"
#include "text/ascii.h"

namespace ordeline::fuzz {
namespace {

void checkCut(std::string_view line) {
  AreaLine area;
  bool usable = areaFromLine(line, area);
  std::size_t first = line.find(',');
  std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
  if (second == std::string_view::npos) {
    require(!usable, "a line with fewer than two commas was taken", line);
    return;
  }
  std::string_view piece = line.substr(second + 1);
  if (piece.empty() || piece == "\\") {
    require(!usable, "a line without a directory was taken", line);
    return;
  }
  require(usable, "a line with a directory was passed over", line);
  require(area.listPath == line.substr(0, first), "the list path is not the first piece", line);
  require(area.title == line.substr(first + 1, second - first - 1), "the title is not the second piece", line);
  std::string stripped = trimRight(area.directory);
  require(!stripped.empty() && stripped.back() == '\\', "a directory that does not end in a backslash",
          area.directory);
  std::string pieceStripped = trimRight(piece);
  require(area.directory == piece || area.directory == pieceStripped + "\\", "the directory is not its piece",
          area.directory);
}

void lay(const HostPath& root) {
  clearDir(root);
  makeDirs(joinedPath(root, "AREAS"));
  makeDirs(joinedPath(root, "LISTS"));
  makeDirs(below(root, {"FILES", "A"}));
  makeDirs(below(root, {"FILES", "RESTRICT"}));
  writeBytes(below(root, {"LISTS", "A.LST"}),
             "X.ZIP         1,000  03-20-95  The X\r\n"
             "                                 | more of X\r\n"
             "GONE.TXT          5  01-01-90  Gone\r\n"
             "Y.TXT       \xAEOFFLINE\xAF 02-02-94  Back again\r\n");
  writeBytes(below(root, {"FILES", "A", "X.ZIP"}), std::string(1000, 'x'));
  setTime(below(root, {"FILES", "A", "X.ZIP"}), 1995, 3, 20, 8, 0);
  writeBytes(below(root, {"FILES", "A", "Y.TXT"}), "yy");
  setTime(below(root, {"FILES", "A", "Y.TXT"}), 1994, 2, 2, 13, 30);
  writeBytes(below(root, {"FILES", "A", "NEW.ZIP"}), "n");
  setTime(below(root, {"FILES", "A", "NEW.ZIP"}), 1995, 3, 30, 0, 1);
  writeBytes(below(root, {"FILES", "RESTRICT", "S.ZIP"}), "s");
  setTime(below(root, {"FILES", "RESTRICT", "S.ZIP"}), 1995, 3, 31, 10, 0);
}

bool mentions(std::string_view text, std::string_view lowerWord) {
  std::string lower(text);
  for (char& c : lower) c = asciiLower(c);
  return lower.find(lowerWord) != std::string::npos;
}

// No listing and no temporary rewrite file (".NAME.ordeline") may outlive
// the areas. A line may name a list file of that form itself, though.
void checkLeftovers(const HostPath& root, std::string_view input) {
  require(!hostPathExists(joinedPath(root, "_1.2")), "the directory listing was left behind");
  if (mentions(input, "ordeline")) return;
  for (const std::string& name : treeOf(root)) {
    std::string base(lastName(name));
    require(!(base.size() > 10 && base[0] == '.' && base.compare(base.size() - 9, 9, ".ordeline") == 0),
            "a temporary list file was left behind", name);
  }
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    checkCut(text.substr(at, end - at));
    at = end + 1;
  }

  static const HostPath root = joinedPath(scratchDir(), "board");
  makeDirs(root);
  lay(root);
  writeBytes(below(root, {"AREAS", "FUZZ.ARE"}), text);

  std::ostringstream out;
  RunContext context{SiteSettings{"Fuzz Board", ""}, CountrySettings{}, RunOptions{}, "C:\\FORUMS.DAT",
                     DosPaths({{'C', root}}, root), fixedClock(fuzzMoment()), Console{&out, false},
                     ForumTable{}, StatusReport{}, NewFilesList{}};
  context.options.deleteMissing = data[0] & 1;
  context.options.addFromDirectory = data[0] & 2;
  context.options.skipMissing = data[0] & 4;
  context.options.quiet = data[0] & 8;
  context.country.dateOrder = static_cast<DateOrder>((data[0] >> 4) % 3);
  context.report = makeStatusReport(context.paths, "");
  beginRun(context.report, context.clock(), context.forumFileName);
  context.newFiles = makeNewFilesList(context.paths, "", context.clock, context.country);
  writeHeader(context.newFiles, context.site.boardName);

  try {
    AreaContext area = areaContextOf(context);
    processAreaList(area, data[0] == 0xFF ? "C:\\AREAS\\MISSING\\FUZZ.ARE" : "C:\\AREAS\\FUZZ.ARE");
  } catch (const Failure&) {
    // The run's own end with status 255: an area list that cannot be read to its end.
  }
  require(!context.newFiles.file.isOpen(), "the new-files list was left open");
  require(!context.report.file.isOpen(), "the status report was left open");
  checkLeftovers(root, text);
  std::vector<std::string> scratch = treeOf(scratchDir());
  require(scratch.front() == "board" && scratch.size() == treeOf(root).size() + 1, "a file was made outside the board");
  return 0;
}
