#pragma once
// The base of every effect that produces an image. It declares the image output, keeps the
// buffer images of effects that read several frames and the previous output for trails, and
// remembers the geometry of the image handed to Init.
#include "KEffect.h"

class KImage;

class KEffectImage : public KEffect {
 public:
  int imageCount = 0;
  // imageCount owned slots, each holding an owned image or null; null when the count is below 1.
  KImage** images = nullptr;
  KImage* trails = nullptr;
  float pixelAspect = 1.0f;
  float frameAspect = 1.0f;
  int width = 0;
  int height = 0;

  KEffectImage();
  ~KEffectImage();

  // Called once from the constructor of an effect that reads several frames.
  void ImagesInitialise(int count);
  // Deletes the image in every buffer slot and empties the slot. Runs from Done, and from every
  // path of a request that ends without Done, so that no frame outlives its request.
  void ImagesRelease();

  bool Init(KImage* source) override;
  void Done(KImage** destination) override;

  // Keeps the given image (null allowed) in place of the present one, which is deleted.
  void BufferTrailsSet(KImage* image);
  KImage* BufferTrailsGet() const { return trails; }
};
