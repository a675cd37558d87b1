/*
 * Shifts the input by a fraction of its size and fills alternate tiles of the repeats with a
 * deformation map. Init turns the push into a pixel shift. F and FFlt shift each pixel and let
 * OddTile choose the image; without a map, odd tiles are left empty.
 */
#include "KEffectPush.h"

#include <cmath>

#include "KImage.h"

KEffectPush::KEffectPush() {
  parameters.AddChapter("Push");
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddScrew(&pushX, 0.0f, "Push X", KId("PusX"), soft, 0.0, 1.0);
  parameters.AddScrew(&pushY, 0.0f, "Push Y", KId("PusY"), soft, 0.0, 1.0);
  parameters.AddImage(reinterpret_cast<void**>(&deformation), "Deformation map", 2, KPFL_MainInput);
}

const char* KEffectPush::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectPush::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Psh";
    default: return "Push";
  }
}

bool KEffectPush::Init(KImage* source) {
  KEffectImage::Init(source);
  // Width 640 and Push X 0.25 give dx = 160.
  dx = float(width) * pushX;
  dy = float(height) * pushY;
  // No shift: every pixel is the input's own (tile 0), which the runner copies row by row.
  return source != nullptr && !(dx == 0.0f && dy == 0.0f);
}

bool KEffectPush::OddTile(float fx, float fy) const {
  // Tile numbers far beyond what an int holds only matter for their parity; fmod keeps it.
  const double tx = std::trunc(double(fx) / width), ty = std::trunc(double(fy) / height);
  double n = std::fmod(tx, 2.0) + std::fmod(ty, 2.0);
  // A negative coordinate lies one tile further from zero than trunc gives. With width 100, fx =
  // -30 has tx = 0 but lies in tile -1, so it is odd; fx = -130 gives -1 + 1 = 0, so it is even.
  if (fy < 0.0f) n += 1.0;
  if (fx < 0.0f) n += 1.0;
  return std::fmod(std::fabs(n), 2.0) == 1.0;
}

template <class P>
P KEffectPush::Pushed(int x, int y, const KImage& in) const {
  const float fx = float(x) + dx, fy = float(y) + dy;
  P p;
  if (!OddTile(fx, fy)) {
    in.SamplePixelW(fx, fy, p);
  } else if (deformation && deformation->width > 0 && deformation->height > 0) {
    deformation->SamplePixelW(fx, fy, p);
  }
  return p;
}

Dovado::Pixel KEffectPush::F(int x, int y, KImage* in) { return Pushed<Dovado::Pixel>(x, y, *in); }

Dovado::FltPixel KEffectPush::FFlt(int x, int y, KImage* in) { return Pushed<Dovado::FltPixel>(x, y, *in); }
