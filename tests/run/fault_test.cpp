// Whole runs under the faults a sysop meets: a full disk, read-only and
// missing files, things that are no files where files should be, a drive
// that is not mapped, and a folder that vanishes during the run.

#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "listfile/new_files.h"
#include "dos/console.h"
#include "run/run.h"
#include "support/failing_disk.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

#ifdef _WIN32
// The limit's type, as POSIX names it.
using rlim_t = std::uint64_t;

// Windows limits no file's size: the whole program in-process on a disk
// that does, answering as the POSIX limit does (a file too large), so that
// the expectations are the same.
RunResult runWithFileLimit(const RunSetup& setup, const std::vector<std::string>& arguments, rlim_t limit) {
  RunSetup limited = setup;
  limited.disk = limitedDisk(setup.disk ? *setup.disk : hostDisk(), static_cast<std::int64_t>(limit),
                             HostError{HostErrorKind::tooLarge});
  return runProgram(limited, arguments);
}
#else
void writeAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// No file may grow past `limit` bytes: a write beyond it fails as it does
// on a full disk (the signal that would otherwise end the process is
// ignored, as a program sees it when the disk itself is full).
void limitFileSize(rlim_t limit) {
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit bound{limit, limit};
  ::setrlimit(RLIMIT_FSIZE, &bound);
}

std::string waitOutcome(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "";
}

// The whole program in-process, in a child process whose files are limited
// to `limit` bytes. The pipe that brings the result back is no file.
RunResult runWithFileLimit(const RunSetup& setup, const std::vector<std::string>& arguments, rlim_t limit) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    limitFileSize(limit);
    try {
      RunResult result = runProgram(setup, arguments);
      writeAll(channel[1], std::to_string(result.status) + "\n" + std::to_string(result.out.size()) + "\n" +
                               result.out + result.err);
    } catch (...) {
      writeAll(channel[1], "-2\n0\nthe run threw");
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string bytes = readAll(channel[0]);
  ::close(channel[0]);
  RunResult result;
  std::string killed = waitOutcome(child);
  if (!killed.empty()) {
    result.err = killed;
    return result;
  }
  std::istringstream in(bytes);
  std::size_t outSize = 0;
  in >> result.status >> outSize;
  in.get();
  result.out.resize(outSize);
  in.read(result.out.data(), static_cast<std::streamsize>(outSize));
  result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}
#endif

// Every entry under a folder with its kind, permission bits and bytes, so
// that "left alone" can be checked for whatever stands there.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> items;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(root, error))) return items;
#ifdef _WIN32
  // No lstat on Windows: the kind and the permissions std::filesystem sees
  // (the read-only attribute among them).
  auto describe = [&](const fs::path& path) {
    std::error_code gone;
    fs::file_status status = fs::symlink_status(path, gone);
    if (gone) return std::string("gone");
    std::string mode = std::to_string(static_cast<unsigned>(status.permissions()));
    if (status.type() == fs::file_type::regular) return "file " + mode + " " + readBytes(path);
    if (status.type() == fs::file_type::directory) return "folder " + mode;
    return "other " + mode;
  };
#else
  auto describe = [&](const fs::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return std::string("gone");
    std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISREG(info.st_mode)) return "file " + mode + " " + readBytes(path);
    if (S_ISDIR(info.st_mode)) return "folder " + mode;
    if (S_ISFIFO(info.st_mode)) return "fifo " + mode;
    if (S_ISLNK(info.st_mode)) return "link to " + testing::hostPathOf(fs::read_symlink(path));
    return "other " + mode;
  };
#endif
  items["."] = describe(root);
  if (!fs::is_directory(fs::symlink_status(root))) return items;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    items[testing::hostPathOf(item.path().lexically_relative(root))] = describe(item.path());
  }
  return items;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(testing::hostPathOf(item.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string section(const std::string& listPath, const std::string& directory, const std::vector<std::string>& notes) {
  std::vector<std::string> lines = {"", areaLine(listPath, directory)};
  for (const std::string& text : notes) lines.push_back(note(text));
  return fileLines(lines);
}

bool isOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// A list big enough that its rewrite needs more room than the report files:
// twenty entries of five lines each, in reverse order, three of them new.
std::string bigList(std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (int i = 20; i >= 1; --i) {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    std::string name = "F" + std::to_string(100 + i) + ".ZIP";
#pragma GCC diagnostic pop
    names.push_back(name);
    lines.push_back(entry(name, std::to_string(1000 + i), i <= 3 ? "03-30-95" : "01-01-94", "File number " + name));
    for (int k = 1; k <= 4; ++k) lines.push_back("  | " + std::string(60, static_cast<char>('a' + k)));
  }
  return fileLines(lines);
}

TEST(Faults, FullDiskDuringARewriteKeepsTheOldListWholeAndTheRunGoesOn) {
  constexpr rlim_t limit = 4096;
  std::string old;
  auto build = [&](Board& board) {
    board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST"),
                  forumRecord("Small", "", "UPLOADS\\SMALL", "LISTS\\SMALL.LST")});
    std::vector<std::string> names;
    old = bigList(names);
    for (const std::string& name : names) board.file("UPLOADS/GEN/" + name, "x");
    board.file("UPLOADS/SMALL/S.ZIP", "x");
    board.file("LISTS/GEN.LST", old);
    board.file("LISTS/SMALL.LST", fileLines({entry("S.ZIP", "1", "03-30-95", "small and new")}));
  };
  Board reference, board;
  build(reference);
  build(board);

  RunResult unlimited = reference.run();
  ASSERT_EQ(unlimited.status, 0) << unlimited.err;
  // The console names the report files' host paths, in each board's folder.
  std::string referenceDir = testing::hostPathOf(reference.dir.path());
  for (std::size_t at; (at = unlimited.out.find(referenceDir)) != std::string::npos;) {
    unlimited.out.replace(at, referenceDir.size(), testing::hostPathOf(board.dir.path()));
  }
  // The limit stops the big list's rewrite and nothing else.
  ASSERT_GT(reference.read("LISTS/GEN.LST").size(), limit);
  for (const char* file : {"ORDELINE.TXT", "NEWFILES.DAT", "LISTS/SMALL.LST"}) {
    ASSERT_LT(reference.read(file).size(), limit) << file;
  }

  RunResult result = runWithFileLimit(board.setup, {"FORUMS.DAT"}, limit);
  // The limit stands for the full disk: the host tells it as a file too large.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: LISTS\\GEN.LST: cannot be written (file too large): the old list is kept\n");
  // The same console, but for the list that the last line counts as not maintained.
  std::string counts = "2 lists: 0 marked, 0 restored, 0 deleted, 0 added\n";
  ASSERT_TRUE(unlimited.out.ends_with(counts)) << unlimited.out;
  unlimited.out.replace(unlimited.out.size() - 1, 1, "; 1 not maintained (see above)\n");
  EXPECT_EQ(result.out, unlimited.out);
  EXPECT_EQ(board.read("LISTS/GEN.LST"), old);
  EXPECT_EQ(board.read("LISTS/SMALL.LST"), reference.read("LISTS/SMALL.LST"));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                section("LISTS\\GEN.LST", "UPLOADS\\GEN\\", {"Can't write LISTS\\GEN.LST"}) +
                section("LISTS\\SMALL.LST", "UPLOADS\\SMALL\\", {"File was sorted"}));
  // The new entries still reach the new-files list.
  std::string newFiles = board.read("NEWFILES.DAT");
  EXPECT_EQ(newFiles, reference.read("NEWFILES.DAT"));
  EXPECT_NE(newFiles.find(areaTitleLine("General")), std::string::npos);
  EXPECT_NE(newFiles.find(entry("F101.ZIP", "1001", "03-30-95", "File number F101.ZIP")), std::string::npos);
  // No half-written file is left beside the list.
  EXPECT_EQ(namesIn(board.path("LISTS")), (std::vector<std::string>{"GEN.LST", "SMALL.LST"}));
  EXPECT_FALSE(board.exists("_1.2"));
}

// The disk fills while the status report grows: the report lines past
// that point are lost, and every list is maintained all the same.
TEST(Faults, FullDiskWhileTheReportGrowsLosesReportLinesOnly) {
  constexpr rlim_t limit = 1500;
  auto build = [](Board& board) {
    board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST"),
                  forumRecord("Other", "", "UPLOADS\\OTHER", "LISTS\\OTHER.LST")});
    board.file("UPLOADS/GEN/STAY.ZIP", "x");  // no outage: the directory holds a file
    board.file("UPLOADS/OTHER/KEEP.ZIP", "x");
    // Forty entries whose files are gone: with /D forty notes, and a list
    // that shrinks to its header.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(entry("GONE" + std::to_string(1000 + i) + ".ZIP", "1", "05-31-94", "gone"));
    board.file("LISTS/GEN.LST", fileLines(lines));
    board.file("LISTS/OTHER.LST", fileLines({entry("ZAP.ZIP", "1", "05-31-94", "z"), entry("KEEP.ZIP", "1", "05-31-94", "k")}));
  };
  Board reference, board;
  build(reference);
  build(board);
  ASSERT_EQ(reference.run({"/D", "/Q"}).status, 0);
  std::string fullReport = reference.read("ORDELINE.TXT");
  ASSERT_GT(fullReport.size(), limit);
  for (const char* file : {"NEWFILES.DAT", "LISTS/GEN.LST", "LISTS/OTHER.LST"}) {
    ASSERT_LT(reference.read(file).size(), limit) << file;
  }

  RunResult result = runWithFileLimit(board.setup, {"FORUMS.DAT", "/D", "/Q"}, limit);
  // Said once, however many lines were lost.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: ORDELINE.TXT: file too large: report lines lost\n");
  EXPECT_EQ(board.read("ORDELINE.TXT"), fullReport.substr(0, limit));
  for (const char* file : {"NEWFILES.DAT", "LISTS/GEN.LST", "LISTS/OTHER.LST"}) {
    EXPECT_EQ(board.read(file), reference.read(file)) << file;
  }
  EXPECT_EQ(board.read("LISTS/OTHER.LST"),
            listHeader(board.setup, "", "Other", true, 1, 0, 1) + fileLines({entry("KEEP.ZIP", "1", "05-31-94", "k")}));
}

// Below the status report's header size, then between it and the new-files
// list's: the run ends at the file that cannot be written.
TEST(Faults, FullDiskWhileTheReportFilesAreCreatedEndsTheRunBeforeAnyList) {
  struct Case {
    rlim_t limit;
    const char* failing;
    bool builtProgram;
  } cases[] = {
      {0, "ORDELINE.TXT", false},
      {200, "ORDELINE.TXT", false},
      {500, "NEWFILES.DAT", false},
      // The built program's files are limited by the host alone: not on Windows.
#ifndef _WIN32
      {200, "ORDELINE.TXT", true},
      {500, "NEWFILES.DAT", true},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + (c.builtProgram ? " built program" : " in-process"));
    Board board;
    generalForum(board, {"A.ZIP"});
    board.file("LISTS/GEN.LST", fileLines({entry("B.ZIP", "1", "05-31-94", "b"), entry("A.ZIP", "1", "05-31-94", "a")}));
    std::map<std::string, std::string> lists = snapshot(board.path("LISTS"));
    std::size_t headerSize = reportHeader(board.setup, "FORUMS.DAT").size();
    ASSERT_EQ(std::string(c.failing) == "ORDELINE.TXT", c.limit < headerSize);

    RunResult result = c.builtProgram ? execProgramWithFileLimit(board.dir.path(), {"FORUMS.DAT", "/Q"}, c.limit)
                                      : runWithFileLimit(board.setup, {"FORUMS.DAT", "/Q"}, c.limit);
    EXPECT_EQ(result.status, 255) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find(c.failing), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(board.path("LISTS")), lists);
    EXPECT_FALSE(board.exists("_1.2"));
    if (!c.builtProgram && std::string(c.failing) == "NEWFILES.DAT") {
      EXPECT_EQ(board.read("ORDELINE.TXT"), reportHeader(board.setup, "FORUMS.DAT"));
    }
  }
}

// What stands where a list file should be, or a path that cannot name one:
// the cannot-find note, the thing itself left as it was, and the next forum
// maintained as usual.
TEST(Faults, ListFilesThatCannotBeOpenedAreNotedAndLeftAlone) {
  const std::string notFound = "not found: left as it is";
  struct Case {
    const char* what;
    const char* listPath;
    std::function<void(Board&)> prepare;
    std::string note;     // empty: "Can't find" and the path
    std::string problem;  // on standard error, after the path
  } cases[] = {
      {"read-only file", "LISTS\\GEN.LST",
       [](Board& board) {
         board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "1", "05-31-94", "a")}));
         testing::makeReadOnly(board.path("LISTS/GEN.LST"));
       },
       "LISTS\\GEN.LST is read-only: left as it is", "read-only: left as it is"},
      {"folder", "LISTS\\GEN.LST", [](Board& board) { board.file("LISTS/GEN.LST/INSIDE.TXT", "kept"); }, "",
       "not found (is a directory): left as it is"},
      // No named pipes or links on Windows.
#ifndef _WIN32
      {"named pipe", "LISTS\\GEN.LST",
       [](Board& board) {
         board.folder("LISTS");
         ::mkfifo(board.path("LISTS/GEN.LST").c_str(), 0666);
       },
       "", "not found (is not a regular file): left as it is"},
#endif
      {"file where a folder should be", "LISTS\\GEN.LST\\X.LST",
       [](Board& board) { board.file("LISTS/GEN.LST", "a file, no folder"); }, "", notFound},
      {"unmapped drive", "Q:\\LISTS\\GEN.LST", [](Board& board) { board.folder("LISTS"); }, "", notFound},
      {"invalid name", "LISTS\\GEN+.LST", [](Board& board) { board.folder("LISTS"); }, "", notFound},
#ifndef _WIN32
      {"link into a missing folder", "LISTS\\GEN.LST",
       [](Board& board) {
         board.folder("LISTS");
         fs::create_symlink("../GONE/GEN.LST", board.path("LISTS/GEN.LST"));
       },
       "", notFound},
      {"link that points at itself", "LISTS\\GEN.LST",
       [](Board& board) {
         board.folder("LISTS");
         fs::create_symlink("GEN.LST", board.path("LISTS/GEN.LST"));
       },
       "", notFound},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("General", "", "UPLOADS\\GEN", c.listPath),
                  forumRecord("Other", "", "UPLOADS\\OTHER", "OTHER\\OTHER.LST")});
    board.file("UPLOADS/GEN/A.ZIP", "x");
    board.file("UPLOADS/OTHER/O.ZIP", "x");
    board.file("OTHER/OTHER.LST", fileLines({entry("O.ZIP", "1", "05-31-94", "o")}));
    c.prepare(board);
    std::map<std::string, std::string> lists = snapshot(board.path("LISTS"));

    RunResult result = board.run({"/Q"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ordeline: " + std::string(c.listPath) + ": " + c.problem + "\n");
    std::string shownNote = c.note.empty() ? "Can't find " + std::string(c.listPath) : c.note;
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              reportHeader(board.setup, "FORUMS.DAT") + section(c.listPath, "UPLOADS\\GEN\\", {shownNote}) +
                  section("OTHER\\OTHER.LST", "UPLOADS\\OTHER\\", {"File was sorted"}));
    EXPECT_EQ(snapshot(board.path("LISTS")), lists);
    EXPECT_EQ(board.read("OTHER/OTHER.LST"),
              listHeader(board.setup, "", "Other", true, 1, 0, 1) + fileLines({entry("O.ZIP", "1", "05-31-94", "o")}));
    EXPECT_FALSE(board.exists("Q"));
  }
}

TEST(Faults, AreaListsThatCannotBeOpenedAreNamedAndPassedOver) {
  std::string areaLines = fileLines({"LISTS\\INNER.LST,Inner,FILES\\INNER"});
  struct Case {
    const char* what;
    const char* areaListPath;
    std::function<void(Board&)> prepare;
    std::string problem;  // on standard error, after the path; empty: none, it is read
  } cases[] = {
      // Read, never written: one that may not be written is read all the same.
      {"read-only file", "AREAS\\BAD.ARE",
       [&](Board& board) {
         board.file("AREAS/BAD.ARE", areaLines);
         testing::makeReadOnly(board.path("AREAS/BAD.ARE"));
       },
       ""},
      {"folder", "AREAS\\BAD.ARE", [](Board& board) { board.folder("AREAS/BAD.ARE"); },
       "cannot be read (is a directory)"},
#ifndef _WIN32
      {"named pipe", "AREAS\\BAD.ARE",
       [](Board& board) {
         board.folder("AREAS");
         ::mkfifo(board.path("AREAS/BAD.ARE").c_str(), 0666);
       },
       "cannot be read (is not a regular file)"},
#endif
      {"unmapped drive", "Q:\\AREAS\\BAD.ARE", [](Board& board) { board.folder("AREAS"); },
       "cannot be read (drive Q: is not mapped)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("Bad", c.areaListPath, "", ""), forumRecord("Good", "GOOD.ARE", "", "")});
    board.file("GOOD.ARE", fileLines({"LISTS\\GOOD.LST,Good area,FILES\\GOOD"}));
    board.file("FILES/GOOD/G.ZIP", "x");
    board.file("FILES/INNER/I.ZIP", "x");
    board.file("LISTS/GOOD.LST", fileLines({entry("G.ZIP", "1", "05-31-94", "g")}));
    c.prepare(board);
    std::map<std::string, std::string> areas = snapshot(board.path("AREAS"));

    RunResult result = board.run({"/Q"});
    bool read = c.problem.empty();
    EXPECT_EQ(result.status, read ? 0 : 1);
    EXPECT_EQ(result.err, read ? "" : "ordeline: " + std::string(c.areaListPath) + ": " + c.problem + "\n");
    std::string badSection = read ? section("LISTS\\INNER.LST", "FILES\\INNER\\", {"I.ZIP is not in listing", "File was sorted"})
                                  : fileLines({"", " CAN'T FIND " + std::string(c.areaListPath)});
    EXPECT_EQ(board.read("ORDELINE.TXT"), reportHeader(board.setup, "FORUMS.DAT") + badSection +
                                              section("LISTS\\GOOD.LST", "FILES\\GOOD\\", {"File was sorted"}));
    EXPECT_EQ(snapshot(board.path("AREAS")), areas);
    EXPECT_EQ(board.exists("LISTS/INNER.LST"), read);
  }
}

// The report files cannot be made: the run ends with a one-line message
// before pass 1, so no list is touched.
TEST(Faults, ReportFilesThatCannotBeMadeEndTheRunBeforeAnyList) {
  struct Case {
    const char* what;
    const char* settings;
    std::function<void(Board&)> prepare;
    const char* failing;
  } cases[] = {
      {"missing report folder", "ReportDir = NOWHERE\n", [](Board&) {}, "NOWHERE\\ORDELINE.TXT"},
      {"report folder on an unmapped drive", "ReportDir = Q:\\REPORTS\n", [](Board&) {}, "Q:\\REPORTS\\ORDELINE.TXT"},
      {"report folder that is a file", "ReportDir = FORUMS.DAT\n", [](Board&) {}, "FORUMS.DAT\\ORDELINE.TXT"},
      {"read-only status report", "",
       [](Board& board) {
         board.file("ORDELINE.TXT", "last run's report");
         testing::makeReadOnly(board.path("ORDELINE.TXT"));
       },
       "ORDELINE.TXT"},
      {"status report that is a folder", "", [](Board& board) { board.folder("ORDELINE.TXT"); }, "ORDELINE.TXT"},
      {"read-only new-files list", "",
       [](Board& board) {
         board.file("NEWFILES.DAT", "last run's list");
         testing::makeReadOnly(board.path("NEWFILES.DAT"));
       },
       "NEWFILES.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    generalForum(board, {"A.ZIP"});
    board.file("LISTS/GEN.LST", fileLines({entry("B.ZIP", "1", "05-31-94", "b"), entry("A.ZIP", "1", "05-31-94", "a")}));
    board.file("ORDELINE.CFG", c.settings);
    c.prepare(board);
    std::map<std::string, std::string> lists = snapshot(board.path("LISTS"));

    RunResult result = board.run({"/Q"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find(c.failing), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(board.path("LISTS")), lists);
    EXPECT_FALSE(board.exists("_1.2"));
  }
}

TEST(Faults, ListFolderThatVanishesBeforeTheRewrite) {
  auto build = [](Board& board) {
    board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST"),
                  forumRecord("Second", "AREAS\\MORE.ARE", "UPLOADS\\TWO", "OTHER\\TWO.LST")});
    board.file("UPLOADS/GEN/A.ZIP", "x");
    board.file("UPLOADS/GEN/B.ZIP", "x");
    board.file("UPLOADS/TWO/T.ZIP", "x");
    board.file("LISTS/GEN.LST",
               fileLines({entry("B.ZIP", "2", "03-30-95", "new"), entry("A.ZIP", "1", "05-31-94", "old")}));
    board.file("OTHER/TWO.LST", fileLines({entry("T.ZIP", "3", "05-31-94", "t")}));
    board.file("AREAS/MORE.ARE", fileLines({"LISTS\\LATE.LST,Late,UPLOADS\\GEN", "OTHER\\MORE.LST,More,UPLOADS\\TWO"}));
  };
  Board reference, board;
  build(reference);
  build(board);
  ASSERT_EQ(reference.run().status, 0);

  // The folder goes as the first list's temporary file is made: after the
  // list was read, before it is rewritten.
  int removals = 0;
  fs::path lists = board.path("LISTS");
  board.setup.disk = actingDisk(hostDisk(), DiskCall::openIn, 1, [&] {
    fs::remove_all(lists);
    ++removals;
  }, ".GEN.LST.ordeline");
  RunResult result = runProgram(board.setup, {"FORUMS.DAT", "/Q"});
  EXPECT_EQ(result.status, 1);
#ifdef _WIN32
  // Windows keeps a folder that the run holds open until the run lets it
  // go, so the temporary file is made; the last look then finds the list gone.
  const std::string genNote = "LISTS\\GEN.LST changed during the run: left for the next run";
  const std::string genError = "ordeline: LISTS\\GEN.LST: changed during the run: left for the next run\n";
#else
  const std::string genNote = "Can't write LISTS\\GEN.LST";
  const std::string genError = "ordeline: LISTS\\GEN.LST: cannot be written (no such file): the old list is kept\n";
#endif
  EXPECT_EQ(result.err, genError + "ordeline: LISTS\\LATE.LST: not found: left as it is\n");
  ASSERT_EQ(removals, 1);
  EXPECT_FALSE(board.exists("LISTS"));
  // Both entries were verified before the folder went: none is off-line.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                section("LISTS\\GEN.LST", "UPLOADS\\GEN\\", {genNote}) +
                section("OTHER\\TWO.LST", "UPLOADS\\TWO\\", {"File was sorted"}) +
                section("LISTS\\LATE.LST", "UPLOADS\\GEN\\", {"Can't find LISTS\\LATE.LST"}) +
                section("OTHER\\MORE.LST", "UPLOADS\\TWO\\", {"T.ZIP is not in listing", "File was sorted"}));
  EXPECT_EQ(board.read("OTHER/TWO.LST"), reference.read("OTHER/TWO.LST"));
  EXPECT_EQ(board.read("OTHER/MORE.LST"), reference.read("OTHER/MORE.LST"));
  EXPECT_EQ(board.read("NEWFILES.DAT"), reference.read("NEWFILES.DAT"));
  EXPECT_NE(board.read("NEWFILES.DAT").find(entry("B.ZIP", "2", "03-30-95", "new")), std::string::npos);
  EXPECT_EQ(namesIn(board.path("OTHER")), (std::vector<std::string>{"MORE.LST", "TWO.LST"}));
  EXPECT_FALSE(board.exists("_1.2"));
}

// An upload folder that DOS cannot open: every entry's file is missing, so
// every entry is marked, and the folder adds nothing even with /A.
TEST(Faults, UploadFolderThatCannotBeOpenedCountsItsEntriesMissing) {
  struct Case {
    const char* what;
    const char* uploadDir;
    std::function<void(Board&)> prepare;
  } cases[] = {
      {"file where the folder should be", "UPLOADS\\GEN", [](Board& board) { board.file("UPLOADS/GEN", "a file"); }},
      {"unmapped drive", "Q:\\UPLOADS\\GEN", [](Board& board) { board.file("UPLOADS/GEN/A.ZIP", "x"); }},
      {"missing folder", "UPLOADS\\GEN", [](Board& board) { board.folder("UPLOADS"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("General", "", c.uploadDir, "LISTS\\GEN.LST")});
    board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "10", "05-31-94", "a"), "  | more about a",
                                           offlineEntry("B.ZIP", "05-31-94", "b")}));
    c.prepare(board);
    std::map<std::string, std::string> uploads = snapshot(board.path("UPLOADS"));

    RunResult result = board.run({"/A", "/Q"});
    std::string directory = std::string(c.uploadDir) + "\\";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ordeline: " + directory + ": not there: 2 entries marked\n");
    EXPECT_EQ(board.read("LISTS/GEN.LST"),
              listHeader(board.setup, "", "General", true, 2, 2, 0) +  // marked entries count no bytes
                  fileLines({offlineEntry("A.ZIP", "05-31-94", "a"), pad33 + "more about a",
                             offlineEntry("B.ZIP", "05-31-94", "b")}));
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              reportHeader(board.setup, "FORUMS.DAT") +
                  section("LISTS\\GEN.LST", directory,
                          {directory + " not found: nothing deleted", "A.ZIP marked as \xAEOFFLINE\xAF", "File was sorted"}));
    EXPECT_EQ(snapshot(board.path("UPLOADS")), uploads);
  }
}

TEST(Faults, ForumDataFileThatCannotBeOpenedIsNamedAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* argument;
    const char* shown;
    std::function<void(Board&)> prepare;
  } cases[] = {
      {"folder", "FORUMS.DAT", "FORUMS.DAT", [](Board& board) { board.folder("FORUMS.DAT"); }},
#ifndef _WIN32
      {"named pipe", "FORUMS.DAT", "FORUMS.DAT",
       [](Board& board) { ::mkfifo(board.path("FORUMS.DAT").c_str(), 0666); }},
#endif
      {"invalid name", "FOR+UMS.DAT", "FOR+UMS.DAT", [](Board& board) { board.file("FOR+UMS.DAT", ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    c.prepare(board);
    RunResult result = runProgram(board.setup, {c.argument});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, std::string(c.shown) + " does not exist\n");
    EXPECT_EQ(result.err, "ordeline: " + std::string(c.shown) + ": not found (host path " +
                              testing::hostPathOf(board.path(c.shown)) + "; no settings file in " + testing::hostPathOf(board.dir.path()) +
                              ")\n");
    EXPECT_FALSE(board.exists("ORDELINE.TXT"));
    EXPECT_FALSE(board.exists("NEWFILES.DAT"));
  }
}

// A forum data file on a drive that no Drive line maps is a fault of the
// settings, not a missing file: the message says where the line belongs.
TEST(Faults, ForumDataFileOnAnUnmappedDriveEndsTheRunBeforeAnythingIsTouched) {
#ifdef _WIN32
  GTEST_SKIP() << "with no Drive line every DOS drive is the Windows drive of that letter: C: is never unmapped there";
#else
  struct Case {
    const char* what;
    const char* settingsFile;  // relative to the board, or none
    const char* settings;
    std::optional<std::string> variable;
    std::vector<std::string> arguments;
    const char* where;  // the settings file, relative to the board; none: the board itself
  } cases[] = {
      {"no settings file", nullptr, "", std::nullopt, {"c:\\bbs\\forums.dat"}, nullptr},
      {"a settings file mapping another drive", "ORDELINE.CFG", "Drive D = c\r\n", std::nullopt,
       {"C:\\BBS\\FORUMS.DAT", "/Q"}, "ORDELINE.CFG"},
      {"a settings file named in small letters", "ordeline.cfg", "BoardName = Harbour\n", std::nullopt,
       {"C:\\BBS\\FORUMS.DAT", "/A"}, "ordeline.cfg"},
      {"the settings file ORDELINE_CFG names", "conf/site.cfg", "; nothing\n", std::string("conf/site.cfg"),
       {"C:\\BBS\\FORUMS.DAT"}, "conf/site.cfg"},
      {"a dry run", nullptr, "", std::nullopt, {"--dry-run", "C:\\BBS\\FORUMS.DAT"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    // The board as a sysop set it out under c/, the Drive C line forgotten.
    board.forums({forumRecord("General", "", "C:\\UPLOADS", "C:\\GEN.LST")});
    board.file("c/BBS/FORUMS.DAT", board.read("FORUMS.DAT"));
    board.file("c/GEN.LST", fileLines({entry("B.ZIP", "1", "05-31-94", "b"), entry("A.ZIP", "1", "05-31-94", "a")}));
    board.file("c/UPLOADS/A.ZIP", "x");
    if (c.settingsFile) board.file(c.settingsFile, c.settings);
    board.setup.settingsVariable = c.variable;
    std::map<std::string, std::string> before = snapshot(board.dir.path());

    RunResult result = runProgram(board.setup, c.arguments);
    std::string where = c.where ? "settings file " + testing::hostPathOf(board.path(c.where)) + " has no Drive C line"
                                : "no settings file in " + testing::hostPathOf(board.dir.path());
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "ordeline: C:\\BBS\\FORUMS.DAT: drive C: is not mapped (" + where + ")\n");
    EXPECT_EQ(snapshot(board.dir.path()), before);
  }
#endif
}

TEST(Faults, SettingsFileThatIsNoFile) {
  {
    SCOPED_TRACE("a folder named like the settings file is no settings file");
    Board board;
    board.folder("ORDELINE.CFG");
    board.file("FORUMS.DAT", "");
    RunResult result = board.run({"/Q"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(board.read("ORDELINE.TXT"), reportHeader(board.setup, "FORUMS.DAT"));
  }
#ifdef _WIN32
  // Windows has no named pipes.
  for (const char* kind : {"folder"}) {
#else
  for (const char* kind : {"folder", "named pipe"}) {
#endif
    SCOPED_TRACE(std::string("ORDELINE_CFG names a ") + kind);
    Board board;
    if (std::string(kind) == "folder") {
      board.folder("SETTINGS");
    } else {
#ifndef _WIN32
      ::mkfifo(board.path("SETTINGS").c_str(), 0666);
#endif
    }
    board.file("FORUMS.DAT", "");
    board.setup.settingsVariable = "SETTINGS";
    RunResult result = board.run({"/Q"});
    EXPECT_EQ(result.status, 255);
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("SETTINGS"), std::string::npos) << result.err;
    EXPECT_FALSE(board.exists("ORDELINE.TXT"));
  }
}

// What an earlier run or another program left behind: the hidden file of a
// rewrite that was cut short, and a listing file. Neither is read, and the
// run's outcome is that of a clean board.
TEST(Faults, LeftoversOfEarlierRunsAreNeverRead) {
  std::string staleListing = fileLines({"", " Volume in drive C has no label", " Directory of C:UPLOADS\\GEN", "",
                                        "ZZZ      ZIP           999 01-01-90  12:00a", "        1 file(s)"});
  struct Case {
    const char* what;
    std::function<void(Board&)> prepare;
    bool listingStays;
  } cases[] = {
      {"hidden file of a cut-short rewrite",
       [](Board& board) { board.file("LISTS/.GEN.LST.ordeline", "half a list\r\nZZZ.ZIP   1  01-01-90 x\r\n"); }, false},
      {"stale listing", [&](Board& board) { board.file("_1.2", staleListing); }, false},
      {"read-only stale listing",
       [&](Board& board) {
         board.file("_1.2", staleListing);
         testing::makeReadOnly(board.path("_1.2"));
       },
       false},
      {"folder named like the listing", [](Board& board) { board.folder("_1.2"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    generalForum(board, {"A.ZIP", "B.ZIP"});
    board.file("LISTS/GEN.LST", fileLines({entry("B.ZIP", "2", "05-31-94", "b"), entry("A.ZIP", "1", "05-31-94", "a")}));
    c.prepare(board);

    RunResult result = board.run({"/A", "/Q"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(board.read("LISTS/GEN.LST"),
              listHeader(board.setup, "", "General", true, 2, 0, 3) +
                  fileLines({entry("A.ZIP", "1", "05-31-94", "a"), entry("B.ZIP", "2", "05-31-94", "b")}));
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
    EXPECT_EQ(namesIn(board.path("LISTS")), std::vector<std::string>{"GEN.LST"});
    EXPECT_EQ(board.exists("_1.2"), c.listingStays);
  }
}

// The listing is made in memory, so a disk too full for it to have been
// written cannot cut it short: under a file-size limit that would have
// ended it inside the file's line, the file is added with its true size,
// as on a disk with room.
TEST(Faults, ListingIsWholeOnANearlyFullDisk) {
  constexpr int folders = 89;
  auto build = [](Board& board) {
    generalForum(board, {});
    for (int i = 0; i < folders; ++i) board.folder("UPLOADS/GEN/D" + std::to_string(100 + i));
    datedFile(board, "UPLOADS/GEN/ZZZ.ZIP", 123456, 1995, 3, 1);
  };
  Board board;
  build(board);
  // The bytes of the listing's heading and its folder lines, then the
  // file's line up to its name and the first digits of its size.
  std::string heading = fileLines({"", " Volume in drive C has no label", " Directory of C:UPLOADS\\GEN", ""});
  std::string fileLine = "ZZZ      ZIP       123,456 03-01-95  12:00p";
  rlim_t limit = heading.size() + folders * (fileLine.size() + 2) + 22;

  RunResult result = runWithFileLimit(board.setup, {"FORUMS.DAT", "/A", "/Q"}, limit);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(board.read("LISTS/GEN.LST"),
            listHeader(board.setup, "", "General", true, 1, 0, 123456) + fileLines({"ZZZ.ZIP        123456  03-01-95"}));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"ZZZ.ZIP is not in listing", "ZZZ.ZIP was added to listing", "File was sorted"}));
  EXPECT_FALSE(board.exists("_1.2"));

  Board reference;
  build(reference);
  ASSERT_EQ(reference.run({"/A", "/Q"}).status, 0);
  EXPECT_EQ(board.read("LISTS/GEN.LST"), reference.read("LISTS/GEN.LST"));
  EXPECT_EQ(board.read("ORDELINE.TXT"), reference.read("ORDELINE.TXT"));
}

// A _1.2 that a DOS program (or a user) left in the board's home, of every
// kind: none is ever written to or followed, none stops a restore, and
// none but a folder is left after the run, even when no area reaches its
// end. A link's target outside the board stays byte for byte as it was.
TEST(Faults, ListingFileLeftInTheHomeIsRemovedAndNeverFollowed) {
  const std::string secret = "root:x:0:0:root:/root:/bin/sh\r\n";
  struct Leftover {
    const char* what;
    std::function<void(Board&, const fs::path& outside)> make;
    bool stays;
  };
  const Leftover leftovers[] = {
      {"a file", [](Board& board, const fs::path&) { board.file("_1.2", "A        ZIP        12,345 05-31-94  12:00p\r\n"); },
       false},
      {"a read-only file", [](Board& board, const fs::path&) {
         board.file("_1.2", "A        ZIP        12,345 05-31-94  12:00p\r\n");
         testing::makeReadOnly(board.path("_1.2"));
       }, false},
      // No owners or links on Windows.
#ifndef _WIN32
      {"a read-only file of another user", [](Board& board, const fs::path&) {
         board.file("_1.2", "stale");
         ASSERT_EQ(::chown(board.path("_1.2").c_str(), 4242, 4242), 0);
         ::chmod(board.path("_1.2").c_str(), 0400);
       }, false},
      {"a link to a file outside the board",
       [](Board& board, const fs::path& outside) { fs::create_symlink(outside / "passwd", board.path("_1.2")); }, false},
      {"a link to a folder outside the board",
       [](Board& board, const fs::path& outside) { fs::create_symlink(outside, board.path("_1.2")); }, false},
      {"a link to nothing",
       [](Board& board, const fs::path& outside) { fs::create_symlink(outside / "none", board.path("_1.2")); }, false},
#endif
      {"a folder", [](Board& board, const fs::path&) { board.file("_1.2/KEEP.TXT", "kept"); }, true},
  };
  struct Shape {
    const char* what;
    void (*build)(Board&);
    std::string (*list)(const Board&);    // what the list holds after the run
    std::string (*report)(const Board&);  // the status report after the run
    int status;
  };
  const Shape shapes[] = {
      {"an off-line entry whose file is back",
       [](Board& board) {
         generalForum(board, {});
         datedFile(board, "UPLOADS/GEN/A.ZIP", 1234, 1995, 3, 1);
         board.file("LISTS/GEN.LST", fileLines({offlineEntry("A.ZIP", "05-31-94", "back again")}));
       },
       [](const Board& board) {
         return listHeader(board.setup, "", "General", true, 1, 0, 1234) +
                fileLines({entry("A.ZIP", "1234", "03-01-95", "back again")});
       },
       [](const Board& board) { return generalReport(board, {"A.ZIP was restored", "File was sorted"}); }, 0},
      {"its only area cannot be found",
       [](Board& board) {
         board.forums({forumRecord("General", "", "UPLOADS\\GEN", "NOWHERE\\GEN.LST")});
         board.folder("UPLOADS/GEN");
       },
       [](const Board&) { return std::string(); },
       [](const Board& board) {
         return reportHeader(board.setup, "FORUMS.DAT") +
                fileLines({"", areaLine("NOWHERE\\GEN.LST", "UPLOADS\\GEN\\"), note("Can't find NOWHERE\\GEN.LST")});
       },
       1},
      {"it has no area at all", [](Board& board) { board.forums({forumRecord("Empty", "", "", "")}); },
       [](const Board&) { return std::string(); },
       [](const Board& board) { return reportHeader(board.setup, "FORUMS.DAT"); }, 0},
  };
  for (const Shape& shape : shapes) {
    for (const Leftover& leftover : leftovers) {
      SCOPED_TRACE(std::string(shape.what) + ", " + leftover.what);
      TempDir outside;
      writeBytes(outside / "passwd", secret);
#ifndef _WIN32
      ASSERT_EQ(::chmod((outside / "passwd").c_str(), 0644), 0);
#endif
      Board board;
      shape.build(board);
      leftover.make(board, outside.path());

      RunResult result = board.run({"/Q"});
      ASSERT_EQ(result.status, shape.status) << result.err;
      if (board.exists("LISTS/GEN.LST")) {
        EXPECT_EQ(board.read("LISTS/GEN.LST"), shape.list(board));
      }
      EXPECT_EQ(board.read("ORDELINE.TXT"), shape.report(board));
      EXPECT_EQ(fs::exists(fs::symlink_status(board.path("_1.2"))), leftover.stays);
      if (leftover.stays) {
        EXPECT_EQ(board.read("_1.2/KEEP.TXT"), "kept");
      }
      EXPECT_EQ(readBytes(outside / "passwd"), secret);
#ifdef _WIN32
      // Windows shows the owner's bits to all: the file is still not read-only.
      EXPECT_EQ(fs::status(outside / "passwd").permissions() & fs::perms::owner_write, fs::perms::owner_write);
#else
      struct stat status;
      ASSERT_EQ(::stat((outside / "passwd").c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0644u);
#endif
      EXPECT_EQ(namesIn(outside.path()), std::vector<std::string>{"passwd"});
    }
  }
}

// A board whose list the board's own software appends an upload's entry to
// while a run holds the list in memory (its DOS software works on the same
// files).
struct UploadDuringTheRun {
  UploadDuringTheRun() {
    generalForum(board, {"A.ZIP", "NEW.ZIP"});
    board.file("LISTS/GEN.LST", old);
  }
  void append() const {
    std::ofstream out(board.path("LISTS/GEN.LST"), std::ios::binary | std::ios::app);
    out << upload << "\r\n";
  }
  // The list is left as the board wrote it, and the next run takes it in.
  void expectLeftForTheNextRun(const RunResult& result) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ordeline: LISTS\\GEN.LST: changed during the run: left for the next run\n");
    EXPECT_EQ(board.read("LISTS/GEN.LST"), old + fileLines({upload}));
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              generalReport(board, {"NEW.ZIP is not in listing",
                                    "LISTS\\GEN.LST changed during the run: left for the next run"}));
    EXPECT_EQ(namesIn(board.path("LISTS")), std::vector<std::string>{"GEN.LST"});

    board.setup.disk.reset();
    ASSERT_EQ(board.run({"/Q"}).status, 0);
    EXPECT_EQ(board.read("LISTS/GEN.LST"), listHeader(board.setup, "", "General", true, 2, 0, 3) +
                                               fileLines({entry("A.ZIP", "1", "05-31-94", "a"), upload}));
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
  }

  Board board;
  std::string old = fileLines({entry("A.ZIP", "1", "05-31-94", "a")});
  std::string upload = entry("NEW.ZIP", "2", "03-31-95", "uploaded during the run");
};

// The entry comes after the list was read: the first check finds it.
TEST(Faults, EntryAddedByTheBoardDuringTheRunIsNotLost) {
  UploadDuringTheRun upload;
  int appends = 0;
  // As the list's temporary file is made, after the list was read.
  upload.board.setup.disk = actingDisk(hostDisk(), DiskCall::openIn, 1, [&] {
    upload.append();
    ++appends;
  }, ".GEN.LST.ordeline");
  RunResult result = runProgram(upload.board.setup, {"FORUMS.DAT", "/Q"});
  ASSERT_EQ(appends, 1);
  upload.expectLeftForTheNextRun(result);
}

// The entry comes in the last moment: after the new list was flushed, just
// before the rename. The last check finds it.
TEST(Faults, EntryAddedJustBeforeTheRenameIsNotLost) {
  UploadDuringTheRun upload;
  const std::string rewritten =
      listHeader(upload.board.setup, "", "General", true, 1, 0, 1) + fileLines({entry("A.ZIP", "1", "05-31-94", "a")});
  int appends = 0;
  // As the new list is made to last: after its flush, before the last look.
  upload.board.setup.disk = actingDisk(hostDisk(), DiskCall::sync, 1, [&] {
    // The new list is whole in its temporary file by now.
    EXPECT_EQ(readBytes(upload.board.path("LISTS/.GEN.LST.ordeline")), rewritten);
    upload.append();
    ++appends;
  });
  RunResult result = upload.board.run({"/Q"});
  ASSERT_EQ(appends, 1);
  upload.expectLeftForTheNextRun(result);
}

}  // namespace
}  // namespace ordeline
