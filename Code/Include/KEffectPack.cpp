/*
 * Threaded tool that draws the shapes packed by its KEffectPackData member. Init builds and grows
 * the items for the input, or empties them when there is no image. Step 0 clears the output on one
 * thread, and step 1 draws every item into one band of kBandRows rows per thread. Done frees the
 * packing maps.
 */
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
    // With no image the last request's items are dropped, so step 1 draws nothing.
    pack.items.clear();
  }
  // Grow returns at once on an empty list.
  pack.Grow(image && image->image ? frameAspect : 1.0f);
  return true;
}

void KEffectPack::F(int step, int thread, KImage*, KImage* out) {
  if (!out || !out->image) return;
  if (step == 0) {
    out->Clear();
    return;
  }
  // Thread 2 owns rows 32 to 47; with height 40 the band is clipped to 32 to 39.
  const int first = thread * kBandRows;
  const int last = std::min(first + kBandRows, out->height) - 1;
  // Only a thread past the last row gets an empty band.
  if (first > last) return;
  for (const KEffectPackShape& item : pack.items)
    out->DrawDot(item.position, item.size, 0.0f, true, pack.superSampling, pack.ShapeTypeUsed(), pack.colourMode,
                 pack.overlapMode, item.colour, pack.shapeImage, first, last);
}

void KEffectPack::Done(KImage** images) {
  pack.Done();
  KEffectImage::Done(images);
}
