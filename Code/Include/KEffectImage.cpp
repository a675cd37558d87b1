/*
 * Base of image-producing effects: the constructor declares the one output, ImagesInitialise sizes
 * the buffer slots, Init records the source geometry, and Done and the destructor release the
 * buffered frames.
 */
#include "KEffectImage.h"

#include "KCore.h"
#include "KImage.h"

KEffectImage::KEffectImage() { outputs.AddImage(nullptr, "Output", 1, 1); }

KEffectImage::~KEffectImage() {
  ImagesRelease();
  delete[] images;
  KSAFE_DELETE(trails);
}

void KEffectImage::ImagesInitialise(int count) {
  ImagesRelease();
  delete[] images;
  images = nullptr;
  imageCount = count;
  // The () null-initialises the slots, so ImagesRelease can pass each one to KSAFE_DELETE.
  if (count >= 1) images = new KImage*[size_t(count)]();
}

void KEffectImage::ImagesRelease() {
  if (!images) return;
  for (int i = 0; i < imageCount; ++i) KSAFE_DELETE(images[i]);
}

bool KEffectImage::Init(KImage* source) {
  if (source) {
    frameAspect = source->FrameAspect();
    pixelAspect = source->PixelAspect();
    width = source->width;
    height = source->height;
  } else {
    frameAspect = 1.0f;
    pixelAspect = 1.0f;
  }
  return KEffect::Init(source);
}

void KEffectImage::Done(KImage** destination) {
  ImagesRelease();
  KEffect::Done(destination);
}

void KEffectImage::BufferTrailsSet(KImage* image) {
  // Setting the same image again must not delete it.
  if (image == trails) return;
  KSAFE_DELETE(trails);
  trails = image;
}
