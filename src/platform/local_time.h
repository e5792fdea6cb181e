#pragma once

// The host's local time, read under one lock of the run's own. The C
// library's local-time lock is process-wide: a child made while another
// thread held it would hang in the first time conversion it makes. Taking
// ours around making a child keeps every thread of the run out of it then.

#include <ctime>
#include <mutex>

namespace ordeline {

// localtime_r, with the run's local-time lock held.
bool readLocalTime(std::time_t moment, std::tm& local) noexcept;

// Held while a child process is made; no thread reads local time meanwhile.
std::unique_lock<std::mutex> holdLocalTime();

}  // namespace ordeline
