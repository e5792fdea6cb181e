#include "forum/area_list.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "listfile/list_maintainer.h"
#include "listfile/new_files.h"
#include "host/board_root.h"
#include "text/failure.h"
#include "dos/host_user.h"
#include "text/text.h"
#include "dos/file_rules.h"
#include "dos/text_file.h"
#include "report/run_outcome.h"
#include "report/status_report.h"

namespace ordeline {

bool areaFromLine(std::string_view line, FileArea& area) {
  std::size_t first = line.find(',');
  if (first == std::string_view::npos) return false;
  std::size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  std::string directory(line.substr(second + 1));
  if (directory.empty() || directory == "\\") return false;
  std::string stripped = trimRight(directory);
  if (stripped.empty() || stripped.back() != '\\') directory = stripped + '\\';
  area.listPath = std::string(line.substr(0, first));
  area.title = std::string(line.substr(first + 1, second - first - 1));
  area.directory = directory;
  area.uploads = false;
  return true;
}

namespace {

// The next line of the file that names an area, if any.
std::optional<FileArea> nextArea(TextFile& file) {
  while (!atEnd(file)) {
    FileArea area;
    if (areaFromLine(readLine(file), area)) return area;
  }
  return std::nullopt;
}

// Opens an area list for reading; one that is not there is created first
// (empty, it is removed again). Returns why it cannot be read.
std::optional<Failure> openAreaList(DosPaths& paths, std::string_view path, TextFile& file) {
  try {
    file = openForReading(paths, path);
    return std::nullopt;
  } catch (const Failure& failure) {
    if (failure.kind != Failure::Kind::notFound) return failure;
  }
  try {
    TextFile made = openForAppending(paths, path);
    closeFile(made);
    file = openForReading(paths, path);
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace

void processAreaList(RunContext& context, std::string_view path) {
  TextFile file;
  if (std::optional<Failure> trouble = openAreaList(context.paths, path, file)) {
    writeOrLose(context.report, context.outcome, [&] { reportMissingAreaList(context.report, path); });
    std::string held = trim(path);
    reportProblem(context.outcome, held, "cannot be read (" + reasonInWords(*trouble, context.paths, held) + ")");
    return;
  }
  if (atEnd(file)) {
    closeFile(file);
    try {
      deleteFile(context.paths, path);
    } catch (const Failure&) {
      // An empty one that may not be removed (or that a link takes out of
      // the board, not the board's to remove) names no area: it stays.
    }
  } else {
    // One area read ahead, so that its directory can be gathered while
    // the area before it is written. A line that cannot be read still lets
    // the area before it be maintained first.
    std::optional<FileArea> next = nextArea(file);
    while (next) {
      FileArea area = std::move(*next);
      next.reset();
      std::exception_ptr unread;
      try {
        next = nextArea(file);
      } catch (const Failure&) {
        unread = std::current_exception();
      }
      maintainList(context, area, next ? std::string_view(next->directory) : std::string_view());
      if (unread) std::rethrow_exception(unread);
    }
    closeFile(file);
  }
  closeNewFiles(context.newFiles);
}

}  // namespace ordeline
