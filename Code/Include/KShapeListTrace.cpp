// Tracing an image channel into vector outlines with potrace.
#include <potracelib.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "KImage.h"
#include "KShapeList.h"

namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);

struct BitmapFree {
  void operator()(potrace_word* map) const { std::free(map); }
};
struct ParamFree {
  void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct StateFree {
  void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

float ChannelValue(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

// One bit per pixel, most significant bit first, set where the channel is above the threshold.
// The words are as wide as the library's word type, whatever the platform makes of it.
std::unique_ptr<potrace_word, BitmapFree> Threshold(const KImage& image, int channel, float threshold,
                                                    potrace_bitmap_t& bm) {
  bm.w = image.width;
  bm.h = image.height;
  bm.dy = (image.width + kWordBits - 1) / kWordBits;
  const size_t words = size_t(bm.dy) * size_t(image.height);
  std::unique_ptr<potrace_word, BitmapFree> map(static_cast<potrace_word*>(std::calloc(words ? words : 1, sizeof(potrace_word))));
  bm.map = map.get();
  if (!map) return map;
  Dovado::FltPixel p;
  for (int y = 0; y < image.height; ++y) {
    potrace_word* row = bm.map + size_t(y) * size_t(bm.dy);
    for (int x = 0; x < image.width; ++x) {
      image.GetPixel(x, y, p);
      if (ChannelValue(p, channel) > threshold) row[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
  }
  return map;
}

// Every traced path as one closed contour, coordinates in units of the image width.
KShape* ShapeOfPaths(const potrace_path_t* path, int width) {
  auto* shape = new KShape(nullptr);
  const double w = double(width);
  auto at = [w](const potrace_dpoint_t& d) { return KVector2(float(d.x / w), float(d.y / w)); };
  for (; path; path = path->next) {
    const potrace_curve_t& curve = path->curve;
    if (curve.n < 1) continue;
    KShape contour(nullptr);
    contour.MoveTo(at(curve.c[curve.n - 1][2]));
    for (int i = 0; i < curve.n; ++i) {
      if (curve.tag[i] == POTRACE_CURVETO) {
        contour.BezierTo(at(curve.c[i][0]), at(curve.c[i][1]), at(curve.c[i][2]));
      } else if (curve.tag[i] == POTRACE_CORNER) {
        contour.LineTo(at(curve.c[i][1]));
        contour.LineTo(at(curve.c[i][2]));
      }
    }
    contour.Close();
    shape->AddShape(&contour, false, SWM_Keep, false);
  }
  return shape;
}

}  // namespace

void KShapeList::Trace(KImage* image, int channel, float threshold, bool flatten, int steps) {
  if (!image) return;
  // The bitmap, the settings and the tracing fail only for want of memory (the library gives up
  // then, or leaves its result incomplete): that fails the step rather than passing for an image
  // with nothing to trace.
  potrace_bitmap_t bm{};
  const auto map = Threshold(*image, channel, threshold, bm);
  if (!map) throw std::bad_alloc();
  const std::unique_ptr<potrace_param_t, ParamFree> param(potrace_param_default());
  if (!param) throw std::bad_alloc();
  param->turdsize = 0;
  const std::unique_ptr<potrace_state_t, StateFree> state(potrace_trace(param.get(), &bm));
  if (!state || state->status != POTRACE_STATUS_OK) throw std::bad_alloc();
  AddLast(ShapeOfPaths(state->plist, image->width));
  if (flatten) {
    KShapeList* flat = FlattenOf(steps);
    Clear();
    Merge(flat);
    delete flat;
  }
}
