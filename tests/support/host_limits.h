#pragma once

namespace ordeline::testing {

// Whether this host holds a process to its address-space limit. Under a
// user-mode emulator the limit is the emulator's to ignore (it would starve
// the emulator itself): there the cap cannot bite, though the work budget
// still decides every entry.
bool hostEnforcesAddressSpaceLimit();

}  // namespace ordeline::testing
