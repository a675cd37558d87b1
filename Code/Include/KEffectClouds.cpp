/*
 * Passes every pixel through unchanged, and Init and Done only defer to the image base.
 */
#include "KEffectClouds.h"

#include "KImage.h"

KEffectClouds::KEffectClouds() { parameters.AddChapter("Clouds"); }

bool KEffectClouds::Init(KImage* source) {
  KEffectImage::Init(source);
  return true;
}

void KEffectClouds::Done(KImage** destination) { KEffectImage::Done(destination); }

Dovado::Pixel KEffectClouds::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  in->GetPixel(x, y, p);
  return p;
}

Dovado::FltPixel KEffectClouds::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  return p;
}
