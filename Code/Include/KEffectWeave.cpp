#include "KEffectWeave.h"

#include <cmath>

#include "KImage.h"

KEffectWeave::KEffectWeave() {
  parameters.AddChapter("Weave");
  parameters.AddSliderInt(&columns, 16, "Horizontal", KId("NuHo"), 2048, 1, 32);
  parameters.AddSliderInt(&rows, 12, "Vertical", KId("NuVe"), 2048, 1, 32);
  parameters.AddImage(reinterpret_cast<void**>(&second), "Second image", 2, 8);
}

const char* KEffectWeave::Category() { return "Talvix\\Image"; }

const char* KEffectWeave::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Wve";
    case KPN_Help: return "Checkerboard of the image and a second image";
    default: return "Weave";
  }
}

bool KEffectWeave::Init(KImage* source) {
  KEffectImage::Init(source);
  other = second ? second : source;
  return true;
}

namespace {

// The cell index of a position: truncation of count x position / size in float terms, counted
// in 64 bits so that a typed count far beyond the slider cannot overflow.
long long Cell(int count, int position, int size) {
  if (size <= 0) return 0;
  const double v = std::trunc(double(float(double(count) * double(position)) / float(size)));
  return std::isfinite(v) && std::fabs(v) < 1e15 ? (long long)v : 0;
}

}  // namespace

bool KEffectWeave::ShowsSource(int x, int y) const {
  return ((Cell(columns, x, width) + Cell(rows, y, height)) & 1) != 0;
}

void KEffectWeave::GetFraction(int x, int y, float& first, float& other) const {
  const bool source = ShowsSource(x, y);
  first = source ? 1.0f : 0.0f;
  other = source ? 0.0f : 1.0f;
}

// Outside a smaller second image the other cells are transparent black.
Dovado::Pixel KEffectWeave::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  const KImage* from = ShowsSource(x, y) || !other ? in : other;
  from->GetPixelB(x, y, p);
  return p;
}

Dovado::FltPixel KEffectWeave::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  const KImage* from = ShowsSource(x, y) || !other ? in : other;
  from->GetPixelB(x, y, p);
  return p;
}
