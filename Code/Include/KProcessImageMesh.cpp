/*
 * Runs the mesh warp as two separable resampling passes. Init(0) reads each grid column as splines
 * over image rows, so mapA and mapB hold, for every grid column and destination row, a source x
 * and a destination x. Each pass-0 chunk turns one row of those pairs into a curve from
 * destination x to source x and resamples that source row into the intermediate. Init(1) refills
 * the same maps along grid rows with source y and destination y against destination x, and each
 * pass-1 chunk resamples one intermediate column into the destination. Init(0) must run first: it
 * sets rows, columns, the sample positions, the intermediate and the map storage that pass 1
 * reuses.
 */
#include "KProcessImageMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KImage.h"
#include "KSpecificationMesh.h"
#include "KSpline.h"
#include "KWarpSpecification.h"
#include "MW_ControlPoint.h"

KProcessImageMesh::KProcessImageMesh(KImage* sourceImage, KImage** destinationSlot, KEffectImage* imageEffect,
                                     KProcessImageData& settings)
    : KProcessImageWarp(sourceImage, destinationSlot, imageEffect, settings) {}

KProcessImageMesh::~KProcessImageMesh() = default;

KSpecificationMesh* KProcessImageMesh::Mesh() const {
  // Null unless the effect is a warp specification whose specification is a mesh; Subdivisions
  // falls back to 1 and Init returns on null.
  auto* warp = dynamic_cast<KWarpSpecification*>(effect);
  return warp ? dynamic_cast<KSpecificationMesh*>(warp->GetSpecification()) : nullptr;
}

// Curves need room for their samples: fewer than 1 sample a segment counts as 1.
int KProcessImageMesh::Subdivisions() const {
  const KSpecificationMesh* mesh = Mesh();
  return mesh ? std::clamp(mesh->subdivisions, 1, 256) : 1;
}

void KProcessImageMesh::Curve(const std::vector<float>& xs, const std::vector<float>& ys, int n, float* out) const {
  // One control point per entry of xs. The spline is read back at samplePositions 0 .. n - 1, so
  // that vector must hold at least n entries; Init(0) sizes it to the larger of width and height.
  KSpline spline(int(xs.size()), Subdivisions());
  for (size_t i = 0; i < xs.size(); ++i) spline.SetCtrlPoint(int(i), xs[i], ys[i]);
  spline.Sample();
  spline.ReSample(samplePositions.data(), out, n);
}

void KProcessImageMesh::Init(int pass) {
  KSpecificationMesh* mesh = Mesh();
  KImage* out = Destination();
  if (!mesh || !out || !source) return;
  const float W = float(width), H = float(height);
  if (pass == 0) {
    rows = mesh->GetRowCount();
    columns = mesh->GetColCount();
    // One allocation serves both passes: pass 0 fills columns × height entries and pass 1 fills
    // rows × width, so the larger is taken. For example, a grid of 5 columns and 4 rows on a 640 ×
    // 480 image needs max(5·480, 4·640) = 2560.
    const size_t n = std::max(size_t(columns) * size_t(height), size_t(rows) * size_t(width));
    mapA.assign(n, 0.0f);
    mapB.assign(n, 0.0f);
    samplePositions.resize(size_t(std::max(width, height)));
    for (size_t i = 0; i < samplePositions.size(); ++i) samplePositions[i] = float(i);
    // The rows written here have the destination's size: so has the intermediate, of the source's kind.
    intermediate.reset(source->LikeOf(width, height, -1.0f, -1.0f));
    std::vector<float> ys(static_cast<size_t>(rows)), sx(ys), dx(ys);
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r) {
        const MW_ControlPoint* p = mesh->GetGridItem(c, r);
        // Grid points are fractions of the image, scaled here to pixels. Against each point's
        // source y, mapA gets the source x and mapB the destination x, both sampled at every image
        // row. Column c's block starts at c × height.
        ys[size_t(r)] = p->point[0].y * H;
        sx[size_t(r)] = p->point[0].x * W;
        dx[size_t(r)] = p->point[1].x * W;
      }
      Curve(ys, sx, height, &mapA[size_t(c) * size_t(height)]);
      Curve(ys, dx, height, &mapB[size_t(c) * size_t(height)]);
    }
  } else {
    // Pass 1 reads the intermediate, whose columns already sit at destination x. The curves
    // therefore run along destination x, giving every grid row a source y (where it lies in the
    // intermediate) and a destination y at each pixel column, stored row-major at r × width.
    std::vector<float> xs(static_cast<size_t>(columns)), sy(xs), dy(xs);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const MW_ControlPoint* p = mesh->GetGridItem(c, r);
        xs[size_t(c)] = p->point[1].x * W;
        sy[size_t(c)] = p->point[0].y * H;
        dy[size_t(c)] = p->point[1].y * H;
      }
      Curve(xs, sy, width, &mapA[size_t(r) * size_t(width)]);
      Curve(xs, dy, width, &mapB[size_t(r) * size_t(width)]);
    }
  }
}

void KProcessImageMesh::DoThread(int chunk, int pass) {
  if (pass == 0)
    DoWarpHorizontal(chunk);
  else
    DoWarpVertical(chunk);
}

void KProcessImageMesh::DoWarpHorizontal(int row) {
  // Without an intermediate (Init returned early), with an out-of-range row or with a grid without
  // columns, the intermediate row is left untouched.
  if (!intermediate || row < 0 || row >= height || columns < 1) return;
  std::vector<float> a(static_cast<size_t>(columns)), b(a), positions(static_cast<size_t>(width));
  for (int c = 0; c < columns; ++c) {
    a[size_t(c)] = mapA[size_t(c) * size_t(height) + size_t(row)];
    b[size_t(c)] = mapB[size_t(c) * size_t(height) + size_t(row)];
  }
  // This inverts the pairing: the curve through (destination x, source x), read at each
  // destination pixel 0 .. width - 1, gives the source x that pixel shows.
  Curve(b, a, width, positions.data());
  Resample(source, intermediate.get(), positions.data(), row, false);
}

void KProcessImageMesh::DoWarpVertical(int column) {
  KImage* out = Destination();
  if (!intermediate || !out || column < 0 || column >= width || rows < 1) return;
  std::vector<float> a(static_cast<size_t>(rows)), b(a), positions(static_cast<size_t>(height));
  for (int r = 0; r < rows; ++r) {
    a[size_t(r)] = mapA[size_t(r) * size_t(width) + size_t(column)];
    b[size_t(r)] = mapB[size_t(r) * size_t(width) + size_t(column)];
  }
  // The curve is read at each destination row 0 .. height - 1, giving the intermediate row to read
  // for that pixel of the column.
  Curve(b, a, height, positions.data());
  Resample(intermediate.get(), out, positions.data(), column, true);
}

void KProcessImageMesh::Done(int pass) {
  // The base's blur is not applied after the second pass.
  if (pass != 1) return;
  // The maps, counts and intermediate outlive pass 0 because pass 1 needs them. Assigning empty
  // vectors frees their memory, which clear() would keep.
  intermediate.reset();
  mapA = std::vector<float>();
  mapB = std::vector<float>();
  samplePositions = std::vector<float>();
}

void KProcessImageMesh::Process() {
  // Runs the passes serially on the calling thread, in the order Init, all chunks, then Done,
  // which a threaded driver must keep too.
  for (int pass = 0; pass < GetStepCount(); ++pass) {
    Init(pass);
    const int chunks = GetThreadCount(pass);
    for (int chunk = 0; chunk < chunks; ++chunk) DoThread(chunk, pass);
    Done(pass);
  }
}

namespace {

// Positions far outside the line are held a few lengths out: integer conversions stay defined
// and a box interval stays bounded, while the edge modes still see them outside. Positions
// within 1/1024 pixel of a whole pixel are that pixel: the curves' float arithmetic lands an
// unwarped mesh a hair beside whole pixels, which the box filter would turn into a darkening.
float Held(float p, int count) {
  // For count 100 the limit is 416: 1e9 becomes 416, 12.0004 becomes 12 and 12.01 stays. NaN fails
  // p == p and becomes 0.
  const float limit = 4.0f * float(count) + 16.0f;
  if (!(p == p)) return 0.0f;
  p = std::clamp(p, -limit, limit);
  const float whole = std::round(p);
  return std::fabs(p - whole) < 1.0f / 1024.0f ? whole : p;
}

}  // namespace

void KProcessImageMesh::Resample(KImage* from, KImage* to, const float* positions, int line, bool vertical) const {
  // A filtering value of 2 selects the area filter and 0 the nearest pixel; any other value takes
  // the interpolated path.
  if (data.filtering == 2)
    ResampleArea(from, to, positions, line, vertical);
  else
    ResampleLine(from, to, positions, line, vertical, data.filtering == 0 ? 0 : 1);
}

void KProcessImageMesh::ResampleLine(KImage* from, KImage* to, const float* positions, int line, bool vertical,
                                     int mode) const {
  const int count = vertical ? height : width;
  Dovado::Pixel p;
  for (int i = 0; i < count; ++i) {
    const float at = Held(positions[i], count);
    if (mode == 0) {
      // Rounds half up: 3.5 reads pixel 4 and -0.5 reads pixel 0. Positions outside the image are
      // left to the edge mode.
      const int k = int(std::floor(at + 0.5f));
      if (vertical)
        from->GetSample(line, k, p, data.edges);
      else
        from->GetSample(k, line, p, data.edges);
    } else if (vertical) {
      from->GetSamplePixel(float(line), at, p, data.edges);
    } else {
      from->GetSamplePixel(at, float(line), p, data.edges);
    }
    if (vertical)
      to->SetPixel(line, i, p);
    else
      to->SetPixel(i, line, p);
  }
}

void KProcessImageMesh::ResampleArea(KImage* from, KImage* to, const float* positions, int line,
                                     bool vertical) const {
  const int count = vertical ? height : width;
  Dovado::Pixel p;
  const auto read = [&](int k, Dovado::Pixel& q) {
    if (vertical)
      from->GetSample(line, k, q, data.edges);
    else
      from->GetSample(k, line, q, data.edges);
  };
  for (int i = 0; i < count; ++i) {
    // Destination pixel i covers the source interval from its own position to the next pixel's.
    // The last pixel has no next one, so it gets an empty interval, falls into the single-pixel
    // branch and samples its own position.
    const float x1 = Held(positions[i], count), x2 = Held(positions[std::min(i + 1, count - 1)], count);
    const int i1 = int(std::floor(x1)), i2 = int(std::floor(x2));
    Dovado::Pixel out;
    // When both ends lie in one source pixel, the interpolated sample at the interval's midpoint
    // stands for the whole interval.
    if (i1 == i2) {
      const float mid = (x1 + x2) / 2.0f;
      if (vertical)
        from->GetSamplePixel(float(line), mid, out, data.edges);
      else
        from->GetSamplePixel(mid, float(line), out, data.edges);
    } else {
      // Otherwise this is a box filter in units of 1/256 pixel. For example, with x1 = 2.25 and x2
      // = 4.5: n = 576, pixel 2 weighs (3 - 2.25)·256 = 192, pixel 3 weighs 256 and pixel 4 weighs
      // (4.5 - 4)·256 = 128. Since 192 + 256 + 128 = 576, dividing by n gives the average.
      int n = int((x2 - x1) * 256.0f);
      if (n != 0) {
        // A mirrored mesh gives x2 < x1. The same box is then summed upward from the lower end,
        // with the end weights taken from x2 and x1 swapped and n made positive.
        const bool forwards = n > 0;
        n = std::abs(n);
        const int lo = forwards ? i1 : i2, hi = forwards ? i2 : i1;
        const int wLo = forwards ? int((float(i1 + 1) - x1) * 256.0f) : int((float(i2 + 1) - x2) * 256.0f);
        const int wHi = forwards ? int((x2 - float(i2)) * 256.0f) : int((x1 - float(i1)) * 256.0f);
        // The sums are 64-bit because a span bounded only by Held's limit can cover many pixels,
        // each weighted up to 256.
        uint64_t r = 0, g = 0, b = 0, a = 0;
        const auto add = [&](int k, int w) {
          read(k, p);
          r += uint64_t(w) * p.R;
          g += uint64_t(w) * p.G;
          b += uint64_t(w) * p.B;
          a += uint64_t(w) * p.A;
        };
        add(lo, wLo);
        for (int k = lo + 1; k < hi; ++k) add(k, 256);
        add(hi, wHi);
        out.R = uint32_t(r / uint64_t(n));
        out.G = uint32_t(g / uint64_t(n));
        out.B = uint32_t(b / uint64_t(n));
        out.A = uint32_t(a / uint64_t(n));
      }
    }
    if (vertical)
      to->SetPixel(line, i, out);
    else
      to->SetPixel(i, line, out);
  }
}

// These are fixed-filter entry points that ignore data.filtering: Basic uses ResampleLine mode 0,
// Pixel uses mode 1, and Area uses ResampleArea.
void KProcessImageMesh::Resample_Basic_H(KImage* s, KImage* t, const float* positions, int line) const {
  ResampleLine(s, t, positions, line, false, 0);
}
void KProcessImageMesh::Resample_Basic_V(KImage* s, KImage* t, const float* positions, int line) const {
  ResampleLine(s, t, positions, line, true, 0);
}
void KProcessImageMesh::Resample_Pixel_H(KImage* s, KImage* t, const float* positions, int line) const {
  ResampleLine(s, t, positions, line, false, 1);
}
void KProcessImageMesh::Resample_Pixel_V(KImage* s, KImage* t, const float* positions, int line) const {
  ResampleLine(s, t, positions, line, true, 1);
}
void KProcessImageMesh::Resample_Area_H(KImage* s, KImage* t, const float* positions, int line) const {
  ResampleArea(s, t, positions, line, false);
}
void KProcessImageMesh::Resample_Area_V(KImage* s, KImage* t, const float* positions, int line) const {
  ResampleArea(s, t, positions, line, true);
}
