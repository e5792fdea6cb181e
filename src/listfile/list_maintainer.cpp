#include "listfile/list_maintainer.h"

namespace ordeline {

void maintainList(RunContext&, FileArea) {}

}  // namespace ordeline
