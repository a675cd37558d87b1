#include "KEffectDither.h"

#include <algorithm>
#include <cmath>

#include "KCore.h"
#include "KImage.h"
#include "KMessage.h"

namespace {

// Threshold ranks 1 to n x n, indexed [y mod n][x mod n].
constexpr int kMatrix3[3][3] = {{3, 7, 5}, {6, 1, 2}, {9, 4, 8}};
constexpr int kMatrix4[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
constexpr int kMatrix5[5][5] = {{22, 11, 18, 15, 24},
                                {16, 3, 7, 5, 10},
                                {21, 6, 1, 2, 19},
                                {13, 9, 4, 8, 14},
                                {25, 17, 20, 12, 23}};

// Far beyond the slider's 5: larger factors only make every carried error overflow.
constexpr float kMaxMultiplier = 65536.0f;
// A multiplier above 1 can make the carried error grow from pixel to pixel without end, since
// values beyond the scale quantise beyond it too. A sum carried this far from the scale is already
// saturated in the output; holding it here keeps the arithmetic finite.
constexpr int64_t kErrorBand = int64_t(1) << 20;

int Clamp16(int64_t q) { return q < 0 ? 0 : (q > 65535 ? 65535 : int(q)); }

int64_t Banded(int64_t e) { return e < -kErrorBand ? -kErrorBand : (e > kErrorBand ? kErrorBand : e); }

}  // namespace

KEffectDither::KEffectDither() {
  parameters.AddChapter("Dither");
  parameters.AddSliderInt(&bits, 8, "Output bits for each channel", KId("sBit"), 0, 1, 16);
  parameters.AddList(&method, kFloydSteinberg, "Dither method", KId("cMet"), KPFL_Notify, "None", "Ordered",
                     "Simple error distribution", "Floyd & Steinberg", "[end]");
  parameters.AddSliderInt(&matrixSize, 4, "Matrix size", KId("sMet"), 0, 3, 5);
  parameters.AddSlider(&multiplier, 1.0f, "Multiplier", KId("sFac"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddStandard(&colorSpace, 0, KPS_ColorSpace, 0);
  parameters.AddStandard(&channels, 1, KPS_RGBA, 0);
}

KEffectDither::~KEffectDither() { KSAFE_DELETE(working); }

const char* KEffectDither::Category() { return "Talvix\\Image"; }

const char* KEffectDither::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Dtr";
    case KPN_Help: return "Reduces the number of bits for each color channel and creates a 'logical noise' doing it";
    default: return "Dither";
  }
}

KMessageList* KEffectDither::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("cMet")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const int chosen = value.number;
  messages->AddLast(new KMessage(KMT_Visible, KId("sMet"), chosen == kOrdered ? 1.0f : 0.0f));
  messages->AddLast(
      new KMessage(KMT_Visible, KId("sFac"), chosen == kSimple || chosen == kFloydSteinberg ? 1.0f : 0.0f));
  return messages;
}

bool KEffectDither::Init(KImage* in) {
  KEffectThreads::Init(in);
  KSAFE_DELETE(working);
  prepared = false;
  levels.clear();
  // Values typed past the sliders (by a script): fewer than 1 bit would never finish repeating
  // the kept bits, more than 16 would shift by a negative count, and the matrices are 3 to 5.
  bits = std::min(std::max(bits, 1), 16);
  matrixSize = std::min(std::max(matrixSize, 3), 5);
  if (!in || !in->image || method < kNone || method > kFloydSteinberg || std::isnan(multiplier)) return false;
  multiplier = std::min(std::max(multiplier, 0.0f), kMaxMultiplier);
  shift = 16 - bits;
  levelStep = 1 << shift;
  matrixCells = matrixSize * matrixSize;
  levels.reserve((size_t(1) << bits) + 2);
  for (int64_t level = -1; level <= (int64_t(1) << bits); ++level)
    levels.push_back(int32_t(ReduceBits(level * levelStep, 0)));
  space = colorSpace >= 1 && colorSpace <= 7 ? colorSpace : 0;
  if (space != 0) {
    working = in->CopyOf();
    if (!working) return false;
    working->ConvertSpace(0, space);
  }
  prepared = true;
  return true;
}

void KEffectDither::Done(KImage** out) {
  KSAFE_DELETE(working);
  // Only a render that Init prepared has its output in the working space.
  if (prepared && out && *out) (*out)->ConvertSpace(space, 0);
  prepared = false;
  KEffectThreads::Done(out);
}

int64_t KEffectDither::ReduceBits(int64_t e, int64_t add) const {
  // Multiplying rather than shifting left keeps negative levels defined.
  int64_t q = ((e >> shift) + add) * levelStep;
  int64_t t = q;
  for (int k = 0; k < shift; k += bits) {
    t >>= bits;
    q += t;
  }
  return q;
}

int KEffectDither::Rank(int x, int y) const {
  const int n = matrixSize;
  const int column = x % n, row = y % n;
  if (n == 3) return kMatrix3[row][column];
  if (n == 5) return kMatrix5[row][column];
  return kMatrix4[row][column];
}

int KEffectDither::Ordered(int v, int rank) const {
  int64_t lo, hi;
  if (v >= 0 && v <= 65535 && !levels.empty()) {
    const size_t level = size_t(v >> shift) + 1;
    lo = levels[level];
    if (lo <= v) {
      hi = levels[level + 1];
    } else {
      hi = lo;
      lo = levels[level - 1];
    }
  } else {
    lo = ReduceBits(v, 0);
    if (lo <= v) {
      hi = ReduceBits(v, 1);
    } else {
      hi = lo;
      lo = ReduceBits(v, -1);
    }
  }
  return Clamp16((hi - lo) * rank > (v - lo) * matrixCells ? lo : hi);
}

void KEffectDither::PixelNone(const int* v, int* result) const {
  for (int c = 0; c < 4; ++c)
    if (On(c)) result[c] = Clamp16(Quantise(v[c]));
}

void KEffectDither::PixelOrdered(const int* v, int rank, int* result) const {
  for (int c = 0; c < 4; ++c)
    if (On(c)) result[c] = Ordered(v[c], rank);
}

void KEffectDither::PixelSimple(const int* v, Carry& carry, int* result) const {
  for (int c = 0; c < 4; ++c) {
    if (!On(c)) continue;
    const int64_t e = Banded(v[c] + carry.right[c]);
    const int64_t q = Quantise(e);
    carry.right[c] = Error(e, q);
    result[c] = Clamp16(q);
  }
}

void KEffectDither::PixelFloydSteinberg(const int* v, int x, Carry& carry, int* result) const {
  for (int c = 0; c < 4; ++c) {
    if (!On(c)) continue;
    int64_t& below = carry.below[c][size_t(x)];
    const int64_t e = Banded(v[c] + carry.right[c] + below);
    const int64_t q = Quantise(e);
    const int64_t err = Error(e, q);
    // Three eighths to the right, three eighths below, a quarter below right (each truncated
    // toward zero); the quarter waits one pixel in the diagonal carry.
    carry.right[c] = err * 3 / 8;
    below = err * 3 / 8 + carry.diagonal[c];
    carry.diagonal[c] = err / 4;
    result[c] = Clamp16(q);
  }
}

template <class Pixel>
void KEffectDither::Row(const KImage& from, KImage& out, int y, int columns, Pixel pixel) const {
  const Dovado::Image& in = *from.image;
  Dovado::Image& to = *out.image;
  const uint8_t* source = in.GetRowPtr(y);
  uint8_t* destination = to.GetRowPtr(y);
  const bool isFloat = to.IsFloat();
  constexpr float kScale = 1.0f / 65535.0f;
  Dovado::Pixel p;
  Dovado::FltPixel f;
  for (int x = 0; x < columns; ++x, source += in.PixelStride(), destination += to.PixelStride()) {
    in.ReadPixel(source, p);
    const int values[4] = {int(p.R), int(p.G), int(p.B), int(p.A)};
    int result[4] = {values[0], values[1], values[2], values[3]};
    pixel(x, values, result);
    if (!isFloat) {
      p.R = uint32_t(result[0]);
      p.G = uint32_t(result[1]);
      p.B = uint32_t(result[2]);
      p.A = uint32_t(result[3]);
      to.WritePixel(destination, p);
      continue;
    }
    // A float channel that is not dithered keeps its value exactly, beyond 0..1 as well.
    in.ReadPixel(source, f);
    if (On(0)) f.R = float(result[0]) * kScale;
    if (On(1)) f.G = float(result[1]) * kScale;
    if (On(2)) f.B = float(result[2]) * kScale;
    if (On(3)) f.A = float(result[3]) * kScale;
    to.WritePixel(destination, f);
  }
}

void KEffectDither::F(int, int thread, KImage* in, KImage* out) {
  const KImage* from = working ? working : in;
  if (!from || !out || !from->image || !out->image) return;
  const int columns = std::min(from->width, out->width);
  const int rows = std::min(from->height, out->height);
  Carry carry;
  if (method == kFloydSteinberg) {
    if (thread != 0) return;
    for (int c = 0; c < 4; ++c)
      if (On(c)) carry.below[c].assign(size_t(columns), 0);
    // Rows from y = 0 upward, each taking the error of the one before; the carries along a row
    // start afresh on every row.
    for (int y = 0; y < rows; ++y) {
      for (int c = 0; c < 4; ++c) carry.right[c] = carry.diagonal[c] = 0;
      Row(*from, *out, y, columns, [&](int x, const int* v, int* r) { PixelFloydSteinberg(v, x, carry, r); });
    }
    return;
  }
  const int y = thread;
  if (y < 0 || y >= rows) return;
  switch (method) {
    case kOrdered: {
      // x runs from 0 upward, so the matrix column follows it without a division.
      int ranks[5];
      for (int i = 0; i < matrixSize; ++i) ranks[i] = Rank(i, y);
      int column = 0;
      Row(*from, *out, y, columns, [&](int, const int* v, int* r) {
        PixelOrdered(v, ranks[column], r);
        if (++column == matrixSize) column = 0;
      });
      break;
    }
    case kSimple:
      Row(*from, *out, y, columns, [&](int, const int* v, int* r) { PixelSimple(v, carry, r); });
      break;
    default: Row(*from, *out, y, columns, [&](int, const int* v, int* r) { PixelNone(v, r); });
  }
}
