/*
 * Fades the connected regions of a channel range in and out with the grow animation. Step 0 runs
 * as one task: it builds the region map, counts each region's pixels and makes a KGrow table sized
 * by the region count. Step 1 then writes one row per task from that shared state, and Done frees
 * it.
 */
#include "KEffectFragments.h"

#include <cmath>

#include "KCore.h"
#include "KImage.h"

KEffectFragments::KEffectFragments() {
  record.channel = 4;
  parameters.AddChapter("Fragments");
  parameters.AddButtonsChannel(&record.channel, 4, "Channel", KId("Chan"), 0);
  parameters.AddRange(&record.range, KRange(0.01f, 1.0f), "Channel Low", "Channel High", KId("GrwS"), KId("GrwE"), 0,
                      0.0, 1.0);
  parameters.AddSlider(&sizeMinimum, 0.0f, "Size Minimum", KId("SiMi"), 0, 0.0, 1.0);
  parameters.AddSlider(&sizeMaximum, 1.0f, "Size Maximum", KId("SiMa"), 0, 0.0, 1.0);
  parameters.AddChapter("Range Fade");
  grow.ParameterListAdd(parameters);
}

KEffectFragments::~KEffectFragments() { Release(); }

const char* KEffectFragments::Category() { return "Talvix\\Image"; }

const char* KEffectFragments::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Frg";
    default: return "Fragments";
  }
}

void KEffectFragments::Release() {
  KSAFE_DELETE(map);
  KSAFE_DELETE(table);
  m_Sizes.clear();
}

void KEffectFragments::F(int step, int thread, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image) return;
  if (step == 0) {
    // The previous frame's map, table and counts are freed before new ones are made.
    Release();
    record.mode = 1;
    map = new KImageMapFlt(in, record);
    const int n = map->GetIndexCount();
    // A negative index count leaves the list empty, so step 1 applies no fade.
    m_Sizes.assign(size_t(n > 0 ? n : 0), 0);
    for (int y = 0; y < map->height; ++y)
      for (int x = 0; x < map->width; ++x) {
        const int i = map->GetIndex(x, y);
        if (i >= 0 && i < n) ++m_Sizes[size_t(i)];
      }
    // With no regions there is no table, and every pixel in step 1 keeps f = −1.
    if (n >= 1) table = new KGrow(n, grow);
    return;
  }
  const int y = thread;
  if (!map || y < 0 || y >= map->height) return;
  const double area = double(map->width) * double(map->height);
  for (int x = 0; x < map->width && x < out->width; ++x) {
    const int i = map->GetIndex(x, y);
    double f = -1.0;
    if (table && i >= 0 && i < int(m_Sizes.size())) {
      // Size is the square root of the region's share of the image. A region covering a quarter of
      // it has size 0.5, so the size limits compare linear fractions rather than areas.
      const double s = std::sqrt(double(m_Sizes[size_t(i)]) / area);
      if (double(sizeMinimum) <= s && s <= double(sizeMaximum)) {
        float gOut, gIn;
        table->Get(i, gOut, gIn);
        // The pixel is fully kept once its region has grown in (gIn 1) and not yet out (gOut 0),
        // and drops to 0 when gOut reaches 1.
        f = double(gIn) * (1.0 - double(gOut));
      }
    }
    if (in->IsFloat()) {
      Dovado::FltPixel p;
      if (f >= 0.0) {
        in->GetPixel(x, y, p);
        p.R = float(p.R * f);
        p.G = float(p.G * f);
        p.B = float(p.B * f);
        p.A = float(p.A * f);
      }
      out->SetPixel(x, y, p);
    } else {
      Dovado::Pixel p;
      if (f >= 0.0) {
        in->GetPixel(x, y, p);
        p.R = uint32_t(p.R * f);
        p.G = uint32_t(p.G * f);
        p.B = uint32_t(p.B * f);
        p.A = uint32_t(p.A * f);
      }
      out->SetPixel(x, y, p);
    }
  }
}

void KEffectFragments::Done(KImage** out) {
  Release();
  KEffectThreads::Done(out);
}
