/*
 * Simulates ripples over the image with two height fields that swap roles every frame. Each Init
 * sizes the fields and drops new drips into the older field. It then advances that field one wave
 * step from the newer one and swaps them, so current always holds the latest heights. F reads
 * current to shift each sample by the local slope and to lighten or darken it by the height.
 * AffectInputs only raises a reset flag, which the next Init carries out by reallocating both
 * fields at zero.
 */
#include "KEffectDrip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KEffectMessages.h"
#include "KImage.h"
#include "KRandom.h"

KEffectDrip::KEffectDrip() {
  parameters.AddChapter("Drip");
  parameters.AddSlider(&dripRadius, 0.01f, "Drip Radius", KId("DrRa"), 2048, 0.0, 0.05);
  // The default lies above the slider's end; larger values may be typed.
  parameters.AddSlider(&damping, 0.1f, "Damping", KId("Damp"), 2048, 0.0, 0.02);
  parameters.AddSlider(&deformation, 0.1f, "Deformation", KId("Defr"), 2048, 0.0, 1.0);
  parameters.AddSlider(&shading, 1.0f, "Shading", KId("Shad"), 2048, 0.0, 2.0);
  parameters.AddButtons(&position, kBitmap, "Position", KId("Posi"), 1, "Bitmap", "Point", "Line", "[end]");
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("Chan"), 0);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cntr"), 4, KPOT_Frame);
  parameters.AddPoint(&endPoint, KVector2(0.5f, 0.75f), "End point", KId("EndP"), 8388612, KPOT_Frame);
  parameters.AddSlider(&dripsPerFrame, 0.5f, "Drips per frame", KId("DrCn"), 2048, 0.0, 5.0);
  parameters.AddImage(reinterpret_cast<void**>(&dripMap), "Drip map", 2, 8);
  parameters.AddButton("Reset", KId("Rest"), 1);
}

KEffectDrip::~KEffectDrip() {
  delete[] current;
  delete[] previous;
}

const char* KEffectDrip::Category() { return "Talvix\\Image"; }

const char* KEffectDrip::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Drp";
    case KPN_Help: return "Drops falling into water over the image";
    default: return "Drip";
  }
}

KMessageList* KEffectDrip::AffectInputs(unsigned id, KParameterValue& value) {
  // Reset only sets a flag; SetBuffers clears the fields at the next Init, and the empty list
  // changes no visibility.
  if (id == KId("Rest")) {
    reset = true;
    return new KMessageList;
  }
  if (id != KId("Posi")) return KEffectPixel::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("Chan"), value.number == 0 ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("Cntr"), value.number >= 1 ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("EndP"), value.number == 2 ? 1.0f : 0.0f));
  return messages;
}

void KEffectDrip::SetBuffers(int w, int h) {
  // Both fields get a two-cell zero border on every side, so H can read ProcessWater's reach of
  // two cells past the image without checks; 100 by 50 makes 104 × 54 = 5616 zeroed floats per
  // field.
  delete[] current;
  delete[] previous;
  current = previous = nullptr;
  bufferWidth = std::max(w, 0);
  bufferHeight = std::max(h, 0);
  const size_t n = size_t(bufferWidth + 4) * size_t(bufferHeight + 4);
  current = new float[n]();
  previous = new float[n]();
  reset = false;
}

namespace {

uint32_t ChannelOf(const Dovado::Pixel& p, int channel, bool lightness) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    default:
      if (lightness) return (std::min({p.R, p.G, p.B}) + std::max({p.R, p.G, p.B})) / 2;
      return uint32_t(0.299 * p.R + 0.587 * p.G + 0.114 * p.B);
  }
}

// The truncation of k t as the seed argument, held to the unsigned range.
unsigned SeedOf(float k, float t) {
  const double v = double(k) * double(t);
  // Zero, negative and NaN products, and those past the unsigned range, all seed 0; a time of 2.5
  // with k 1000 seeds 2500.
  return v > 0.0 && v < 4294967295.0 ? unsigned(v) : 0u;
}

}  // namespace

bool KEffectDrip::Init(KImage* source) {
  KEffectImage::Init(source);
  time = settings.time;
  // The fields are rebuilt on a reset, on the first frame or on a size change; otherwise the water
  // carries over from the last frame.
  if (reset || !current || width != bufferWidth || height != bufferHeight) SetBuffers(width, height);
  radiusPixels = dripRadius * float(width);
  deformPixels = float(width) * deformation;
  // A damping of 1 or more gives a factor of 0, which flattens the water at every step.
  dampFactor = std::max(0.0f, 1.0f - damping);
  KRandomSeed(SeedOf(1000.0f, time));
  mapCount = 0;
  if (position == kBitmap && dripMap) {
    // Counted by lightness, scanned in AddDrip by luminance.
    Dovado::Pixel p;
    for (int y = 0; y < dripMap->height; ++y)
      for (int x = 0; x < dripMap->width; ++x) {
        dripMap->GetPixel(x, y, p);
        if (ChannelOf(p, channel, true) >= 32768) ++mapCount;
      }
  }
  // The whole part of the rate adds that many drops, and the fraction adds one more by chance: at
  // 2.3, two drops, plus a third when r falls below 0.3. NaN and infinity add none.
  const float drops = std::isfinite(dripsPerFrame) ? std::clamp(dripsPerFrame, 0.0f, float(kMaxDrops)) : 0.0f;
  const int whole = int(std::floor(drops));
  for (int i = 0; i < whole; ++i) AddDrip();
  const float r = KRandomTimeSeed(time, SeedOf(432.0f, time));
  if (drops - float(whole) > r) AddDrip();
  // Drops land in previous, which ProcessWater reads as the older heights before writing the new
  // ones over them; the swap then hands the result to F as current.
  ProcessWater();
  std::swap(current, previous);
  return true;
}

void KEffectDrip::AddDrip() {
  if (position == kLine) {
    const float u = KRandomTimeSeed(time, SeedOf(123.0f, time));
    MakeDrip(center + (endPoint - center) * u);
  } else if (position == kPoint) {
    MakeDrip(center);
  } else if (dripMap) {
    // With no counted pixel, or when the drawn index truncates to 0, this call adds no drop.
    if (mapCount < 1) return;
    const float u = KRandomTimeSeed(time, SeedOf(213.0f, time));
    const int n = int(u * float(mapCount));
    if (n <= 0) return;
    // Pixels are walked in row order, and the n-th at or above half scale receives the drop at its
    // position as a fraction of the map.
    int seen = 0;
    Dovado::Pixel p;
    for (int y = 0; y < dripMap->height; ++y)
      for (int x = 0; x < dripMap->width; ++x) {
        dripMap->GetPixel(x, y, p);
        if (ChannelOf(p, channel, false) < 32768) continue;
        if (++seen == n) {
          MakeDrip(KVector2(float(x) / float(dripMap->width), float(y) / float(dripMap->height)));
          return;
        }
      }
  } else {
    const float u = KRandomTimeSeed(time, SeedOf(123.0f, time));
    const float v = KRandomTimeSeed(time, SeedOf(321.0f, time));
    MakeDrip(KVector2(u, v));
  }
}

void KEffectDrip::MakeDrip(const KVector2& p) {
  if (!previous) return;
  const double r = double(radiusPixels);
  if (!(r > 0.0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // Positions and the radius in double, the loop cut to the image: a typed radius or a far point
  // cannot overflow or run long.
  const double R = std::floor(1.0 + std::min(r, 1e7));
  const double cx = std::trunc(double(width) * double(p.x)), cy = std::trunc(double(height) * double(p.y));
  const auto span = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
  const int row0 = span(cy - R, height), row1 = span(cy + R, height);
  const int col0 = span(cx - R, width), col1 = span(cx + R, width);
  // Cells closer than trunc(r²) gain a cone 0.0625 high at the centre, falling to 0 at the radius.
  // With r = 3, R is 4 and the limit 9, and a cell 2 away gains (1 − 2/3) × 0.0625 ≈ 0.021.
  const double limit = std::trunc(r * r);
  for (int row = row0; row < row1; ++row)
    for (int column = col0; column < col1; ++column) {
      const double d2 = (column - cx) * (column - cx) + (row - cy) * (row - cy);
      if (d2 < limit) H(previous, row, column) += float((1.0 - std::sqrt(d2) / r) * 0.0625);
    }
}

void KEffectDrip::ProcessWater() {
  if (!current || !previous) return;
  for (int row = 0; row < bufferHeight; ++row)
    for (int column = 0; column < bufferWidth; ++column) {
      // Twelve neighbours: the eight around the cell and the four two steps away along the axes;
      // border cells read 0.
      const float sum = H(current, row - 1, column) + H(current, row + 1, column) + H(current, row, column - 1) +
                        H(current, row, column + 1) + H(current, row - 1, column - 1) +
                        H(current, row - 1, column + 1) + H(current, row + 1, column - 1) +
                        H(current, row + 1, column + 1) + H(current, row - 2, column) + H(current, row + 2, column) +
                        H(current, row, column - 2) + H(current, row, column + 2);
      float& p = H(previous, row, column);
      // The weights total 2 after dividing by 6, so the new height is twice the neighbourhood
      // average less the older height, damped. Still water at level h becomes h × dampFactor.
      p = (sum / 6.0f - p) * dampFactor;
    }
}

Dovado::Pixel KEffectDrip::F(int x, int y, KImage* in) {
  Dovado::Pixel out;
  if (!in) return out;
  // Pixels outside the fields, or any pixel before a field exists, pass through unchanged.
  if (!current || x < 0 || y < 0 || x >= bufferWidth || y >= bufferHeight) {
    in->GetPixelD(x, y, out);
    return out;
  }
  // Central differences of the height give the slope, and deformPixels turns it into a pixel
  // offset.
  float sx = float(x) + deformPixels * (H(current, y, x + 1) - H(current, y, x - 1));
  float sy = float(y) + deformPixels * (H(current, y + 1, x) - H(current, y - 1, x));
  // Held near the image before the 16.16 sampler, which repeats the border beyond it anyway.
  const auto hold = [](float v, int size) { return std::isfinite(v) ? std::clamp(v, -2.0f, float(size) + 1.0f) : 0.0f; };
  sx = hold(sx, in->width);
  sy = hold(sy, in->height);
  in->SamplePixelD(sx, sy, out);
  // The height becomes one signed amount added to every channel, alpha included. A height of 0.001
  // with shading 1 adds 6553.
  const double shade = double(H(current, y, x)) * double(shading) * 6.5535e6;
  const int64_t s = std::isfinite(shade) ? int64_t(std::clamp(shade, -1e9, 1e9)) : 0;
  const auto lift = [s](uint32_t c) { return uint32_t(std::clamp<int64_t>(int64_t(c) + s, 0, 65535)); };
  out.R = lift(out.R);
  out.G = lift(out.G);
  out.B = lift(out.B);
  out.A = lift(out.A);
  return out;
}
