/*
 * All passes run in step 0 between two owned copies of the input made in Init, alternating which
 * copy is read and which is written. latest tracks the copy written last. Done copies that copy
 * into the output and frees both.
 */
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
  KSAFE_DELETE(buffers[0]);
  KSAFE_DELETE(buffers[1]);
}

bool KEffectSpread::Init(KImage* image) {
  KEffectThreads::Init(image);
  Release();
  latest = 0;
  // Without image data no copies exist: F does nothing and Done leaves the output as it is.
  if (image && image->image) {
    buffers[0] = image->CopyOf();
    buffers[1] = image->CopyOf();
  }
  return true;
}

bool KEffectSpread::Pass(const KImage& from, KImage& to) {
  const int w = from.width, h = from.height;
  bool filled = false;
  Dovado::FltPixel p, n;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      from.GetPixel(x, y, p);
      if (p.A > 0.0f) {
        to.SetPixel(x, y, p);
        continue;
      }
      // Each pixel reads only the previous pass, so one pass grows the filled area by a single
      // ring.
      double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
      bool any = false;
      // Left column, then this column above and below, then the right column.
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          from.GetPixel(nx, ny, n);
          if (!(n.A > 0.0f)) continue;
          // Stored colours are premultiplied: the sums over the alpha sum give the mean colour.
          r += n.R;
          g += n.G;
          b += n.B;
          a += n.A;
          any = true;
        }
      if (any) {
        // Example: neighbours with R 0.5, A 0.5 and R 1, A 1 give R 1.5 / 1.5 = 1, and the filled
        // pixel becomes fully opaque.
        p.R = float(r / a);
        p.G = float(g / a);
        p.B = float(b / a);
        p.A = 1.0f;
        filled = true;
      }
      // A transparent pixel with no opaque neighbour is copied unchanged.
      to.SetPixel(x, y, p);
    }
  return filled;
}

void KEffectSpread::F(int step, int, KImage*, KImage*) {
  if (step != 0 || !buffers[0] || !buffers[1]) return;
  // A pass fills at least one pixel or ends the loop, so more passes than pixels change nothing.
  const long long limit = std::min<long long>(iterations, (long long)width * height + 1);
  for (long long i = 0; i < limit; ++i) {
    const int read = int(i % 2), write = 1 - read;
    const bool filled = Pass(*buffers[read], *buffers[write]);
    // latest is set before the break, so it names the buffer holding the final pass; with zero
    // iterations it stays 0, the untouched copy.
    latest = write;
    if (!filled) break;
  }
}

void KEffectSpread::Done(KImage** out) {
  if (out && *out && buffers[latest]) (*out)->CopyFrom(buffers[latest]);
  Release();
  KEffectThreads::Done(out);
}
