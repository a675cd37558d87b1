#pragma once
// The dormant effects entered as tools of the test executable only, under "TalvixTest." IDs, so
// that end-to-end tests render them through the host. The plug-in enters none of them.
#include <string>

namespace DormantTestTools {

// Enters every test tool once; later calls do nothing. False when an entry failed.
bool Enter();

// "TalvixTest." followed by the algorithm class's name, e.g. Id("KEffectWeave").
inline std::string Id(const char* effectClass) { return std::string("TalvixTest.") + effectClass; }

}  // namespace DormantTestTools
