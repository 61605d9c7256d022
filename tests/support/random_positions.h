// Random sparse legal positions for the tests: both kings and one to three
// other men, White to move, at least one legal move; reproducible from a seed.
#pragma once

#include <string>
#include <vector>

namespace oracle {

std::vector<std::string> RandomSmallPositions(int wanted, unsigned seed);

}  // namespace oracle
