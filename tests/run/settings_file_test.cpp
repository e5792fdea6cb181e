// The settings file and its drive directories looked for through a disk in
// memory: the names, types and permission bits that decide are staged
// exactly, for an ordinary user and for root.

#include "run/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "text/failure.h"
#include "run/settings.h"
#include "support/memory_disk.h"

namespace ordeline {
namespace {

using testing::addDirectory;
using testing::addFile;
using testing::addLink;
using testing::MemoryDisk;

// A user who is neither the program's nor root.
constexpr std::uint32_t someoneElse = 2000;

// With no variable given, the folder itself is searched, and the path that comes back spells the
// name as it stands on the disk, not as ORDELINE.CFG.
TEST(SettingsFile, FoundWithoutRegardToCaseAndOnlyAsARegularFile) {
#ifdef _WIN32
  GTEST_SKIP() << "the disk in memory holds POSIX paths and modes: the settings file's search takes Windows paths there";
#else
  struct Case {
    const char* what;
    std::function<void(MemoryDisk&)> stage;
    // Nothing found is a plain result here, not a failure; only a file named by the variable has
    // to exist.
    std::optional<std::string> found;
    // Left out where root gets the same answer. An empty value falls back to found, so a row
    // cannot say that root alone finds nothing.
    std::optional<std::string> foundByRoot = std::nullopt;  // where root finds otherwise
  };
  const std::vector<Case> cases = {
      {"the exact name", [](MemoryDisk& d) { addFile(d, "/bbs/ORDELINE.CFG", "x"); }, "/bbs/ORDELINE.CFG"},
      {"lower case", [](MemoryDisk& d) { addFile(d, "/bbs/ordeline.cfg", "x"); }, "/bbs/ordeline.cfg"},
      {"the first of two in byte order",
       [](MemoryDisk& d) {
         // Staged in the reverse of the expected order, so that the order of adding cannot explain
         // the result. The names part at the second letter, where R (0x52) comes before r (0x72).
         addFile(d, "/bbs/Ordeline.Cfg", "x");
         addFile(d, "/bbs/ORDELINE.cfg", "x");
       },
       "/bbs/ORDELINE.cfg"},
      {"a directory of the exact name passed over",
       [](MemoryDisk& d) {
         // The exact name is no shortcut: a directory that bears it must not end the search before
         // the lower-case file is reached.
         addDirectory(d, "/bbs/ORDELINE.CFG");
         addFile(d, "/bbs/ordeline.cfg", "x");
       },
       "/bbs/ordeline.cfg"},
      {"a link to a file",
       [](MemoryDisk& d) {
         addFile(d, "/bbs/site.conf", "x");
         // The path of the link is expected back, not that of site.conf; the target serves only to
         // show that a regular file is behind it.
         addLink(d, "/bbs/Ordeline.cfg", "site.conf");
       },
       "/bbs/Ordeline.cfg"},
      {"a link to nothing", [](MemoryDisk& d) { addLink(d, "/bbs/ordeline.cfg", "gone"); }, std::nullopt},
      {"a link to a directory",
       [](MemoryDisk& d) {
         addDirectory(d, "/bbs/conf");
         addLink(d, "/bbs/ordeline.cfg", "conf");
       },
       std::nullopt},
      {"a name one letter off", [](MemoryDisk& d) { addFile(d, "/bbs/ordeline.cf", "x"); }, std::nullopt},
      {"a directory that can be searched but not listed",
       [](MemoryDisk& d) {
         addFile(d, "/bbs/ordeline.cfg", "x");
         // Others may pass through the folder but not read its list, and without the list a name
         // in another case cannot be matched. Root is not bound by the bits and still finds it.
         testing::entryAt(d, "/bbs")->permissions = 0711;
       },
       std::nullopt, "/bbs/ordeline.cfg"},
  };
  for (bool root : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (root ? " as root" : ""));
      // A new disk for every row and user, so that nothing staged for one row can be found in the
      // next.
      auto memory = testing::memoryDisk(root);
      // As owner, the program's user would get the 7 of 0711 and could list the folder; another
      // owner leaves that user the bits for others.
      addDirectory(*memory, "/bbs").user = someoneElse;
      c.stage(*memory);
      Disk disk = testing::diskOn(memory);
      EXPECT_EQ(findSettingsFile(disk, "/bbs", std::nullopt), root && c.foundByRoot ? c.foundByRoot : c.found);
    }
  }
#endif
}

TEST(SettingsFile, TheVariableNamesARegularFileFromTheCurrentDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "the disk in memory holds POSIX paths and modes: the settings file's search takes Windows paths there";
#else
  auto memory = testing::memoryDisk(false);
  addDirectory(*memory, "/bbs");
  addDirectory(*memory, "/bbs/etc");
  // Both files exist with different board names, so the name that is loaded tells which of them
  // was read: "Night" means the variable won over the local file.
  addFile(*memory, "/bbs/etc/night.conf", "BoardName = Night\r\n");
  addFile(*memory, "/bbs/ORDELINE.CFG", "BoardName = Local\r\n");
  Disk disk = testing::diskOn(memory);
  // A relative name is taken from the current folder and comes back whole; an absolute one comes
  // back unchanged.
  EXPECT_EQ(findSettingsFile(disk, "/bbs", std::string("etc/night.conf")), "/bbs/etc/night.conf");
  EXPECT_EQ(findSettingsFile(disk, "/bbs", std::string("/bbs/ORDELINE.CFG")), "/bbs/ORDELINE.CFG");
  Settings settings = loadSettings(disk, "/bbs", std::string("etc/night.conf"), {});
  EXPECT_EQ(settings.site.boardName, "Night");
  EXPECT_EQ(settings.file, "/bbs/etc/night.conf");
  // One is a directory and one is absent. Neither may fall back to the ORDELINE.CFG that lies in
  // the folder, and the message repeats the name as given, not the path made from it.
  for (const char* named : {"etc", "etc/missing.conf"}) {
    try {
      findSettingsFile(disk, "/bbs", std::string(named));
      ADD_FAILURE() << named << " was taken for the settings file";
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "ORDELINE_CFG names " + std::string(named) + ", which is not a readable file");
    }
  }
#endif
}

#ifndef _WIN32
// What a Drive line comes to: "mapped PATH", "out", "out unsearchable" or the fault.
std::string driveOf(MemoryDisk& memory, Disk& disk, const std::string& directory) {
  testing::MemoryEntry* file = testing::entryAt(memory, "/bbs/ORDELINE.CFG");
  file->bytes = "Drive D = " + directory + "\r\n";
  try {
    Settings settings = loadSettings(disk, "/bbs", std::nullopt, {});
    // A drive belongs in one of the two maps. The text for neither keeps a drive that was dropped
    // silently from passing as out.
    if (settings.drives.count('D') != 0) return "mapped " + settings.drives.at('D');
    if (settings.drivesOut.count('D') == 0) return "neither mapped nor out";
    return settings.drivesOut.at('D').unsearchable ? "out unsearchable" : "out";
  } catch (const SettingsError& error) {
    return error.what();
  }
}
#endif

TEST(SettingsFile, ADriveDirectoryThatIsOutAsAUserMayBeThereForRoot) {
#ifdef _WIN32
  GTEST_SKIP() << "the disk in memory holds POSIX paths and modes: the settings file's search takes Windows paths there";
#else
  struct Case {
    std::string directory;
    std::string asUser;
    std::string asRoot;
  };
  // Something is there but is no directory: that is a mistake in the line, not an outage, and it
  // is the same for root.
  const std::string notADirectory = "/bbs/ORDELINE.CFG:1: drive D: /bbs/ORDELINE.CFG is not a directory";
  // Relative values start from /bbs, and a link that leads somewhere is mapped by its target:
  // files-link gives /bbs/files. Only the two rows under /srv with a closed folder differ between
  // the users.
  const std::vector<Case> cases = {
      {"/mnt/cdrom", "out", "out"},
      {"/bbs/ORDELINE.CFG/cdrom", "out", "out"},  // a file on the way
      {"cdrom-link", "out", "out"},               // a link to nothing
      {"/srv/locked", "out unsearchable", "mapped /srv/locked"},
      {"/srv/closed/inner", "out unsearchable", "mapped /srv/closed/inner"},
      {"/srv/open", "mapped /srv/open", "mapped /srv/open"},
      {"files", "mapped /bbs/files", "mapped /bbs/files"},
      {"files-link", "mapped /bbs/files", "mapped /bbs/files"},
      {"/bbs/ORDELINE.CFG", notADirectory, notADirectory},
  };
  for (bool root : {false, true}) {
    auto memory = testing::memoryDisk(root);
    addDirectory(*memory, "/bbs");
    addFile(*memory, "/bbs/ORDELINE.CFG", "");
    addDirectory(*memory, "/bbs/files");
    addLink(*memory, "/bbs/files-link", "files");
    // /mnt/cdrom is never added, so this link leads nowhere and must count as absent, just like
    // the path written directly.
    addLink(*memory, "/bbs/cdrom-link", "/mnt/cdrom");
    addDirectory(*memory, "/srv");
    addDirectory(*memory, "/srv/open");
    // Locked: seen but not searched; closed: what is in it is not even seen.
    for (const char* other : {"/srv/locked", "/srv/closed"}) {
      // Mode 0700 with a foreign owner and group leaves the program's user no bits at all. Both
      // ids have to be changed, or the user could still match one of them.
      testing::MemoryEntry& entry = addDirectory(*memory, other, 0700);
      entry.user = entry.group = someoneElse;
    }
    // Staging is not held back by the mode of the parent, so the directory really exists: root
    // maps it, while the user cannot tell and gets "out unsearchable".
    addDirectory(*memory, "/srv/closed/inner");
    Disk disk = testing::diskOn(memory);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.directory + (root ? " as root" : " as a user"));
      EXPECT_EQ(driveOf(*memory, disk, c.directory), root ? c.asRoot : c.asUser);
    }
  }
#endif
}

}  // namespace
}  // namespace ordeline
