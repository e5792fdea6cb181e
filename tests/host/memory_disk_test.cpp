// The disk in memory answers as the host's own disk does: the same tree,
// staged on both, meets the same calls, and each answer (what was found or
// the HostError, kind and number) must be the same. The host's privilege
// is the test's: the memory disk takes it over.

#include "support/host_files.h"
#include "support/memory_disk.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;
using testing::writeBytes;

// The POSIX host that the disk in memory stands in for.
#ifndef _WIN32
std::string said(const HostError& error) {
  // Kind and number both go into the text, so two disks that agree on the kind but give different
  // error numbers still count as different.
  return error ? "error " + std::to_string(static_cast<int>(error.kind)) + "/" + std::to_string(error.code) : "ok";
}

std::string said(const StatusAnswer& answer) {
  if (answer.error) return said(answer.error);
  const FileStatus& s = answer.status;
  // A directory's size is left out because it depends on the host's file system. The mode is
  // printed in decimal, so 0644 shows as 420.
  std::string size = s.type == EntryType::directory ? "" : " size " + std::to_string(s.size);
  return "type " + std::to_string(static_cast<int>(s.type)) + " mode " + std::to_string(s.permissions) + size +
         " links " + std::to_string(s.links);
}

// An answer that opened something: the handle is the disk's own, so only
// whether it opened; it is closed again.
std::string said(Disk& disk, const Opened& opened) {
  // Handle numbers would differ between the two disks even when both are right, so they never
  // enter the text.
  if (opened.error) return said(opened.error);
  disk.close(opened.file);
  return "opened";
}

// A call on the tree whose root is `base`: what it answered, with `base`
// left out of any path it gives.
using Call = std::function<std::string(Disk& disk, const std::string& base)>;

// Runs `call` with a handle on `dir` and closes the handle afterwards, so `call` must neither keep
// nor close it. A failure to reach the directory is worded apart from a failure of the call
// itself, so the two cannot pass for each other.
std::string inDirectory(Disk& disk, const std::string& dir, const std::function<std::string(File)>& call) {
  Opened opened = disk.reachDirectory(dir);
  if (opened.error) return "cannot reach " + said(opened.error);
  std::string answer = call(opened.file);
  disk.close(opened.file);
  return answer;
}

struct Case {
  const char* what;
  Call call;
};

// The cases run in this order on one tree that is not staged again between them, and several
// change it: files are created, removed, renamed and given away. A case put in the middle can
// therefore change what the later ones find. Both disks go through the same changes, so the
// answers stay comparable, but a case may end up testing something other than its title says.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"status of a file", [](Disk& d, const std::string& b) { return said(d.status(b + "/dir/file")); }},
      {"status of a directory", [](Disk& d, const std::string& b) { return said(d.status(b + "/dir")); }},
      {"status of nothing", [](Disk& d, const std::string& b) { return said(d.status(b + "/none")); }},
      {"status below a file", [](Disk& d, const std::string& b) { return said(d.status(b + "/dir/file/x")); }},
      {"status through a link", [](Disk& d, const std::string& b) { return said(d.status(b + "/link")); }},
      {"status of a link", [](Disk& d, const std::string& b) { return said(d.linkStatus(b + "/link")).substr(0, 6); }},
      {"status through a dangling link", [](Disk& d, const std::string& b) { return said(d.status(b + "/dangling")); }},
      {"status in a locked directory", [](Disk& d, const std::string& b) { return said(d.status(b + "/locked/x")); }},
      {"links of a file", [](Disk& d, const std::string& b) { return said(d.status(b + "/twice")); }},
      {"reading a file", [](Disk& d, const std::string& b) { return said(d, d.openForReading(b + "/ro")); }},
      {"reading a file no one may read",
       [](Disk& d, const std::string& b) { return said(d, d.openForReading(b + "/secret")); }},
      {"reading in a locked directory",
       [](Disk& d, const std::string& b) { return said(d, d.openForReading(b + "/locked/x")); }},
      {"reading a directory",
       [](Disk& d, const std::string& b) {
         // A POSIX host may open a directory for reading and refuse only the read itself, so the
         // answer comes from whichever step fails first.
         Opened opened = d.openForReading(b + "/dir");
         if (opened.error) return said(opened.error);
         char byte;
         ReadAnswer got = d.read(opened.file, &byte, 1);
         d.close(opened.file);
         return said(got.error);
       }},
      {"the bytes of a file",
       [](Disk& d, const std::string& b) {
         Opened opened = d.openForReading(b + "/dir/file");
         char bytes[8] = {};
         // Eight bytes are asked for from offset 1 of the six in "abcdef", so the read runs into
         // the end of the file and finds five. The plain read after it shows where the file's own
         // position stands once a read at an offset is done.
         ReadAnswer got = readFullyAt(d, opened.file, 1, bytes, sizeof bytes);
         ReadAnswer more = d.read(opened.file, bytes + 4, 2);
         d.close(opened.file);
         return std::string(bytes, got.size) + "|" + std::string(bytes + 4, more.size);
       }},
      {"opening a file as a directory",
       [](Disk& d, const std::string& b) { return said(d, d.openDirectory(b + "/dir/file")); }},
      {"opening a locked directory", [](Disk& d, const std::string& b) { return said(d, d.openDirectory(b + "/locked")); }},
      {"writing a read-only file",
       [](Disk& d, const std::string& b) { return said(d.mayAccess(b + "/ro", writeAccess)); }},
      {"running a file", [](Disk& d, const std::string& b) { return said(d.mayAccess(b + "/dir/file", searchAccess)); }},
      {"searching a locked directory",
       [](Disk& d, const std::string& b) { return said(d.mayAccess(b + "/locked", searchAccess)); }},
      {"a locked directory opens as one",
       [](Disk& d, const std::string& b) { return std::to_string(d.opensAsDirectory(b + "/locked")); }},
      {"a file opens as a directory",
       [](Disk& d, const std::string& b) { return std::to_string(d.opensAsDirectory(b + "/dir/file")); }},
      {"listing a file",
       [](Disk& d, const std::string& b) { return said(d.listDirectory(b + "/dir/file", [](const ListedEntry&) {})); }},
      {"listing a locked directory",
       [](Disk& d, const std::string& b) {
         std::string names;
         HostError error = d.listDirectory(b + "/locked", [&](const ListedEntry& e) { names += std::string(e.name); });
         return said(error) + " " + names;
       }},
      {"listing a directory's types",
       [](Disk& d, const std::string& b) {
         // Only the types are compared here. Staging gives this directory three files, one
         // directory and one link, and no earlier case adds to them.
         std::string types;
         d.listDirectory(b + "/dir", [&](const ListedEntry& e) { types += std::to_string(static_cast<int>(e.type)); });
         std::sort(types.begin(), types.end());  // the host's order is its own
         return types;
       }},
      {"creating a name that is there",
       [](Disk& d, const std::string& b) {
         // The `true` asks for a new file, so a name that is already there has to be refused, not
         // opened.
         return inDirectory(d, b + "/dir", [&](File dir) {
           return said(d, d.openIn(dir, "file", WriteOpening{WriteOpening::Way::writeOnly, true, 0600}));
         });
       }},
      {"opening a name that is not there",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b + "/dir", [&](File dir) { return said(d, d.openIn(dir, "none", WriteOpening{})); });
       }},
      {"writing through a link",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b, [&](File dir) {
           return said(d, d.openIn(dir, "link", WriteOpening{WriteOpening::Way::writeOnly, false, 0600}));
         });
       }},
      {"writing a directory",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b, [&](File dir) {
           return said(d, d.openIn(dir, "dir", WriteOpening{WriteOpening::Way::writeOnly, false, 0600}));
         });
       }},
      {"writing a file no one may write",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b, [&](File dir) { return said(d, d.openIn(dir, "ro", WriteOpening{})); });
       }},
      {"creating in a locked directory",
       [](Disk& d, const std::string& b) {
         // Mode bits do not hold root back, so for root this can leave a file "new" in the locked
         // directory, while any other user is refused.
         return inDirectory(d, b + "/locked", [&](File dir) {
           return said(d, d.openIn(dir, "new", WriteOpening{WriteOpening::Way::writeOnly, true, 0600}));
         });
       }},
      {"a created file's bits and its bytes",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b + "/dir", [&](File dir) {
           // Under a mask of 022 the mode 0640 loses nothing and is printed as 416. "hello" with
           // "EL" written at offset 1 becomes "hELlo", and cutting it to 4 leaves "hELl", so the
           // status must show size 4.
           Opened made = d.openIn(dir, "made", WriteOpening{WriteOpening::Way::writeOnly, true, 0640});
           d.write(made.file, "hello", 5);
           d.seek(made.file, 1);
           d.write(made.file, "EL", 2);
           d.truncate(made.file, 4);
           std::string status = said(d.statusOfOpen(made.file));
           d.close(made.file);
           // Opened again by its path, so the bytes are checked through a second handle and not
           // just through the one that wrote them.
           Opened again = d.openForReading(b + "/dir/made");
           char bytes[8];
           ReadAnswer got = d.read(again.file, bytes, sizeof bytes);
           d.close(again.file);
           return status + " " + std::string(bytes, got.size);
         });
       }},
      {"removing a directory",
       [](Disk& d, const std::string& b) { return inDirectory(d, b, [&](File dir) { return said(d.removeIn(dir, "dir")); }); }},
      {"removing nothing",
       [](Disk& d, const std::string& b) { return inDirectory(d, b, [&](File dir) { return said(d.removeIn(dir, "none")); }); }},
      {"removing from a locked directory",
       [](Disk& d, const std::string& b) {
         // Root succeeds here and takes "x" away, so the later case that looks up "x" in this
         // directory finds it missing. Another user is refused both times.
         return inDirectory(d, b + "/locked", [&](File dir) { return said(d.removeIn(dir, "x")); });
       }},
      {"renaming nothing",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b, [&](File dir) { return said(d.renameIn(dir, "none", "x")); });
       }},
      {"renaming a file over a directory",
       [](Disk& d, const std::string& b) {
         // POSIX refuses to put a file in a directory's place, so "ro" is still there for the
         // later cases that use it.
         return inDirectory(d, b, [&](File dir) { return said(d.renameIn(dir, "ro", "dir")); });
       }},
      {"renaming a file over another",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b + "/dir", [&](File dir) {
           // Afterwards "other" carries the mode 0644 of "file" in place of its own 0600, and
           // "file" is gone. The staged "link" points to dir/file, so from here on it leads
           // nowhere, which is what the later case that follows it meets.
           HostError error = d.renameIn(dir, "file", "other");
           return said(error) + " " + said(d.status(b + "/dir/other")) + " " + said(d.status(b + "/dir/file"));
         });
       }},
      {"reaching a directory through a link",
       [](Disk& d, const std::string& b) { return inDirectory(d, b, [&](File dir) { return said(d, d.reachDirectoryIn(dir, "dirlink")); }); }},
      {"reaching a file as a directory",
       [](Disk& d, const std::string& b) { return inDirectory(d, b, [&](File dir) { return said(d, d.reachDirectoryIn(dir, "ro")); }); }},
      {"reaching a locked directory",
       [](Disk& d, const std::string& b) { return inDirectory(d, b, [&](File dir) { return said(d, d.reachDirectoryIn(dir, "locked")); }); }},
      {"reaching into a locked directory",
       [](Disk& d, const std::string& b) { return said(d, d.reachDirectory(b + "/locked/inner")); }},
      {"a name in a locked directory",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b + "/locked", [&](File dir) { return said(d.linkStatusIn(dir, "x")); });
       }},
      {"a link's text",
       [](Disk& d, const std::string& b) {
         // The text is read without following the link, so it does not matter that the target has
         // been renamed by now. The second name is a directory, to compare what each disk says of
         // something that is no link.
         return inDirectory(d, b, [&](File dir) {
           return d.linkText(dir, "link").value_or("none") + " " + d.linkText(dir, "dir").value_or("none");
         });
       }},
      {"a link followed in a directory",
       [](Disk& d, const std::string& b) { return inDirectory(d, b, [&](File dir) { return said(d.statusIn(dir, "link")); }); }},
      {"a second handle",
       [](Disk& d, const std::string& b) {
         return inDirectory(d, b, [&](File dir) {
           Opened copy = d.duplicate(dir);
           // The lookup goes through the copy while the first handle is still open. Each is closed
           // once: the copy here, the first by inDirectory.
           std::string answer = said(d.statusIn(copy.file, "ro"));
           d.close(copy.file);
           return answer;
         });
       }},
      {"a path with its links resolved",
       [](Disk& d, const std::string& b) {
         std::string real = d.canonicalPath(b + "/dirlink/../link").value_or("none");
         // The two trees have different bases, so the base is cut off before comparing. "none"
         // does not begin with it and passes through unchanged.
         return real.starts_with(b) ? real.substr(b.size()) : real;
       }},
      {"giving a file away",
       [](Disk& d, const std::string& b) {
         Opened opened = d.openForReading(b + "/ro");
         // Giving a file away takes privilege on a POSIX host. The owner read back afterwards
         // shows whether a refusal really left it alone. As this is the last case, no other sees
         // the new owner.
         HostError error = d.setOwner(opened.file, 4242, 4242);
         std::string status = std::to_string(d.statusOfOpen(opened.file).status.user);
         d.close(opened.file);
         return said(error) + " " + status;
       }},
  };
  return all;
}

// The same tree under `base`, through the calls of a staging step.
struct Staging {
  // The steps that build a tree, so that one description serves both the host and the memory disk.
  // Each `mode` must end up exactly as given, whatever the process's mask. A link's `target` is
  // stored as text and need not exist, while the `from` of a hard link must already be there.
  std::function<void(const std::string& path, std::uint32_t mode)> directory;
  std::function<void(const std::string& path, const std::string& bytes, std::uint32_t mode)> file;
  std::function<void(const std::string& path, const std::string& target)> link;
  std::function<void(const std::string& from, const std::string& to)> hardLink;
};

// Parents come before what they hold. "locked" is staged open, because its own entries could not
// be made in it otherwise by an unprivileged user; whoever stages the tree sets its mode to 0
// afterwards.
void stageTree(const Staging& s, const std::string& base) {
  s.directory(base + "/dir", 0755);
  s.file(base + "/dir/file", "abcdef", 0644);
  s.file(base + "/dir/other", "zz", 0600);
  s.directory(base + "/dir/sub", 0700);
  s.file(base + "/ro", "ro", 0444);
  s.file(base + "/secret", "s", 0);
  s.file(base + "/twice", "t", 0644);
  // One file under two names, so the status of either must report two links.
  s.hardLink(base + "/twice", base + "/dir/twice");
  s.directory(base + "/locked", 0755);
  s.file(base + "/locked/x", "x", 0644);
  s.directory(base + "/locked/inner", 0755);
  // Link targets are relative and so hold under any base: they are resolved from the directory the
  // link lies in.
  s.link(base + "/link", "dir/file");
  s.link(base + "/dangling", "nothing");
  s.link(base + "/dirlink", "dir/sub");
  // A link to itself. No case follows it; it is there as an entry of type link when the directory
  // is listed.
  s.link(base + "/dir/loop", "loop");
}

// The cases on the host's tree at `hostBase` and on the same tree in
// memory, for the program's user as it runs now: each answer that differs.
std::string differences(const std::string& hostBase) {
  // The memory disk takes its privilege, user and group from the process as it is at this moment,
  // so this has to be called after any change of user, as the forked child does.
  auto memory = testing::memoryDisk(::geteuid() == 0);
  memory->user = ::geteuid();
  memory->group = ::getegid();
  // The mask can only be read by setting it, so it is set to 022 for a moment and put back at
  // once. It belongs to the whole process, and a file created in between by another thread would
  // get the wrong bits.
  memory->mask = ::umask(022);
  ::umask(memory->mask);
  testing::MemoryDisk& m = *memory;
  const std::string memoryBase = "/t";
  testing::addDirectory(m, memoryBase, 0755);
  // Note the order of arguments for hard links: Staging passes the existing name first,
  // addHardLink takes the new name first.
  stageTree(Staging{[&](const std::string& p, std::uint32_t mode) { testing::addDirectory(m, p, mode); },
                    [&](const std::string& p, const std::string& bytes, std::uint32_t mode) {
                      testing::addFile(m, p, bytes, mode);
                    },
                    [&](const std::string& p, const std::string& t) { testing::addLink(m, p, t); },
                    [&](const std::string& from, const std::string& to) { testing::addHardLink(m, to, from); }},
            memoryBase);
  // Locks the directory now that its contents are staged. The host's copy must have been locked by
  // the caller before this function runs, or the cases on "locked" would differ.
  testing::entryAt(m, memoryBase + "/locked")->permissions = 0;

  Disk host = hostDisk();
  Disk inMemory = testing::diskOn(memory);
  std::string found;
  // Each case runs on both trees before the next begins, so the two go through the same history. A
  // mismatch is noted and the loop goes on, and the report lists them all; an empty one means that
  // the disks agree.
  for (const Case& c : cases()) {
    std::string expected = c.call(host, hostBase);
    std::string got = c.call(inMemory, memoryBase);
    if (got != expected) found += std::string(c.what) + ": in memory " + got + ", on the host " + expected + "\n";
  }
  return found;
}

#endif

// Once as the test runs (root, as a rule) and once as nobody, the tree
// handed to it: both privilege levels are checked against the host.
TEST(MemoryDisk, AnswersEveryCallAsTheHostsDiskDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "the disk in memory models a POSIX host (mode bits, owners, symbolic links, a forked run as nobody): no Windows counterpart";
#else
  const testing::HostUser nobody{65534, 65534};
  for (bool asNobody : {false, true}) {
    SCOPED_TRACE(asNobody ? "as nobody" : "as the test runs");
    if (asNobody && !testing::mayRunAs(nobody)) continue;
    // A fresh tree for each run, since the cases of the run before have changed theirs.
    TempDir temp;
    std::string hostBase = testing::hostPathOf(temp.path());
    // The mode given at creation would be cut by the process's mask, so chmod sets it afterwards.
    stageTree(Staging{[](const std::string& p, std::uint32_t m) {
                        std::filesystem::create_directory(p);
                        ::chmod(p.c_str(), m);
                      },
                      [](const std::string& p, const std::string& bytes, std::uint32_t m) {
                        // The bytes go in before the mode is set: a file of mode 0444 or 0 could
                        // not be opened for writing by an unprivileged user.
                        writeBytes(p, bytes);
                        ::chmod(p.c_str(), m);
                      },
                      [](const std::string& p, const std::string& t) { std::filesystem::create_symlink(t, p); },
                      [](const std::string& f, const std::string& t) { std::filesystem::create_hard_link(f, t); }},
              hostBase);
    // The directory is locked only around the comparison and opened again, so that an unprivileged
    // user can also clear the tree away.
    if (!asNobody) {
      ::chmod((hostBase + "/locked").c_str(), 0);
      EXPECT_EQ(differences(hostBase), "");
      ::chmod((hostBase + "/locked").c_str(), 0755);
      continue;
    }
    ::lchown(hostBase.c_str(), nobody.user, nobody.group);
    // lchown changes a link itself and not its target, so the dangling link is handed over too.
    // The iterator does not go into linked directories by default, which keeps the walk inside the
    // tree.
    for (const auto& item : std::filesystem::recursive_directory_iterator(temp.path())) {
      ::lchown(item.path().c_str(), nobody.user, nobody.group);
    }
    ::chmod((hostBase + "/locked").c_str(), 0);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // Giving up root with setuid cannot be undone, so a child does it and the parent keeps the
    // rights it needs for the clean-up. The pipe is made first so that both processes hold it.
    pid_t child = ::fork();
    if (child == 0) {
      ::close(channel[0]);
      // The order matters: once the user is changed, the process may no longer change its groups,
      // so setuid comes last. Should a step fail, the text sent instead of the differences makes
      // the parent's check fail.
      std::string found = ::setgroups(0, nullptr) == 0 && ::setgid(nobody.group) == 0 && ::setuid(nobody.user) == 0
                              ? differences(hostBase)
                              : "cannot become nobody";
      std::size_t done = 0;
      // A write to a pipe may take only part of the bytes, so it is repeated from where it
      // stopped. The child then leaves through _exit, which runs no destructors: the TempDir it
      // inherited must not remove the tree the parent still uses.
      while (done < found.size()) {
        ssize_t put = ::write(channel[1], found.data() + done, found.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
      }
      ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its own writing end by now, since the pipe would otherwise never
    // report its end. It reads before it waits: a child with more to say than the pipe holds would
    // block in write and never exit.
    std::string found = testing::readAll(channel[0]);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(found, "");
    ::chmod((hostBase + "/locked").c_str(), 0755);
  }
#endif
}

}  // namespace
}  // namespace ordeline
