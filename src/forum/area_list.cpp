#include "forum/area_list.h"

namespace ordeline {

// Area list files arrive with a later change; until then a forum's area
// list is passed over.
void processAreaList(RunContext&, std::string_view) {}

}  // namespace ordeline
