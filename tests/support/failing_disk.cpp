#include "support/failing_disk.h"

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
    if (counts(args...) && ++*calls == nth) action();
    return inner(std::forward<Args>(args)...);
  };
}

bool named(const std::string& wanted, std::string_view name) { return wanted.empty() || name == wanted; }

std::string_view lastName(const HostPath& path) {
  std::size_t cut = path.rfind('/');
  return cut == HostPath::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
}

}  // namespace

Disk actingDisk(Disk inner, DiskCall call, int nth, std::function<void()> action, std::string name) {
  Disk disk = inner;
  auto always = [](const auto&...) { return true; };
  switch (call) {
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

}  // namespace ordeline::testing
