#pragma once

#include <stdexcept>
#include <string>

namespace ordeline {

// The one way a platform operation reports that it could not do its job.
// The area's error trap catches it; outside every trap it ends the run.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace ordeline
