#pragma once

#include "text/failure.h"

namespace ordeline {

// Whether a change was refused because its file lies outside the board:
// a link planted in the board, never written through.
bool leadsOutside(const Failure& failure);

}  // namespace ordeline
