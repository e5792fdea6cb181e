/*
 * Makes variants of a Disk by replacing entries in its table of functions with wrappers around the
 * old ones; entries that are not replaced work as before. failingDisk and actingDisk count the
 * calls of one entry and step in at the nth, while limitedDisk follows the write position of each
 * open file through five entries. Counts and positions sit behind shared pointers, so copies of a
 * returned Disk go on with the same state and do not start afresh.
 */
#include "support/failing_disk.h"

#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace ordeline::testing {

namespace {

// Wraps one call of the table: the calls before the nth go through.
template <typename Answer, typename... Args>
std::function<Answer(Args...)> failingFrom(std::function<Answer(Args...)> inner, int nth, Answer failed) {
  auto calls = std::make_shared<int>(0);
  return [inner = std::move(inner), nth, failed, calls](Args... args) {
    // With nth = 3, calls 1 and 2 go through and the third and later ones fail without reaching
    // the inner disk. An nth of 1 or less fails them all.
    if (++*calls >= nth) return failed;
    return inner(std::forward<Args>(args)...);
  };
}

}  // namespace

Disk failingDisk(Disk inner, DiskCall call, int nth, HostError error) {
  // Copied before the switch, which moves one function out of `inner`: the copy still has all the
  // others.
  Disk disk = inner;
  switch (call) {
    case DiskCall::write: disk.write = failingFrom(std::move(inner.write), nth, error); break;
    case DiskCall::sync: disk.sync = failingFrom(std::move(inner.sync), nth, error); break;
    case DiskCall::renameIn: disk.renameIn = failingFrom(std::move(inner.renameIn), nth, error); break;
    // openIn answers with a struct, so the failure is an Opened without an open file that carries
    // the error; status is treated likewise below.
    case DiskCall::openIn: disk.openIn = failingFrom(std::move(inner.openIn), nth, Opened{File{}, error}); break;
    case DiskCall::removeIn: disk.removeIn = failingFrom(std::move(inner.removeIn), nth, error); break;
    case DiskCall::setPermissions:
      disk.setPermissions = failingFrom(std::move(inner.setPermissions), nth, error);
      break;
    case DiskCall::status:
      disk.status = failingFrom(std::move(inner.status), nth, StatusAnswer{FileStatus{}, error});
      break;
  }
  return disk;
}

namespace {

// Wraps one call of the table: `counts` picks the calls that count.
template <typename Answer, typename... Args>
std::function<Answer(Args...)> actingAt(std::function<Answer(Args...)> inner, int nth, std::function<void()> action,
                                        std::function<bool(const Args&...)> counts) {
  auto calls = std::make_shared<int>(0);
  return [inner = std::move(inner), nth, action = std::move(action), counts = std::move(counts), calls](Args... args) {
    // The filter is asked first, so a call it turns down does not raise the count. The test is for
    // equality, so the action runs once, before the inner call, and later calls just pass through.
    // An nth of 0 never acts.
    if (counts(args...) && ++*calls == nth) action();
    return inner(std::forward<Args>(args)...);
  };
}

bool named(const std::string& wanted, std::string_view name) { return wanted.empty() || name == wanted; }

}  // namespace

// The name is used for renameIn, openIn, removeIn and status; write, sync and setPermissions carry
// no name to compare, so for them every call counts.
Disk actingDisk(Disk inner, DiskCall call, int nth, std::function<void()> action, std::string name) {
  Disk disk = inner;
  auto always = [](const auto&...) { return true; };
  switch (call) {
    // The braces keep this argument out of template deduction: Args comes from the inner function
    // alone, and the lambda is then converted to the matching std::function.
    case DiskCall::write: disk.write = actingAt(std::move(inner.write), nth, std::move(action), {always}); break;
    case DiskCall::sync: disk.sync = actingAt(std::move(inner.sync), nth, std::move(action), {always}); break;
    case DiskCall::setPermissions:
      disk.setPermissions = actingAt(std::move(inner.setPermissions), nth, std::move(action), {always});
      break;
    case DiskCall::renameIn:
      disk.renameIn = actingAt(std::move(inner.renameIn), nth, std::move(action),
                               {[name](File, const std::string&, const std::string& to) { return named(name, to); }});
      break;
    case DiskCall::openIn:
      disk.openIn = actingAt(std::move(inner.openIn), nth, std::move(action),
                             {[name](File, const std::string& file, const WriteOpening&) { return named(name, file); }});
      break;
    case DiskCall::removeIn:
      disk.removeIn = actingAt(std::move(inner.removeIn), nth, std::move(action),
                               {[name](File, const std::string& file) { return named(name, file); }});
      break;
    case DiskCall::status:
      disk.status = actingAt(std::move(inner.status), nth, std::move(action),
                             {[name](const HostPath& path) { return named(name, lastName(path)); }});
      break;
  }
  return disk;
}

// With a limit of 100 and a position of 90, a write of 20 bytes puts 10 on the inner disk, moves
// the position to 100 and answers `error`. The next write has no room and passes nothing on. The
// limit holds for positions, so rewriting bytes below it still works.
Disk limitedDisk(Disk inner, std::int64_t limit, HostError error) {
  // Where each open file's next write goes, by handle.
  auto positions = std::make_shared<std::map<int, std::int64_t>>();
  Disk disk = inner;
  disk.openIn = [open = inner.openIn, positions](File directory, const std::string& name, const WriteOpening& how) {
    Opened opened = open(directory, name, how);
    // A new opening starts at 0, also when the host gives out a handle number that was used
    // before.
    if (opened.file.isOpen()) (*positions)[opened.file.handle] = 0;
    return opened;
  };
  disk.seek = [seek = inner.seek, positions](File file, std::int64_t offset) {
    HostError failed = seek(file, offset);
    // A refused seek leaves the position as it was.
    if (!failed) (*positions)[file.handle] = offset;
    return failed;
  };
  // Reading moves the same file position that the next write uses, so it has to be counted too.
  disk.read = [read = inner.read, positions](File file, char* into, std::size_t size) {
    ReadAnswer answer = read(file, into, size);
    (*positions)[file.handle] += static_cast<std::int64_t>(answer.size);
    return answer;
  };
  disk.write = [write = inner.write, positions, limit, error](File file, const char* bytes, std::size_t size) {
    std::int64_t& at = (*positions)[file.handle];
    const std::int64_t room = limit - at;
    // Compared as signed numbers: after a seek past the limit the room is negative, and as an
    // unsigned number it would look huge.
    if (room >= static_cast<std::int64_t>(size)) {
      HostError failed = write(file, bytes, size);
      if (!failed) at += static_cast<std::int64_t>(size);
      return failed;
    }
    // The part that fits is written first. If even that fails, the position stays, and the caller
    // still gets `error`, not the inner disk's answer.
    if (room > 0 && !write(file, bytes, static_cast<std::size_t>(room))) at = limit;
    return error;
  };
  disk.close = [close = inner.close, positions](File file) {
    // Forgotten before the close, after which the handle number may be given out again.
    positions->erase(file.handle);
    return close(file);
  };
  return disk;
}

}  // namespace ordeline::testing
