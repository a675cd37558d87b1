#pragma once
// A data set: an ordered list of owned channels, with the smallest and largest element count
// among them. Operations never change a set in place; they build a new one, and every copy is
// deep.
#include <Dovado/StringT.h>

#include <cstdint>
#include <vector>

#include "KDataChannel.h"
#include "KParameterType.h"

typedef int32_t KDataType;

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

  // Takes ownership and updates both counts; null is ignored.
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
};
