#include <malloc.h>

#include "host/memory.h"

namespace ordeline {

void keepFreedMemory() { mallopt(M_TRIM_THRESHOLD, 16 << 20); }

}  // namespace ordeline
