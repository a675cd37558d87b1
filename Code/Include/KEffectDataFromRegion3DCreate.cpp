/*
 * Measures a 3-D region at each point of a Float3 position channel in the input. It blends the
 * result into a Float value channel of the output copy, or into a new channel that is appended.
 * The blend mode, the inside value and the outside value are parameters, and the region is deleted
 * with the effect.
 */
#include "KEffectDataFromRegion3DCreate.h"

#include <algorithm>

#include "Effects3D/KRegion3D.h"
#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataFromRegion3DCreate::KEffectDataFromRegion3DCreate() {
  parameters.AddData(reinterpret_cast<void**>(&input), "Data", 1, 0x8);
  parameters.AddRegion3D(reinterpret_cast<void**>(&region), "Region", 2, 0x8);
  parameters.AddChapter("Data Region Create");
  positionName = "position";
  parameters.AddText(&positionName, "position", "Channel Name Position (3f in)", KId("CNPo"), 0x0, 1);
  valueName = "value";
  parameters.AddText(&valueName, "value", "Channel Name Region Value (1f out)", KId("CNRV"), 0x0, 1);
  parameters.AddButtons(&replaceType, kReplaceInRegion, "Replace Type", KId("ReRe"), 0x1, "Replace in Region",
                        "Replace All", "[end]");
  parameters.AddSlider(&value, 1.0f, "Value", KId("CNMa"), 0xc00, 0, 1);
  parameters.AddSlider(&valueOutside, 0.0f, "Value Outside Region", KId("CNMi"), 0xc00, 0, 1);
}

KEffectDataFromRegion3DCreate::~KEffectDataFromRegion3DCreate() { KSAFE_DELETE(region); }

const char* KEffectDataFromRegion3DCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dFReC";
    case KPN_Help: return "Sample Region";
    default: return "dFrom Region Create";
  }
}

KData* KEffectDataFromRegion3DCreate::FData() {
  KData* out = input ? input->CopyOf() : new KData(0);
  // Without a region or an input, the result is the input copy (or an empty set) unchanged.
  if (!region || !input) return out;
  // Positions are read from the input, but values are looked up in the output copy, which is
  // written in place.
  const KDataChannel* positions = input->GetChannelFlexible(positionName, KPT_Point3D);
  if (!positions) return out;
  const int n = positions->count;
  // An existing value channel is found in out, so its old values can be kept outside the region.
  KDataChannel* values = out->GetChannelFlexible(valueName, KPT_Float);
  bool all = replaceType == kReplaceAll;
  KDataChannel* made = nullptr;
  if (!values) {
    values = made = new KDataChannel(valueName, KPT_Float, n);
    // A new channel has no old values to keep, so it always blends from valueOutside.
    all = true;
  }
  // A value channel shorter than the positions is written only as far as it goes.
  const int count = std::min(n, values->count);
  for (int i = 0; i < count; ++i) {
    const float* p = &positions->floatValues[size_t(i) * size_t(positions->floatStride)];
    // m is the region's measure at the point and weights the blend.
    const float m = region->IsIn(KVector3(p[0], p[1], p[2]));
    float& v = values->floatValues[size_t(i) * size_t(values->floatStride)];
    const float base = all ? valueOutside : v;
    // With value 1, valueOutside 0 and m = 0.25, v becomes 0.25; in Replace in Region, m = 0
    // leaves v as it was.
    v = base + m * (value - base);
  }
  // A new channel is appended only after it is filled; an existing one was already changed in
  // place.
  if (made) out->AddChannel(made);
  return out;
}
