#pragma once

#include <vector>

namespace zuna::charts {

// Sideways offsets (same unit as the input) for dots of one diameter along a line, so that no
// two dots overlap and each stays as close to the line as it can. A swarm wider than
// max_offset on either side is squeezed as a whole into that width; its dots then overlap.
std::vector<double> swarm_offsets(const std::vector<double>& positions, double diameter,
                                  double max_offset);

}  // namespace zuna::charts
