/*
 * Measures motion between the current frame and the previous one with OpticalFlowProesman and
 * writes it into the velocity channels of a copy of the current frame. Input 0 is fetched at three
 * times. Init requires the current and previous frames at the same size, and with one thread F
 * runs once over the whole image.
 */
#include "KEffectVectorFlow.h"

#include "KImage.h"
#include "OpticalFlowProesmans.h"

KEffectVectorFlow::KEffectVectorFlow() {
  ImagesInitialise(3);
  parameters.AddChapter("Vector Flow");
  parameters.AddSlider(&lambda, 30.0f, "Lambda", KId("Lamb"), KPFL_SoftMaximum, 0.0, 50.0);
  parameters.AddSliderInt(&levels, 4, "Levels", KId("Levl"), KPFL_SoftMaximum, 1, 20);
  parameters.AddSliderInt(&iterations, 2, "Iterations", KId("Iter"), KPFL_SoftMaximum, 1, 30);
  parameters.AddCheckbox(&useEstimate, false, "Use Estimate", KId("Estm"), KPFL_SoftMaximum, 1);
}

bool KEffectVectorFlow::GetFlag(KProcessFlag flag) { return flag == KPF_Velocity; }

// Slot 0 holds the current frame, 1 the previous and 2 the next. With a null array only the count
// of 3 is returned.
int KEffectVectorFlow::GetInputTimes(unsigned input, float time, float* times) {
  if (input != 0) return KEffectThreads::GetInputTimes(input, time, times);
  if (times) {
    times[0] = time;
    times[1] = time - 1.0f;
    times[2] = time + 1.0f;
  }
  return 3;
}

bool KEffectVectorFlow::Init(KImage* source) {
  KEffectImage::Init(source);
  if (!images || !images[0] || !images[0]->image || !images[1] || !images[1]->image) return false;
  return images[1]->SameSize(images[0]);
}

void KEffectVectorFlow::F(int, int, KImage* in, KImage* out) {
  OpticalFlowProesman flow(in->width, in->height);
  // Negative levels or iterations are passed as 0.
  const unsigned levelCount = levels > 0 ? unsigned(levels) : 0u;
  const unsigned iterationCount = iterations > 0 ? unsigned(iterations) : 0u;
  const bool measured = flow.Proesman(in, images[1], lambda, levelCount, iterationCount, useEstimate ? 1 : 0);
  const int w = in->width < out->width ? in->width : out->width;
  const int h = in->height < out->height ? in->height : out->height;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // When the flow fails, every velocity is written as zero. The flow arrays are indexed column
      // first.
      const float u = measured ? flow.forward->u[x][y] : 0.0f;
      const float v = measured ? flow.forward->v[x][y] : 0.0f;
      if (in->IsFloat()) {
        Dovado::FltPixel p;
        in->GetPixel(x, y, p);
        p.VelX = u;
        p.VelY = v;
        out->SetPixel(x, y, p);
      } else {
        Dovado::Pixel p;
        in->GetPixel(x, y, p);
        p.VelX = u;
        p.VelY = v;
        out->SetPixel(x, y, p);
      }
    }
  }
}
