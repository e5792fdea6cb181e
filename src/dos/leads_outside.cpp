/*
 * Goes by the failure's dynamic type, so a sliced copy answers false.
 */
#include "dos/leads_outside.h"

#include "host/board_root.h"

namespace ordeline {

bool leadsOutside(const Failure& failure) { return dynamic_cast<const LeadsOutside*>(&failure) != nullptr; }

}  // namespace ordeline
