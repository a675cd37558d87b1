#include "KEffectDataMerge.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

KEffectDataMerge::KEffectDataMerge() {
  static const char* const labels[8] = {"Data 1 (in)", "Data 2 (in)", "Data 3 (in)", "Data 4 (in)",
                                        "Data 5 (in)", "Data 6 (in)", "Data 7 (in)", "Data 8 (in)"};
  for (int k = 0; k < 8; ++k) parameters.AddData(reinterpret_cast<void**>(&sets[k]), labels[k], uint32_t(k + 1), 0x8);
  parameters.AddChapter("Data Merge");
}

const char* KEffectDataMerge::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dMrg";
    case KPN_Help: return "Data Merge";
    default: return "dMerge";
  }
}

KData* KEffectDataMerge::FData() {
  // Counted before anything is copied: a tool fed several times by the one before it multiplies
  // its set a step.
  int64_t channels = 0;
  int64_t elements = 0;
  for (const KData* set : sets) {
    if (!set) continue;
    channels = KWorkBound::Sum(channels, int64_t(set->channels.size()));
    elements = KWorkBound::Sum(elements, KDataElementCount(set));
  }
  const char* tool = Name(KPN_DisplayName);
  if (!KWorkBound::Check(channels, kMaxDataChannels, tool, "Output", "channels", stepFailure) ||
      !KWorkBound::Check(elements, kMaxDataElements, tool, "Output", "elements", stepFailure))
    return new KData(0);
  auto* out = new KData(0);
  for (const KData* set : sets) out->Add(set);
  return out;
}

KEffectDataMerge::~KEffectDataMerge() {
  // The tool frees the inputs it wrote; whatever is still held goes with the effect.
  for (KData*& set : sets) KSAFE_DELETE(set);
}
