#pragma once

// The run's two passes over the board's areas, in the order the board
// gives them: every forum's uploads list, then every forum's area list file.

#include <string_view>

#include "forum/forum_table.h"
#include "listfile/area_context.h"
#include "run/run_context.h"

namespace ordeline {

// The view of the run that each area's maintenance takes.
AreaContext areaContextOf(RunContext& context);

// Pass 1: the uploads list of every forum that names an upload directory.
void maintainUploadLists(const ForumTable& forums, AreaContext& context);

// Pass 2: every forum's area list file, in turn.
void maintainAreaLists(const ForumTable& forums, AreaContext& context);

// Hands every usable line of a forum's area list file to the list
// maintenance, in file order; then closes every file still open. One that
// is not there is created and, being empty, removed again; one that cannot
// be read gets " CAN'T FIND" in the report and its line on standard error.
void processAreaList(AreaContext& context, std::string_view path);

}  // namespace ordeline
