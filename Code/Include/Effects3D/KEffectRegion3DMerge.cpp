/*
 * Builds a merge region from two region inputs. FRegion3D turns the "Combine" button into a merge
 * mode and checks the size of the tree it would build against a node bound. Only if that check
 * passes does it allocate a KRT_Merge KRegion3D. That region gets both inputs, the transform
 * matrix and the invert flag.
 */
#include "Effects3D/KEffectRegion3DMerge.h"

#include "Effects3D/KRegion3D.h"
#include "KCore.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

KEffectRegion3DMerge::KEffectRegion3DMerge() {
  parameters.AddRegion3D(reinterpret_cast<void**>(&input), "Region 1", 1, KPFL_MainInput);
  parameters.AddRegion3D(reinterpret_cast<void**>(&second), "Region 2", 2, KPFL_MainInput);
  // The button order fixes the index stored in combine: 0 Union, 1 Intersect, 2 Add, 3 Subtract, 4
  // Exclusive. FRegion3D relies on this order when it range-checks against
  // KRM_Union..KRM_Exclusive.
  parameters.AddButtons(&combine, 0, "Combine", KId("Comb"), KPFL_Notify, "Union", "Intersect", "Add", "Subtract",
                        "Exclusive", "[end]");
  parameters.AddChapter("Region Merge");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
}

const char* KEffectRegion3DMerge::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DMerge::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rMrg";
    case KPN_Help: return "Region 3D Merge";
    default: return "rMerge";
  }
}

KRegion3D* KEffectRegion3DMerge::FRegion3D() {
  // A connected number may carry any value; one past the five modes counts as a union.
  const KRegion3DMergeType mode = combine >= KRM_Union && combine <= KRM_Exclusive
                                      ? static_cast<KRegion3DMergeType>(combine)
                                      : KRM_Union;
  // Counted before the two trees are copied under the new region.
  const int64_t nodes = 1 + (input ? input->NodeCount() : 0) + (second ? second->NodeCount() : 0);
  // Example: an input of 3 nodes and a second input of 4 give 1 + 3 + 4 = 8. If the bound refuses
  // that count, nullptr is returned before any region is allocated.
  if (!KWorkBound::Check(nodes, kMaxRegionNodes, Name(KPN_DisplayName), "Output", "regions", stepFailure))
    return nullptr;
  auto* region = new KRegion3D(KRT_Merge);
  // The inputs keep their slots: input goes first and second goes second, together with the
  // clamped mode.
  region->SetInputs(input, second, mode);
  region->Set(transform.GetMatrix(), invert, KVector3(0, 0, 0));
  return region;
}
