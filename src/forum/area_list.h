#pragma once

#include <string_view>

#include "run/run_context.h"

namespace ordeline {

// Hands every usable line of a forum's area list file to the list
// maintenance, in file order.
void processAreaList(RunContext& context, std::string_view path);

}  // namespace ordeline
