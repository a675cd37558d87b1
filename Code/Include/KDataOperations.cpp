// The data tools' operations on whole data sets.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KData.h"
#include "KDataNames.h"
#include "KDataRecords.h"

// A channel is selected when its name passes the filter: "*", an exact name, or wildcard patterns.
bool KData::IsSelected(const KDataChannel& c, const Dovado::StringT<char>& filter) {
  return KDataNameIsIn(c.name, filter);
}

KData* KData::SetConstantOf(const KData* in, const KDataEffectSetConstantData& r) {
  // Each selected channel is replaced by its own operation result built from the same record.
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.SetConstantOf(r); });
}

KData* KData::SetRampOf(const KData* in, const KDataEffectSetRampData& r) {
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.SetRampOf(r); });
}

KData* KData::SetRandomOf(const KData* in, const KDataEffectSetRandomData& r) {
  // Each selected channel seeds the generator again, so channels of the same type and size get the
  // same values.
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.SetRandomOf(r); });
}

KData* KData::SetManualOf(const KData* in, const KDataEffectSetManualData& r) {
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.SetManualOf(r); });
}

KData* KData::ChangeTypeOf(const KData* in, const KDataEffectCopy& r) {
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.ChangeTypeOf(r); });
}

// The record is shared by every selected channel, so automatic ends written back by one channel
// are the values the next channel sees.
KData* KData::RemapOf(const KData* in, KDataEffectRemapData& r) {
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.RemapOf(r); });
}

KData* KData::SortOf(const KData* in, const KDataEffectSortData& r) {
  // Every sort type except follow-key sorts each selected channel by its own values, using only
  // the first direction and component.
  if (r.type != KDataEffectSortData::kFollowKey)
    return MapSelected(in, r.channels, [&r](const KDataChannel& c) {
      return c.SortOf(r.directions[0], r.components[0], r.point);
    });
  if (!in) return new KData(0);
  const KDataChannel* keys[3];
  // Up to three key channels found by name, each of any type. A key that is not found adds 0 at
  // its level.
  for (int k = 0; k < 3; ++k) keys[k] = in->GetChannel(r.keys[k], KPT_None);
  // With no key channel found, the data comes back as a plain copy.
  if (!keys[0] && !keys[1] && !keys[2]) return in->CopyOf();
  // Rows span minCount elements, which every channel has.
  const int n = in->minCount;
  std::vector<KValueIndexed> rows(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    KValueIndexed& row = rows[size_t(i)];
    for (int k = 0; k < 3; ++k)
      row.values[k] = keys[k] ? keys[k]->GetSortValue(i, r.directions[k], r.components[k], r.point) : 0.0f;
    row.index = i;
  }
  if (n > 1) KSortIndexedValues(rows);
  // Only the first n elements of a longer channel are reordered; the rest keep their places.
  return MapSelected(in, r.channels, [&rows, n](const KDataChannel& c) { return c.RemapOf(rows.data(), n); });
}

KData* KData::TransformOf(const KData* in, const KDataEffectTransformData& r) {
  // The weight channel is looked up once, by name and of any type, and the same channel is used
  // for every selected channel.
  const KDataChannel* weights = in ? in->GetChannel(r.multiplierName, KPT_None) : nullptr;
  return MapSelected(in, r.channels,
                     [&r, weights](const KDataChannel& c) { return c.TransformOf(r.transformation, weights); });
}

namespace {

// Operations: 0 sets, 1 adds, 2 subtracts, 3 multiplies, 4 divides, 5 raises to a power, 6 takes
// the modulo; any other number gives 0.
float Operate(int operation, float r, float v) {
  switch (operation) {
    case 0: return v;
    case 1: return r + v;
    case 2: return r - v;
    case 3: return r * v;
    case 4: return r / (v == 0.0f ? 1.0f : v);
    case 5: return std::pow(r, v);
    case 6: {
      // Like Div, a divisor of 0 counts as 1.
      const float d = v == 0.0f ? 1.0f : v;
      // The result moves toward the divisor's sign for a negative r: r = -1 and d = 3 give -1 + 3
      // = 2.
      return std::fmod(r, d) + (r < 0.0f ? d : 0.0f);
    }
    default: return 0.0f;
  }
}

}  // namespace

KData* KData::MathOf(const KData* in, const KDataEffectMathData& r) {
  // Both held until handed over: memory running out part-way frees them.
  std::unique_ptr<KData> out(in ? in->CopyOf() : new KData(0));
  // Without input or with an unusable result name, the result is a plain copy.
  if (!in || !KDataNameIsOk(r.resultName)) return out.release();
  const int n = in->minCount;
  // The result is a new Float channel of minCount elements, starting at zero.
  auto result = std::make_unique<KDataChannel>(r.resultName, KPT_Float, n);
  // The first value found is combined with operation 0, which sets it. Each later value uses the
  // operation stored with the value found before it.
  int pending = 0;
  for (int k = 0; k < KDataEffectMathData::kValues; ++k) {
    const KDataChannel* value = in->GetChannel(r.valueNames[k], KPT_None);
    // A name that is not found is skipped and leaves the pending operation unchanged.
    if (!value) continue;
    for (int i = 0; i < n; ++i) {
      // Example: value 2 with add 1 and multiply 3 gives 9, and then an add operation on the next
      // value 4 gives 13.
      const float v = (value->GetElementValue(i) + r.adds[k]) * r.multiplies[k];
      float& e = result->floatValues[size_t(i)];
      e = Operate(pending, e, v);
    }
    pending = r.operations[k];
  }
  out->AddChannel(result.release());
  return out.release();
}

KData* KData::ToolOf(const KData* in, const KDataEffectToolData&) { return in ? in->CopyOf() : new KData(0); }

// The output keeps copies of only the channels the filter does not select, in their original
// order.
KData* KData::DeleteOf(const KData* in, const KDataEffectDeleteData& r) {
  auto out = std::make_unique<KData>(0);  // held: memory running out part-way frees it
  if (!in) return out.release();
  for (const KDataChannel* c : in->channels)
    if (!IsSelected(*c, r.channels)) out->AddChannel(c->CopyOf());
  return out.release();
}

KData* KData::GrowOf(const KData* in, const KDataEffectGrowData& r) {
  return MapSelected(in, r.channels, [&r](const KDataChannel& c) { return c.GrowOf(r.grow); });
}
