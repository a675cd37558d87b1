#include "KEffectSpread.h"

#include <algorithm>

#include "KCore.h"
#include "KImage.h"

KEffectSpread::KEffectSpread() {
  parameters.AddChapter("Spread");
  parameters.AddSliderInt(&iterations, 128, "Iterations", KId("SofS"), KPFL_SoftMaximum, 0, 1024);
}

KEffectSpread::~KEffectSpread() { Release(); }

const char* KEffectSpread::Category() { return "Talvix\\Image"; }

const char* KEffectSpread::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Spr";
    default: return "Spread";
  }
}

void KEffectSpread::Release() {
  KSAFE_DELETE(buffer);
  m_Front.clear();
  m_InFront.clear();
}

bool KEffectSpread::Init(KImage* image) {
  KEffectThreads::Init(image);
  Release();
  if (image && image->image) buffer = image->CopyOf();
  return true;
}

void KEffectSpread::AddNeighboursToFront(int x, int y, std::vector<int>& front) {
  const int w = buffer->width, h = buffer->height;
  Dovado::FltPixel n;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const int nx = x + dx, ny = y + dy;
      if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const int i = ny * w + nx;
      if (m_InFront[size_t(i)]) continue;
      buffer->GetPixel(nx, ny, n);
      if (n.A > 0.0f) continue;
      m_InFront[size_t(i)] = 1;
      front.push_back(i);
    }
}

bool KEffectSpread::Pass() {
  const int w = buffer->width, h = buffer->height;
  // Every new value is worked out from the buffer as the last pass left it, then all are written.
  std::vector<Fill> fills;
  Dovado::FltPixel p, n;
  for (const int i : m_Front) {
    const int x = i % w, y = i / w;
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    bool any = false;
    // Left column, then this column above and below, then the right column.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const int nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        buffer->GetPixel(nx, ny, n);
        if (!(n.A > 0.0f)) continue;
        // Stored colours are premultiplied: the sums over the alpha sum give the mean colour.
        r += n.R;
        g += n.G;
        b += n.B;
        a += n.A;
        any = true;
      }
    if (!any) continue;
    buffer->GetPixel(x, y, p);
    p.R = float(r / a);
    p.G = float(g / a);
    p.B = float(b / a);
    p.A = 1.0f;
    fills.push_back({x, y, p});
  }
  if (fills.empty()) return false;
  for (const Fill& f : fills) {
    buffer->SetPixel(f.x, f.y, f.p);
    m_InFront[size_t(f.y * w + f.x)] = 0;
  }
  std::vector<int> front;
  for (const int i : m_Front)
    if (m_InFront[size_t(i)]) front.push_back(i);
  for (const Fill& f : fills) AddNeighboursToFront(f.x, f.y, front);
  // In pixel order, so that the order of the work never depends on how the front grew.
  std::sort(front.begin(), front.end());
  m_Front.swap(front);
  return true;
}

void KEffectSpread::F(int step, int, KImage*, KImage*) {
  if (step != 0 || !buffer || !buffer->image || iterations <= 0) return;
  const int w = buffer->width, h = buffer->height;
  m_InFront.assign(size_t(w) * size_t(h), 0);
  m_Front.clear();
  // The first front: transparent pixels beside an opaque one.
  Dovado::FltPixel p;
  std::vector<int> front;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      buffer->GetPixel(x, y, p);
      if (p.A > 0.0f) AddNeighboursToFront(x, y, front);
    }
  std::sort(front.begin(), front.end());
  m_Front.swap(front);
  // A pass fills at least one pixel or ends the loop, so passes beyond the pixel count never run.
  for (int i = 0; i < iterations; ++i)
    if (!Pass()) break;
}

void KEffectSpread::Done(KImage** out) {
  if (out && *out && buffer) (*out)->CopyFrom(buffer);
  Release();
  KEffectThreads::Done(out);
}
