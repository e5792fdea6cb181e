#pragma once

// Small builders shared by the whole-run tests of the list maintenance.

#include <string>
#include <vector>

#include "listfile/list_writer.h"
#include "text/text.h"
#include "report/status_report.h"
#include "support/board.h"
#include "support/forum_file.h"

namespace ordeline::testing {

inline const std::string pad33(33, ' ');

// An entry line in the board's layout: name in 1-12, size in 14-21, date in
// 23-31, description from 34 on (under its continuation lines).
inline std::string entry(const std::string& name, const std::string& size, const std::string& date,
                         const std::string& description) {
  return fitField(name, 12) + " " + std::string(8 - size.size(), ' ') + size + "  " + date + "  " + description;
}

// The same entry carrying the offline marker in columns 13 to 22.
inline std::string offlineEntry(const std::string& name, const std::string& date, const std::string& description) {
  return fitField(name, 12) + " \xAEOFFLINE\xAF " + date + "  " + description;
}

inline std::string note(const std::string& text) { return "        \xC4 " + text; }

// One forum whose uploads list is LISTS\GEN.LST over UPLOADS\GEN, with a
// file in the directory for each name.
inline void generalForum(Board& board, const std::vector<std::string>& files) {
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
  board.folder("UPLOADS/GEN");
  board.folder("LISTS");
  for (const std::string& name : files) board.file("UPLOADS/GEN/" + name, "x");
}

// An area's section of the status report: the empty line, its area line
// and its notes.
inline std::string areaSection(const std::string& listPath, const std::string& directory,
                               const std::vector<std::string>& notes) {
  std::vector<std::string> lines = {"", areaLine(listPath, directory)};
  for (const std::string& text : notes) lines.push_back(note(text));
  return fileLines(lines);
}

inline std::string generalSection(const std::vector<std::string>& notes) {
  return areaSection("LISTS\\GEN.LST", "UPLOADS\\GEN\\", notes);
}

// A rewritten list's lines after its 12-line header.
inline std::vector<std::string> listBody(const std::string& list) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(list.substr(start, end - start));
  }
  return std::vector<std::string>(lines.begin() + 12, lines.end());
}

// The list with its date line (the fifth) taken out: what must not change
// between two runs over an unchanged board.
inline std::string withoutDateLine(const std::string& list) {
  std::size_t start = 0;
  for (int line = 0; line < 4; ++line) start = list.find("\r\n", start) + 2;
  return list.substr(0, start) + list.substr(list.find("\r\n", start));
}

// The general forum's report after one run: its header and section.
inline std::string generalReport(const Board& board, const std::vector<std::string>& notes) {
  return reportHeader(board.setup, "FORUMS.DAT") + generalSection(notes);
}

}  // namespace ordeline::testing
