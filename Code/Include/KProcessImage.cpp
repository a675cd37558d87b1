#include "KProcessImage.h"

#include "KEffectImage.h"
#include "KImage.h"

KProcessImage::KProcessImage(KImage* sourceImage, KImage** destinationSlot, KEffectImage* effectImage,
                             KProcessImageData& settings)
    : effect(effectImage), source(sourceImage), destination(destinationSlot), data(settings) {
  if (const KImage* d = Destination()) {
    width = d->width;
    height = d->height;
    pixelAspect = d->PixelAspect();
    frameAspect = d->FrameAspect();
  }
  if (!(data.red || data.green || data.blue || data.alpha) || !effect) {
    passThrough = true;
    return;
  }
  passThrough = !effect->Init(source);
  doneOwed = true;
}

KProcessImage::~KProcessImage() {
  if (doneOwed) {
    // Finish did not run. Done still lets go of what Init made, but a throw must not leave a
    // destructor.
    try {
      effect->Done(destination);
    } catch (...) {
    }
  }
  // Done may not have run, or not to its end, for this request, yet the tool filled the buffer
  // slots for it.
  if (effect) effect->ImagesRelease();
}

void KProcessImage::Finish() {
  if (!doneOwed) return;
  doneOwed = false;
  effect->Done(destination);
}

void KProcessImage::Process() {
  for (int pass = 0; pass < GetStepCount(); ++pass) {
    const int chunks = GetThreadCount(pass);
    for (int chunk = 0; chunk < chunks; ++chunk) DoThread(chunk, pass);
  }
}

void KProcessImage::Done(int pass) {
  KImage* d = Destination();
  if (pass != GetStepCount() - 1 || !(data.blurSize > 0.0f) || !d) return;
  const int channels = (data.red ? 1 : 0) | (data.green ? 2 : 0) | (data.blue ? 4 : 0) | (data.alpha ? 8 : 0);
  KImage* blurred = d->BlurOf(data.blurSize, data.blurSize, data.quick ? 0 : 4, channels, 1.0, 1.0);
  // A blur the host cannot make (a size that is not finite) leaves the unblurred image rather
  // than none; memory running short throws.
  if (blurred) ImageReplace(destination, blurred);
}

int KProcessImage::SourceHeight() const { return source ? source->height : 0; }

int KProcessImage::DestinationHeight() const {
  const KImage* d = Destination();
  return d ? d->height : 0;
}

void KProcessImage::CopyRow(int y) const {
  KImage* d = Destination();
  if (d && source) d->CopyLineFrom(source, y);
}
