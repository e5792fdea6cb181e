#include <time.h>

#include "host/local_time.h"

namespace ordeline {

std::optional<LocalMoment> localMoment(std::int64_t seconds) {
  time_t moment = static_cast<time_t>(seconds);
  struct tm local {};
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  return LocalMoment{local.tm_year + 1900, local.tm_mon + 1,  local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,      static_cast<std::int32_t>(local.tm_gmtoff)};
}

}  // namespace ordeline
