/*
 * Filters an image by a kernel built from a second image, the map. Init builds a KOffsets kernel
 * from the map and the chosen channel; when resizing is on, the map is first resized to the typed
 * size divided by the image scale. F and FFlt then give each output pixel as the kernel's weighted
 * mean around it, and Done frees the kernel. The edge mode decides whether kernel entries that
 * fall outside the image are clamped, wrapped or skipped. The resize checkbox notifies, so that
 * the size sliders show only while it is on.
 */
#include "KEffectMapFilter.h"

#include <algorithm>
#include <memory>

#include "KCore.h"
#include "KImage.h"
#include "KOffsets.h"

KEffectMapFilter::KEffectMapFilter() {
  parameters.AddChapter("Map Filter");
  parameters.AddCheckbox(&resizeMap, true, "Resize map", KId("MaRe"), KPFL_Notify, 1);
  parameters.AddSliderInt(&mapWidth, 50, "Map width", KId("MaWi"), KPFL_SoftMaximum, 1, 100);
  parameters.AddSliderInt(&mapHeight, 50, "Map height", KId("MaHe"), KPFL_SoftMaximum, 1, 100);
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("MaCh"), 0);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("MaAn"), KPFL_Hidden, KAT_Degrees);
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("MaCe"), KPFL_Hidden, KPOT_Frame);
  parameters.AddImage(reinterpret_cast<void**>(&map), "MapMapper map", 2, KPFL_MainInput);
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
}

KEffectMapFilter::~KEffectMapFilter() { KSAFE_DELETE(m_Kernel); }

const char* KEffectMapFilter::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectMapFilter::Name(KProcessNameType which) { return which == KPN_ShortName ? "Map" : "Map Filter"; }

// Only the resize checkbox is handled here: the width and height sliders are shown for a value of
// 1 or more and hidden otherwise. Every other id goes to the base class.
KMessageList* KEffectMapFilter::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("MaRe")) return KEffectPixel::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float shown = value.number >= 1 ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("MaWi"), shown));
  messages->AddLast(new KMessage(KMT_Visible, KId("MaHe"), shown));
  return messages;
}

bool KEffectMapFilter::Init(KImage* source) {
  KEffectPixel::Init(source);
  // The kernel of an earlier render is freed first, so that a failing return below leaves none
  // behind.
  KSAFE_DELETE(m_Kernel);
  if (!map || !source || source->BoundingBox().IsEmpty()) return false;
  if (!resizeMap) {
    m_Kernel = new KOffsets(map, channel, true, 0);
    return true;
  }
  // A kernel reaches at most across the image and back; a typed size of 0 or below is 1 pixel.
  const int s = std::max(source->Scale(), 1);
  // Example: a map width of 50 at scale 2 gives 25 pixels, and at scale 100 it gives 0, which is
  // raised to 1. On an image 10 pixels wide the width is capped at 21.
  const int w = std::clamp(mapWidth / s, 1, 2 * source->width + 1);
  const int h = std::clamp(mapHeight / s, 1, 2 * source->height + 1);
  // The resized copy is owned by the unique_ptr and freed when Init returns.
  const std::unique_ptr<KImage> resized(map->ResizeOf(w, h));
  if (!resized) return false;
  m_Kernel = new KOffsets(resized.get(), channel, true, 0);
  return true;
}

// Inside pixels pass unchanged. Mode 2 clamps to the nearest border pixel. Mode 1 wraps around: x
// = -1 on a 10-wide image gives -1 % 10 = -1 in C++, and adding 10 gives 9. Any other mode skips
// the entry.
bool KEffectMapFilter::Place(int& x, int& y) const {
  if (x >= 0 && y >= 0 && x < width && y < height) return true;
  switch (edges) {
    case 2:
      x = std::clamp(x, 0, width - 1);
      y = std::clamp(y, 0, height - 1);
      return true;
    case 1:
      x %= width;
      y %= height;
      if (x < 0) x += width;
      if (y < 0) y += height;
      return true;
    default: return false;
  }
}

// The kernel's weighted mean around (x, y), in integer sums for 16-bit pixels and double sums for
// float ones; the pixel's further channels stay as they are.
template <class Pixel, class Sum>
Pixel KEffectMapFilter::Mean(int x, int y, KImage* in) const {
  Sum sum[4] = {0, 0, 0, 0};
  Sum total = 0;
  Pixel p;
  // For an edge mode other than 0, 1 or 2 the loop is skipped, total stays 0 and the pixel comes
  // out as zero in all four channels.
  const bool any = edges == 0 || edges == 1 || edges == 2;
  for (int i = 0; any && i < m_Kernel->count; ++i) {
    const KOffset& e = m_Kernel->entries[i];
    int sx = x + e.x, sy = y + e.y;
    // An entry that Place rejects adds neither a value nor a weight, so the mean is taken only
    // over the entries that land.
    if (!Place(sx, sy)) continue;
    in->GetPixel(sx, sy, p);
    const Sum w = Sum(e.weight);
    sum[0] += p.R * w;
    sum[1] += p.G * w;
    sum[2] += p.B * w;
    sum[3] += p.A * w;
    total += w;
  }
  in->GetPixel(x, y, p);
  // When no weight was summed, the result is a fully transparent black pixel instead of a division
  // by zero.
  if (total == 0) {
    p.R = p.G = p.B = p.A = 0;
    return p;
  }
  using Channel = decltype(p.R);
  // Example: two entries of weight 1 with R values 100 and 300 give 400 / 2 = 200. With integer
  // sums the quotient is truncated.
  p.R = Channel(sum[0] / total);
  p.G = Channel(sum[1] / total);
  p.B = Channel(sum[2] / total);
  p.A = Channel(sum[3] / total);
  return p;
}

Dovado::Pixel KEffectMapFilter::F(int x, int y, KImage* in) { return Mean<Dovado::Pixel, uint64_t>(x, y, in); }

Dovado::FltPixel KEffectMapFilter::FFlt(int x, int y, KImage* in) { return Mean<Dovado::FltPixel, double>(x, y, in); }

// The kernel is freed before the base class finishes, so none is kept between renders.
void KEffectMapFilter::Done(KImage** destination) {
  KSAFE_DELETE(m_Kernel);
  KEffectPixel::Done(destination);
}
