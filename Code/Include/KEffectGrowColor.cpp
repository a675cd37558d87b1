/*
 * Fills transparent areas by alternating two kinds of step. An even step makes one blur of the
 * current result. The odd step after it composites every row of the result over that blur, one
 * thread per row. The loop runs on shared flags: a row whose alpha stays below "Iteration
 * Interrupt" sets again, and the next blur step turns a clear again into stop, after which every
 * later step does nothing. Done then un-premultiplies the colours against the threshold.
 */
#include "KEffectGrowColor.h"

#include <cmath>

#include "KCore.h"
#include "KImage.h"

namespace {
// Blur sizes are in 720ths of the width: past a thousand widths every blur is flat already.
constexpr double kWidestBlur = 720.0 * 1000.0;
constexpr int kBlurType = 9;
constexpr int kGaussian = 4;
}  // namespace

KEffectGrowColor::KEffectGrowColor() {
  parameters.AddChapter("Grow Color");
  parameters.AddSliderInt(&iterations, 8, "Iterations", KId("Iter"), KPFL_SoftMaximum, 1, 16);
  parameters.AddSlider(&interrupt, 0.05f, "Iteration Interrupt", KId("ItIn"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&lockXY, true, "Lock X/Y", KId("ReLo"), KPFL_Notify, 1);
  parameters.AddSlider(&resolution, 1.5f, "Resolution", KId("Reso"), KPFL_SoftMaximum, 0.5, 5.0);
  parameters.AddSlider(&resolutionY, 1.5f, "Resolution Y", KId("ResY"), KPFL_SoftMaximum, 0.5, 5.0);
  parameters.AddSlider(&exponent, 2.0f, "Iteration Exponent", KId("Expo"), KPFL_SoftMaximum, 1.0, 5.0);
  parameters.AddSlider(&threshold, 0.005f, "Threshold", KId("Thre"), 0, 0.001, 0.1);
  parameters.AddSlider(&thresholdSoftness, 0.005f, "Threshold Softness", KId("ThSo"), 0, 0.001, 0.1);
}

KEffectGrowColor::~KEffectGrowColor() { KSAFE_DELETE(blurred); }

const char* KEffectGrowColor::Category() { return "Talvix\\Image"; }

const char* KEffectGrowColor::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "GrwC";
    case KPN_Help: return "Fill transparent parts by extending the edge color";
    default: return "Grow Color";
  }
}

KMessageList* KEffectGrowColor::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("ReLo")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("ResY"), value.number ? 0.0f : 1.0f));
  return messages;
}

bool KEffectGrowColor::Init(KImage* image) {
  KEffectThreads::Init(image);
  KSAFE_DELETE(blurred);
  // Clearing stop and setting again lets the first blur step run.
  stop = false;
  again = true;
  return true;
}

void KEffectGrowColor::Blur(int step, KImage* in, KImage* out) {
  // Step 0 starts the result from the input; each later blur reads the result of the previous
  // composite.
  if (step == 0) out->CopyFrom(in);
  // If no row of the last composite was still thin, every remaining step returns at once from here
  // on.
  stop = !again;
  if (stop) return;
  // The radius grows geometrically with each pass: step 6 is pass 3, so with resolution 1.5 and
  // exponent 2 the blur is 1.5 × 8 = 12.
  const double f = std::pow(double(exponent), double(step / 2));
  const double rx = double(resolution) * f;
  const double ry = lockXY ? rx : double(resolutionY) * f;
  KSAFE_DELETE(blurred);
  // Blurs wider than the image are flat: the last pass that can change anything has been made.
  if (!(rx <= kWidestBlur) || !(ry <= kWidestBlur)) {
    // The negated test stops on NaN radii too.
    stop = true;
    return;
  }
  blurred = out->BlurOf(rx, ry, kBlurType, 15, 1.0, 1.0);
  // A host without that blur kind gets its Gaussian, the nearest it has.
  if (!blurred) blurred = out->BlurOf(rx, ry, kGaussian, 15, 1.0, 1.0);
  if (!blurred) stop = true;
  // Cleared before the row steps, so only rows still thin after this pass set it again.
  again = false;
}

void KEffectGrowColor::Composite(int y, KImage* out) {
  if (!blurred || y < 0 || y >= out->height || y >= blurred->height) return;
  Dovado::FltPixel o, b;
  bool below = false;
  for (int x = 0; x < out->width && x < blurred->width; ++x) {
    out->GetPixel(x, y, o);
    // Only partly transparent pixels change: the result stays in front and the blur shows through
    // by 1 − alpha, in premultiplied form.
    if (o.A < 1.0f) {
      blurred->GetPixel(x, y, b);
      const float k = 1.0f - o.A;
      o.R += b.R * k;
      o.G += b.G * k;
      o.B += b.B * k;
      o.A += b.A * k;
      out->SetPixel(x, y, o);
      // The value written to integer images, so that both depths stop alike.
      out->GetPixel(x, y, o);
    }
    if (o.A < interrupt) below = true;
  }
  if (below) again = true;
}

void KEffectGrowColor::F(int step, int thread, KImage* in, KImage* out) {
  if (!out || !out->image) return;
  if (step % 2 == 0) {
    if (!stop && in && in->image) Blur(step, in, out);
    return;
  }
  if (!stop) Composite(thread, out);
}

void KEffectGrowColor::Done(KImage** out) {
  KSAFE_DELETE(blurred);
  KImage* image = out ? *out : nullptr;
  if (image && image->image) {
    // Alpha at or above threshold + softness becomes opaque. Between threshold and that sum, alpha
    // ramps from 0 to 1; with 0.005 and 0.005, an alpha of 0.0075 gives 0.5. Below the threshold
    // the pixel is cleared. With a softness of 0 the middle branch is never reached, so it never
    // divides by it.
    const float full = threshold + thresholdSoftness;
    Dovado::FltPixel p;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        image->GetPixel(x, y, p);
        const float a = p.A;
        if (a >= full) {
          p.R /= a;
          p.G /= a;
          p.B /= a;
          p.A = 1.0f;
        } else if (a >= threshold && a > 0.0f) {
          const float f = (a - threshold) / thresholdSoftness;
          p.R *= f / a;
          p.G *= f / a;
          p.B *= f / a;
          p.A = f;
        } else {
          p.R = p.G = p.B = p.A = 0.0f;
        }
        image->SetPixel(x, y, p);
      }
  }
  KEffectThreads::Done(out);
}
