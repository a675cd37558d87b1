#pragma once
// A data set: an ordered list of owned channels, with the smallest and largest element count
// among them. Operations never change a set in place; they build a new one, and every copy is
// deep.
#include <Dovado/StringT.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "KDataChannel.h"
#include "KParameterType.h"

typedef int32_t KDataType;

struct KDataEffectSetConstantData;
struct KDataEffectSetRampData;
struct KDataEffectSetRandomData;
struct KDataEffectSetManualData;
struct KDataEffectCopy;
struct KDataEffectRemapData;
struct KDataEffectSortData;
struct KDataEffectTransformData;
struct KDataEffectMathData;
struct KDataEffectToolData;
struct KDataEffectDeleteData;
struct KDataEffectGrowData;

class KData {
 public:
  KDataType kind;
  std::vector<KDataChannel*> channels;
  int minCount = 0;
  int maxCount = 0;

  explicit KData(KDataType kind);
  // Deep copy; a null source gives an empty set of kind 0.
  explicit KData(const KData* other);
  KData(const KData&) = delete;
  KData& operator=(const KData&) = delete;
  ~KData();

  KData* CopyOf() const;

  // Takes ownership and updates both counts; null is ignored. A channel there is no room for is
  // freed, the counts unchanged.
  void AddChannel(KDataChannel* channel);
  // Appends copies of other's channels, in order.
  void Add(const KData* other);

  // One GetInfo line per channel, each ending in "\n".
  Dovado::StringT<char> GetInfo() const;

  // The first channel whose type is type (any for 0) and whose name the filter names selects;
  // null for an empty filter or no match. The set keeps ownership.
  KDataChannel* GetChannel(const Dovado::StringT<char>& names, KParameterType type) const;
  // As GetChannel, with any channel that can serve the type (KDataChannel::TypeIsCompatible).
  KDataChannel* GetChannelFlexible(const Dovado::StringT<char>& names, KParameterType type) const;
  // Appends every channel GetChannel would accept, in order.
  void GetChannels(std::vector<KDataChannel*>& out, const Dovado::StringT<char>& names, KParameterType type) const;

  // ---- the data tools' operations. Each builds a new set of kind 0 (a null input counts as
  // empty): a channel the filter selects is replaced by the channel operation's result, every
  // other channel is copied, in order.
  static KData* SetConstantOf(const KData* in, const KDataEffectSetConstantData& record);
  static KData* SetRampOf(const KData* in, const KDataEffectSetRampData& record);
  static KData* SetRandomOf(const KData* in, const KDataEffectSetRandomData& record);
  static KData* SetManualOf(const KData* in, const KDataEffectSetManualData& record);
  static KData* ChangeTypeOf(const KData* in, const KDataEffectCopy& record);
  static KData* RemapOf(const KData* in, KDataEffectRemapData& record);
  static KData* SortOf(const KData* in, const KDataEffectSortData& record);
  static KData* TransformOf(const KData* in, const KDataEffectTransformData& record);
  // A deep copy of the input with the result channel appended.
  static KData* MathOf(const KData* in, const KDataEffectMathData& record);
  // A deep copy of the input.
  static KData* ToolOf(const KData* in, const KDataEffectToolData& record);
  // The channels the filter does not select.
  static KData* DeleteOf(const KData* in, const KDataEffectDeleteData& record);
  static KData* GrowOf(const KData* in, const KDataEffectGrowData& record);

  // The selection idiom: op(channel) for every selected channel, a copy of every other.
  template <class Op>
  static KData* MapSelected(const KData* in, const Dovado::StringT<char>& filter, Op op) {
    auto out = std::make_unique<KData>(0);  // held: memory running out part-way frees it
    if (!in) return out.release();
    for (const KDataChannel* c : in->channels) out->AddChannel(IsSelected(*c, filter) ? op(*c) : c->CopyOf());
    return out.release();
  }
  static bool IsSelected(const KDataChannel& c, const Dovado::StringT<char>& filter);
};
