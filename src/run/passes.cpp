#include "run/passes.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forum/area_list.h"
#include "listfile/file_area.h"
#include "listfile/list_maintainer.h"
#include "text/failure.h"
#include "text/text.h"
#include "dos/file_rules.h"
#include "dos/host_user.h"
#include "dos/text_file.h"

namespace ordeline {

namespace {

// The next area of the file, for the maintenance.
std::optional<FileArea> nextArea(TextFile& file) {
  std::optional<AreaLine> line = nextAreaLine(file);
  if (!line) return std::nullopt;
  return FileArea{std::move(line->listPath), std::move(line->directory), std::move(line->title), false};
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

AreaContext areaContextOf(RunContext& context) {
  AreaSettings settings{context.site.boardName,         context.site.entryLimit,
                        context.site.addDescriptions,   context.site.continuationMarker,
                        context.options.deleteMissing,  context.options.addFromDirectory,
                        context.options.quiet,          context.options.skipMissing,
                        context.country.dateOrder,      context.keepDiffs};
  return AreaContext{std::move(settings), context.paths,   context.clock,    context.console,  context.report,
                     context.outcome,     context.newFiles, context.gathering, context.listDiffs};
}

void maintainUploadLists(const ForumTable& forums, AreaContext& context) {
  std::vector<FileArea> areas;
  for (const ForumRecord& forum : forums.slots) {
    if (forum.uploadDir[0] == '\0' || trimLeft(forum.uploadDir).empty()) continue;
    FileArea& area = areas.emplace_back();
    area.listPath = forum.uploadListPath;
    area.directory = trimRight(forum.uploadDir);
    if (area.directory.empty() || area.directory.back() != '\\') area.directory += '\\';
    area.title = forum.name;
    area.uploads = true;
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    maintainList(context, areas[i], i + 1 < areas.size() ? std::string_view(areas[i + 1].directory) : std::string_view());
  }
}

void maintainAreaLists(const ForumTable& forums, AreaContext& context) {
  for (const ForumRecord& forum : forums.slots) {
    std::string path = trimLeft(forum.areaListPath);
    if (path.empty() || path[0] == '\0') continue;
    processAreaList(context, path);
  }
}

void processAreaList(AreaContext& context, std::string_view path) {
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
