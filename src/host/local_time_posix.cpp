#include <time.h>

#include "host/local_time.h"

namespace ordeline {

namespace {

// One for the process, as the C library's own lock is: it stands for it.
std::mutex& localTimeLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::optional<LocalMoment> localMoment(std::int64_t seconds) {
  time_t moment = static_cast<time_t>(seconds);
  struct tm local {};
  {
    std::lock_guard<std::mutex> held(localTimeLock());
    if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  }
  return LocalMoment{local.tm_year + 1900, local.tm_mon + 1,  local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,      static_cast<std::int32_t>(local.tm_gmtoff)};
}

std::unique_lock<std::mutex> holdLocalTime() { return std::unique_lock<std::mutex>(localTimeLock()); }

}  // namespace ordeline
