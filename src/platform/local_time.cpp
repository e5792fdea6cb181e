#include "platform/local_time.h"

#include <time.h>

namespace ordeline {

namespace {

// One for the process, as the C library's own lock is: it stands for it.
std::mutex& localTimeLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool readLocalTime(std::time_t moment, std::tm& local) noexcept {
  std::lock_guard<std::mutex> held(localTimeLock());
  return ::localtime_r(&moment, &local) != nullptr;
}

std::unique_lock<std::mutex> holdLocalTime() { return std::unique_lock<std::mutex>(localTimeLock()); }

}  // namespace ordeline
