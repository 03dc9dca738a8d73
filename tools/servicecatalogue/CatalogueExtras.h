// Products that only the online service offers: they are in its demo
// catalogue but not in the program's own demo library, so placing one
// fetches it from the service.
#pragma once

#include "DemoDesigns.h"

#include <vector>

namespace ZelDemo {

std::vector<ProductDesign> onlineOnlyDesigns();

} // namespace ZelDemo
