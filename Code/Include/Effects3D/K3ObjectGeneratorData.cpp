/*
 * Holds the generator block's region test and the per-element range amounts taken from KGrow.
 */
#include "Effects3D/K3ObjectGeneratorData.h"

#include "Effects3D/KRegion3D.h"
#include "KGrowData.h"

void K3ObjectGeneratorData::PreProces() { regionFlag = region && region->GetType() != KRT_None; }

float K3ObjectGeneratorData::Weight(float x, float y, float z) const {
  // Without the flag every point weighs 1, even when a region is connected.
  return regionFlag && region ? region->IsIn(KVector3(x, y, z)) : 1.0f;
}

std::vector<float> K3RangeAmounts(int n, const KGrowData& range) {
  std::vector<float> amounts;
  if (n < 1) return amounts;
  const KGrow grow(n, range);
  amounts.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    float low = 0.0f, high = 0.0f;
    grow.Get(i, low, high);
    // low 0.2 and high 1 give 0.8; low 0 and high 0.6 give 0.6.
    amounts[size_t(i)] = high < 1.0f ? high : 1.0f - low;
  }
  return amounts;
}
