#include "KEffectPack.h"

#include <algorithm>

#include "KImage.h"

KEffectPack::KEffectPack() {
  parameters.AddChapter("Pack");
  pack.ParameterListAdd(parameters);
}

const char* KEffectPack::Category() { return "Talvix\\Image"; }

const char* KEffectPack::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pck";
    default: return "Pack";
  }
}

bool KEffectPack::Init(KImage* image) {
  KEffectImage::Init(image);
  if (image && image->image) {
    pack.Init(image);
  } else {
    pack.Done();
    pack.items.clear();
  }
  pack.Grow(image && image->image ? frameAspect : 1.0f);
  return true;
}

void KEffectPack::F(int step, int thread, KImage*, KImage* out) {
  if (!out || !out->image) return;
  if (step == 0) {
    out->Clear();
    const int bands = (out->height + kBandRows - 1) / kBandRows;
    m_Bands.assign(size_t(bands), {});
    for (int i = 0; i < int(pack.items.size()); ++i) {
      int y0, y1;
      if (!KImageDotRows(pack.items[size_t(i)].position, pack.items[size_t(i)].size, true, out->height, y0, y1)) continue;
      for (int b = y0 / kBandRows; b <= std::min(bands - 1, y1 / kBandRows); ++b) m_Bands[size_t(b)].push_back(i);
    }
    return;
  }
  const int first = thread * kBandRows;
  const int last = std::min(first + kBandRows, out->height) - 1;
  if (first > last || thread >= int(m_Bands.size())) return;
  for (const int i : m_Bands[size_t(thread)]) {
    const KEffectPackShape& item = pack.items[size_t(i)];
    out->DrawDot(item.position, item.size, 0.0f, true, pack.superSampling, pack.ShapeTypeUsed(), pack.colourMode,
                 pack.overlapMode, item.colour, pack.shapeImage, first, last);
  }
}

void KEffectPack::Done(KImage** images) {
  pack.Done();
  m_Bands.clear();
  KEffectImage::Done(images);
}
