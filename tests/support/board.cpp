/*
 * Sets up a board's files in a temporary directory, runs the program on them and builds the header
 * text that tests expect. Board's methods resolve names against that directory, and run hands
 * setup to the program together with FORUMS.DAT and the switches. The header builders read the
 * clock from setup.now, so they must be called while it still holds the time of the run they
 * describe. The remaining helpers make files of a given size and date and a very deep folder path.
 */
#include "support/board.h"

#include "host/scratch_files.h"
#include "listfile/list_writer.h"
#include "support/forum_file.h"
#include "support/host_files.h"

#include <fstream>

namespace ordeline::testing {

// Set in the body because setup is declared before dir, so dir does not exist yet while setup is
// being initialised.
Board::Board() { setup.currentDir = dir.path(); }

std::filesystem::path Board::path(std::string_view relative) const { return dir / relative; }

void Board::file(std::string_view relative, std::string_view bytes) {
  std::filesystem::create_directories(path(relative).parent_path());
  writeBytes(path(relative), bytes);
}

void Board::folder(std::string_view relative) { std::filesystem::create_directories(path(relative)); }

// The records are joined with nothing between them, so one of a wrong length shifts all that
// follow it.
void Board::forums(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  file("FORUMS.DAT", bytes);
}

std::string Board::read(std::string_view relative) const { return readBytes(path(relative)); }

bool Board::exists(std::string_view relative) const { return std::filesystem::exists(path(relative)); }

RunResult Board::run(const std::vector<std::string>& switches) {
  std::vector<std::string> arguments = {"FORUMS.DAT"};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  return runProgram(setup, arguments);
}

std::string listHeader(const RunSetup& setup, std::string_view boardName, std::string_view title, bool uploads,
                       int entryCount, int offlineCount, int byteTotal) {
  return fileLines(buildHeaderBlock(boardName, title, uploads, entryCount, offlineCount, byteTotal, setup.now));
}

// The title line and the closing rule are both 65 columns wide: 16 + 32 + 17, and a space with 64
// line characters. '\xB2' and '\xC4' are single bytes of the DOS character set, not UTF-8.
std::string reportHeader(const RunSetup& setup, std::string_view forumFileName) {
  std::string bar16(16, '\xB2');
  std::string bar17(17, '\xB2');
  return fileLines({"", bar16 + "  ORDELINE v.0.8 Status Report  " + bar17, "",
                    "       ORDELINE was last run at " + timeText(setup.now) + " on " + dateText(setup.now),
                    "       Specified forum data file name was " + std::string(forumFileName), "",
                    " FILE NAME                        ASSOCIATED SUBDIRECTORY", " " + std::string(64, '\xC4')});
}

}  // namespace ordeline::testing

#ifndef _WIN32
#include <unistd.h>
#endif

#include <stdexcept>
#include <utility>

namespace ordeline::testing {

void datedFile(const Board& board, std::string_view relative, std::uint64_t size, int year, int month, int day,
               int hour, int minute) {
  std::filesystem::path file = board.path(relative);
  std::filesystem::create_directories(file.parent_path());
  { std::ofstream create(file, std::ios::binary | std::ios::app); }
#ifdef _WIN32
  std::filesystem::resize_file(file, size);
#else
  // Growing the file by its length alone writes no data, so large sizes cost little; the new bytes
  // read as zeros.
  if (::truncate(file.c_str(), static_cast<off_t>(size)) != 0) throw std::runtime_error("truncate failed");
#endif
  // The date comes last, since creating or resizing the file would set it to the present.
  setModified(file, year, month, day, hour, minute);
}

DeepFolder deepFolder(std::string host, std::string dos) {
  DeepFolder folder{std::move(host), std::move(dos)};
  for (int depth = 0; depth < 15; ++depth) {
    // The digit wraps after 9, so that each name keeps 8 letters: depth 10 is DEEPDIR0 again. With
    // its separator a level adds 9 bytes, and 15 levels add 135.
    std::string name = "DEEPDIR" + std::to_string(depth % 10);
    folder.host += "/" + name;
    folder.dos += name + "\\";
  }
  return folder;
}

void setModified(const std::filesystem::path& file, int year, int month, int day, int hour, int minute) {
  if (!setLocalModifiedTime(hostPathOf(file), year, month, day, hour, minute)) throw std::runtime_error("utimensat failed");
}

}  // namespace ordeline::testing
