// The groups of measurements. Each function adds the cells of its tables; the photograph outlives them.
#pragma once

#include "picture.h"

namespace zokap::bench {

// Enough for a steady best time on a busy machine.
inline constexpr int ROUNDS = 15;

// Loads and saves against the peer.
void addPeerRaces(const Picture& photograph);

// Files, callbacks and the other containers against the buffer exports.
void addRouteRaces(const Picture& photograph);

// Eight threads against one, and large images against small ones.
void addThreadScaling(const Picture& photograph);
void addSizeScaling(const Picture& photograph);

// 16-bit lossless coding against the `jpeg` program.
void addLosslessRaces(const Picture& photograph);

// Flips, turns and conversion to grey against a plain copy.
void addBitmapRaces(const Picture& photograph);

}  // namespace zokap::bench
