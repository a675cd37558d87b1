#pragma once
// The runner of the kind that renders a computed shape group over its source: one pass of one
// chunk, which copies the source into the destination and renders the group that the effect's
// FShape makes (effects other than image-shape effects have none).
#include "KProcessImage.h"

class KProcessImageShape : public KProcessImage {
 public:
  KProcessImageShape(KImage* source, KImage** destination, KEffectImage* effect, KProcessImageData& data);

  void DoThread(int chunk, int pass) override;
};
