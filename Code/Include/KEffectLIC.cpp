/*
 * Runs the KLic engine as a one-chunk threaded effect. Init passes the chosen algorithm, filter
 * and clamped length to the engine and prepares it with the source. F points the engine at the
 * output, computes it, then copies one input row into the output.
 */
#include "KEffectLIC.h"

#include "KImage.h"
#include "KParameter.h"

namespace {

// The engine's filter type of each "Filter" button.
constexpr int16_t kFilterTypes[] = {0, 1, 3, 2, 4, 5};
constexpr float kMaximumLength = 64.0f;

}  // namespace

KEffectLIC::KEffectLIC() {
  parameters.AddChapter("LIC");
  parameters.AddButtons(&type, 0, "Type", KId("Type"), KPFL_Notify, "LIC", "DDA", "[end]");
  parameters.AddButtons(&filter, 0, "Filter", KId("Fltr"), KPFL_Notify, "Box", "Smooth", "Astroid", "Triangle",
                        "Other", "Hanning", "[end]");
  parameters.AddSlider(&length, 1.0f, "Length", KId("FlLn"), KPFL_SoftMaximum, 0.0, 100.0);
  parameters.AddImage(&direction, "Direction", KId("Dire"), KPFL_Notify);
}

bool KEffectLIC::Init(KImage* source) {
  KEffectImage::Init(source);
  lic.params.algorithm = type == 1 ? 0 : 2;
  // Filter numbers outside the six buttons fall back to the first entry.
  lic.params.filterType = filter >= 0 && filter < 6 ? kFilterTypes[filter] : 0;
  // The walks read within a margin of 64 pixels around each block.
  float L = length;
  // The negated test also turns NaN into the 0.01 minimum.
  if (!(L >= 0.01f)) L = 0.01f;
  if (L > kMaximumLength) L = kMaximumLength;
  lic.params.filterLength = L;
  return lic.Prepare(source);
}

void KEffectLIC::F(int, int thread, KImage* in, KImage* out) {
  lic.destination = out;
  lic.Compute_image();
  // The row of this chunk (row 0) is the input's own.
  if (thread < 0 || thread >= in->height || thread >= out->height) return;
  // Only the columns both images have are copied, as float or integer pixels to match the input.
  const int w = in->width < out->width ? in->width : out->width;
  for (int x = 0; x < w; x++) {
    if (in->IsFloat()) {
      Dovado::FltPixel p;
      in->GetPixel(x, thread, p);
      out->SetPixel(x, thread, p);
    } else {
      Dovado::Pixel p;
      in->GetPixel(x, thread, p);
      out->SetPixel(x, thread, p);
    }
  }
}
