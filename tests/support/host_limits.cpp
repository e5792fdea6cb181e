#include "support/host_limits.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace ordeline::testing {

#ifdef _WIN32
// No fork, no RLIMIT_AS: the work is no copy of the run held to a limit.
bool hostEnforcesAddressSpaceLimit() { return false; }
#else
bool hostEnforcesAddressSpaceLimit() {
  pid_t child = ::fork();
  if (child < 0) return true;
  if (child == 0) {
    // Already past 1 MiB of address space: any new mapping must fail.
    struct rlimit tiny = {1 << 20, 1 << 20};
    if (::setrlimit(RLIMIT_AS, &tiny) != 0) ::_exit(2);
    void* block = std::malloc(64 << 20);
    ::_exit(block == nullptr ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  // Only a block that was granted says the limit is ignored; a sanitizer's
  // allocator ends the child instead of returning null.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}
#endif

}  // namespace ordeline::testing
