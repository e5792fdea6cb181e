// The host's local time agrees with itself: the fields of a moment, less
// its offset east of UTC, are that moment, in every year the board's files
// may carry.

#include "host/local_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>

namespace ordeline {
namespace {

std::int64_t secondsOf(const LocalMoment& local) {
  std::chrono::sys_days day = std::chrono::year{local.year} / local.month / local.day;
  return std::int64_t{day.time_since_epoch().count()} * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
}

TEST(LocalMoment, TheFieldsLessTheOffsetAreTheMoment) {
  std::set<std::int32_t> offsets;
  // From 1975 to 2035, a moment every 97 hours and 13 minutes: every month
  // of every year is met at all hours, both sides of each change of time.
  for (std::int64_t moment = 157'766'400; moment < 2'082'758'400; moment += 97 * 3600 + 13 * 60) {
    std::optional<LocalMoment> local = localMoment(moment);
    ASSERT_TRUE(local.has_value()) << moment;
    EXPECT_EQ(secondsOf(*local) - local->offsetSeconds, moment) << moment;
    EXPECT_LE(local->offsetSeconds < 0 ? -local->offsetSeconds : local->offsetSeconds, 14 * 3600) << moment;
    offsets.insert(local->offsetSeconds);
  }
  // A zone changes its offset a few times at most: summer time, and a
  // change of rules now and then.
  EXPECT_LE(offsets.size(), 6u);
}

}  // namespace
}  // namespace ordeline
