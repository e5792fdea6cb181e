#include "support/failing_disk.h"

#include <memory>
#include <utility>

namespace ordeline::testing {

namespace {

// Wraps one call of the table: the calls before the nth go through.
template <typename Answer, typename... Args>
std::function<Answer(Args...)> failingFrom(std::function<Answer(Args...)> inner, int nth, Answer failed) {
  auto calls = std::make_shared<int>(0);
  return [inner = std::move(inner), nth, failed, calls](Args... args) {
    if (++*calls >= nth) return failed;
    return inner(std::forward<Args>(args)...);
  };
}

}  // namespace

Disk failingDisk(Disk inner, DiskCall call, int nth, HostError error) {
  Disk disk = inner;
  switch (call) {
    case DiskCall::write: disk.write = failingFrom(std::move(inner.write), nth, error); break;
    case DiskCall::sync: disk.sync = failingFrom(std::move(inner.sync), nth, error); break;
    case DiskCall::renameIn: disk.renameIn = failingFrom(std::move(inner.renameIn), nth, error); break;
    case DiskCall::openIn: disk.openIn = failingFrom(std::move(inner.openIn), nth, Opened{File{}, error}); break;
    case DiskCall::removeIn: disk.removeIn = failingFrom(std::move(inner.removeIn), nth, error); break;
    case DiskCall::setPermissions:
      disk.setPermissions = failingFrom(std::move(inner.setPermissions), nth, error);
      break;
  }
  return disk;
}

}  // namespace ordeline::testing
