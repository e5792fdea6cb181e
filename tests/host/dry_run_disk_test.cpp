// The dry run's disk over a real directory: changes are seen by reads
// through it, never by the host or by a listing, and refused where the host
// would refuse them.

#include "host/dry_run_disk.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

struct DryRunDiskTest : ::testing::Test {
  DryRunDiskTest() {
    writeBytes(temp / "OLD.TXT", "old\r\n");
    writeBytes(temp / "KEEP.TXT", "keep\r\n");
    fs::create_directory(temp / "SUB");
  }
  HostPath at(const char* name) { return testing::hostPathOf(temp / name); }
  // The whole file as the dry run sees it; nothing when it cannot be opened.
  std::optional<std::string> seen(const char* name) {
    Opened opened = disk.openForReading(at(name));
    if (opened.error) return std::nullopt;
    std::string bytes(64, '\0');
    ReadAnswer got = readFullyAt(disk, opened.file, 0, bytes.data(), bytes.size());
    disk.close(opened.file);
    bytes.resize(got.size);
    return bytes;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    disk.listDirectory(testing::hostPathOf(temp.path()), [&](const ListedEntry& entry) { names.emplace_back(entry.name); });
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir temp;
  std::shared_ptr<DryRunFiles> files = std::make_shared<DryRunFiles>();
  Disk disk = dryRunDisk(hostDisk(), files);
};

TEST_F(DryRunDiskTest, ChangesAreReadBackAndTheHostStaysAsItWas) {
  // A directory of the board comes as the host opened it, not through the disk.
  // Reached as the board walk reaches it: the disk notes where it lies.
  Opened board = disk.reachDirectory(testing::hostPathOf(temp.path()));
  ASSERT_FALSE(board.error);
  File directory = board.file;

  Opened made = disk.openIn(directory, "NEW.TXT", WriteOpening{WriteOpening::Way::writeOnly, true, 0600});
  ASSERT_FALSE(made.error);
  EXPECT_FALSE(disk.write(made.file, "one\r\n", 5));
  EXPECT_FALSE(disk.close(made.file));
  EXPECT_FALSE(disk.renameIn(directory, "NEW.TXT", "OLD.TXT"));
  // Appending where the bytes are the host's until the first change.
  Opened kept = disk.openIn(directory, "KEEP.TXT", WriteOpening{WriteOpening::Way::keeping, false});
  ASSERT_FALSE(kept.error);
  EXPECT_EQ(disk.statusOfOpen(kept.file).status.size, 6);
  EXPECT_FALSE(disk.seek(kept.file, 4));
  EXPECT_FALSE(disk.truncate(kept.file, 4));
  EXPECT_FALSE(disk.write(kept.file, "s\r\n", 3));
  disk.close(kept.file);
  Opened emptied = disk.openIn(directory, "SUB.TXT", WriteOpening{WriteOpening::Way::emptying, true});
  ASSERT_FALSE(emptied.error);
  disk.close(emptied.file);
  EXPECT_FALSE(disk.removeIn(directory, "SUB.TXT"));

  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // as read through the disk; nothing: missing
    std::int64_t size;                 // of its status; -1: missing
  };
  const Case cases[] = {
      {"OLD.TXT", "one\r\n", 5},
      {"NEW.TXT", std::nullopt, -1},
      {"KEEP.TXT", "keeps\r\n", 7},
      {"SUB.TXT", std::nullopt, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(seen(c.name), c.bytes);
    EXPECT_EQ(writtenAt(*files, at(c.name)), c.bytes);
    StatusAnswer status = disk.status(at(c.name));
    EXPECT_EQ(status.error ? -1 : status.status.size, c.size);
    StatusAnswer inDirectory = disk.linkStatusIn(directory, c.name);
    EXPECT_EQ(inDirectory.error ? -1 : inDirectory.status.size, c.size);
  }
  // The listing and the host are the host's own.
  EXPECT_EQ(listed(), (std::vector<std::string>{"KEEP.TXT", "OLD.TXT", "SUB"}));
  EXPECT_EQ(readBytes(temp / "OLD.TXT"), "old\r\n");
  EXPECT_EQ(readBytes(temp / "KEEP.TXT"), "keep\r\n");
  disk.close(directory);
}

TEST_F(DryRunDiskTest, RefusesWhatTheHostWouldRefuse) {
  fs::create_directory(temp / "LOCKED");
  writeBytes(temp / "LOCKED" / "IN.TXT", "x\r\n");
  writeBytes(temp / "LOCKED" / "MOVE.TXT", "m\r\n");
  writeBytes(temp / "RO.TXT", "r\r\n");
  fs::permissions(temp / "RO.TXT", fs::perms::owner_read);
  fs::permissions(temp / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
#ifdef _WIN32
  // The read-only attribute holds every user back; a folder has no write bit.
  bool root = false;
#else
  bool root = ::geteuid() == 0;  // the permission bits do not hold root back
#endif
  Opened top = disk.openDirectory(testing::hostPathOf(temp.path()));
  Opened locked = disk.openDirectory(testing::hostPathOf(temp / "LOCKED"));
  ASSERT_FALSE(top.error);
  ASSERT_FALSE(locked.error);

  const WriteOpening fresh{WriteOpening::Way::writeOnly, true};
  const WriteOpening existing{WriteOpening::Way::emptying, false};
  struct Case {
    const char* what;
    std::function<HostError()> change;
    HostErrorKind refusal;
    bool byRootToo;
  };
  const Case cases[] = {
      {"an exclusive create over a file", [&] { return disk.openIn(top.file, "OLD.TXT", fresh).error; },
       HostErrorKind::exists, true},
      {"opening a missing file", [&] { return disk.openIn(top.file, "NONE.TXT", existing).error; },
       HostErrorKind::missing, true},
      {"removing a missing file", [&] { return disk.removeIn(top.file, "NONE.TXT"); }, HostErrorKind::missing, true},
      {"renaming a missing file", [&] { return disk.renameIn(top.file, "NONE.TXT", "OLD.TXT"); },
       HostErrorKind::missing, true},
      {"a read-only file", [&] { return disk.openIn(top.file, "RO.TXT", existing).error; }, HostErrorKind::denied,
       false},
#ifndef _WIN32
      {"creating in a locked directory", [&] { return disk.openIn(locked.file, "NEW.TXT", fresh).error; },
       HostErrorKind::denied, false},
      {"removing from it", [&] { return disk.removeIn(locked.file, "IN.TXT"); }, HostErrorKind::denied, false},
      {"renaming in it", [&] { return disk.renameIn(locked.file, "MOVE.TXT", "OUT.TXT"); }, HostErrorKind::denied,
       false},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostError error = c.change();
    if (root && !c.byRootToo) {
      EXPECT_FALSE(error);
    } else {
      EXPECT_TRUE(error.is(c.refusal)) << static_cast<int>(error.kind);
    }
  }
  disk.close(top.file);
  disk.close(locked.file);
  fs::permissions(temp / "LOCKED", fs::perms::owner_all);
  EXPECT_EQ(readBytes(temp / "LOCKED" / "IN.TXT"), "x\r\n");
  EXPECT_EQ(readBytes(temp / "LOCKED" / "MOVE.TXT"), "m\r\n");
  EXPECT_EQ(readBytes(temp / "OLD.TXT"), "old\r\n");
  EXPECT_FALSE(fs::exists(temp / "LOCKED" / "NEW.TXT"));
  EXPECT_FALSE(fs::exists(temp / "LOCKED" / "OUT.TXT"));
}

std::string nameOf(char which, int i) {
  std::string name(1, which);
  name.append(std::to_string(i)).append(".TXT");
  return name;
}

// The listing's thread opens and looks up directories while the run writes
// its lists: both go through the one disk, and neither loses the other's.
TEST_F(DryRunDiskTest, TwoThreadsAtOnceKeepEveryChange) {
  Opened board = disk.reachDirectory(testing::hostPathOf(temp.path()));
  ASSERT_FALSE(board.error);
  constexpr int rounds = 400;
  auto writer = [&](char which) {
    for (int i = 0; i < rounds; ++i) {
      std::string name = nameOf(which, i);
      Opened made = disk.openIn(board.file, name, WriteOpening{WriteOpening::Way::writeOnly, true, 0600});
      ASSERT_FALSE(made.error) << name;
      ASSERT_FALSE(disk.write(made.file, name.data(), name.size()));
      disk.close(made.file);
      Opened sub = disk.openDirectory(at("SUB"));
      ASSERT_FALSE(sub.error);
      EXPECT_TRUE(disk.statusIn(sub.file, "NONE").error.is(HostErrorKind::missing));
      disk.close(sub.file);
    }
  };
  std::thread other(writer, 'B');
  writer('A');
  other.join();
  disk.close(board.file);
  for (char which : {'A', 'B'}) {
    for (int i = 0; i < rounds; ++i) {
      std::string name = nameOf(which, i);
      EXPECT_EQ(writtenAt(*files, at(name.c_str())), name);
      EXPECT_FALSE(fs::exists(temp / name));
    }
  }
}

}  // namespace
}  // namespace ordeline
