/*
 * Implements the data set's ownership. Channels are heap objects freed by the destructor, and
 * copies are built channel by channel through CopyOf. AddChannel keeps minCount and maxCount as
 * the smallest and largest channel count. The lookups match channels by type and a name filter,
 * returning the first match or collecting all of them.
 */
#include "KData.h"

#include <algorithm>

#include "KDataNames.h"

KData::KData(KDataType dataKind) : kind(dataKind) {}

// Delegates, so that the destructor frees the channels already copied should memory run out.
KData::KData(const KData* other) : KData(KDataType(other ? other->kind : 0)) {
  if (!other) return;
  minCount = other->minCount;
  maxCount = other->maxCount;
  channels.reserve(other->channels.size());
  for (const KDataChannel* c : other->channels) AddChannel(c->CopyOf());
}

KData::~KData() {
  for (KDataChannel*& c : channels) delete c;
}

KData* KData::CopyOf() const { return new KData(this); }

void KData::AddChannel(KDataChannel* channel) {
  if (!channel) return;
  // Held so that a push_back that runs out of memory frees the channel instead of leaking it;
  // released once the vector holds the pointer.
  std::unique_ptr<KDataChannel> added(channel);
  const bool firstChannel = channels.empty();
  channels.push_back(channel);
  added.release();
  // The first channel sets minCount outright, because the starting 0 would otherwise stay the
  // minimum: adding counts 5 then 3 gives a minimum of 3 and a maximum of 5.
  minCount = firstChannel ? channel->count : std::min(minCount, channel->count);
  maxCount = std::max(maxCount, channel->count);
}

void KData::Add(const KData* other) {
  if (!other) return;
  // Counted first and walked by index: adding a set to itself appends while it walks.
  const size_t n = other->channels.size();
  for (size_t i = 0; i < n; ++i) AddChannel(other->channels[i]->CopyOf());
}

Dovado::StringT<char> KData::GetInfo() const {
  Dovado::StringT<char> text;
  for (const KDataChannel* c : channels) {
    text += c->GetInfo();
    text += "\n";
  }
  return text;
}

KDataChannel* KData::GetChannel(const Dovado::StringT<char>& names, KParameterType type) const {
  if (names.IsEmpty()) return nullptr;
  for (KDataChannel* c : channels)
    if ((type == KPT_None || c->type == type) && KDataNameIsIn(c->name, names)) return c;
  return nullptr;
}

KDataChannel* KData::GetChannelFlexible(const Dovado::StringT<char>& names, KParameterType type) const {
  if (names.IsEmpty()) return nullptr;
  for (KDataChannel* c : channels)
    if (c->TypeIsCompatible(type) && KDataNameIsIn(c->name, names)) return c;
  return nullptr;
}

void KData::GetChannels(std::vector<KDataChannel*>& out, const Dovado::StringT<char>& names,
                        KParameterType type) const {
  if (names.IsEmpty()) return;
  for (KDataChannel* c : channels)
    if ((type == KPT_None || c->type == type) && KDataNameIsIn(c->name, names)) out.push_back(c);
}
