/*
 * Painterly filter: each pixel takes the mean colour of one luminance class among the pixels under
 * a brush centred on it. Init clamps the class count and builds a square or elliptic brush from
 * radius and aspect, or takes the custom brush image. It checks the total samples against
 * kMaxSamples and makes two KOffsets from the brush: all of its pixels and its edge entries. F
 * does one row per thread and fills a Histogram with the whole brush one column left of the row.
 * At each column it adds and removes the edge entries to slide the window, chooses a class by
 * mode, and writes that class's mean RGB with the input alpha.
 */
#include "KEffectPainterly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KColor.h"
#include "KCore.h"
#include "KImage.h"
#include "KOffsets.h"
#include "KWorkBound.h"

namespace {

// The classes of one row's window: counts and 64-bit colour sums (a class of a large brush can
// hold far more bright pixels than a 32-bit sum holds), with counts kept per block of classes
// too, so that finding the chosen class skips empty blocks instead of walking every class.
class Histogram {
 public:
  // Block size comes from BlockSize; sums hold red, green and blue for each class.
  explicit Histogram(int classes)
      : m_Block(BlockSize(classes)),
        m_Counts(size_t(classes), 0),
        m_Sums(size_t(classes) * 3, 0),
        m_BlockCounts(size_t((classes + m_Block - 1) / m_Block), 0),
        m_BlockMax(m_BlockCounts.size(), 0),
        m_Dirty(m_BlockCounts.size(), 0) {}

  // Sign is +1 to add a pixel or -1 to remove one. A clean block's m_BlockMax always equals its
  // largest class count: adds raise it, and a removal from a class that held the maximum marks the
  // block dirty for Refresh. For example, removing from a class at the block maximum 5 leaves 4,
  // and 4 + 1 == 5, so the block is marked dirty.
  void Add(int c, const Dovado::Pixel& p, int sign) {
    const size_t k = size_t(c), b = size_t(c / m_Block);
    m_Counts[k] += sign;
    m_Sums[3 * k] += sign * int64_t(p.R);
    m_Sums[3 * k + 1] += sign * int64_t(p.G);
    m_Sums[3 * k + 2] += sign * int64_t(p.B);
    m_BlockCounts[b] += sign;
    if (sign > 0 && !m_Dirty[b]) {
      m_BlockMax[b] = std::max(m_BlockMax[b], m_Counts[k]);
    } else if (sign < 0 && m_Counts[k] + 1 == m_BlockMax[b]) {
      m_Dirty[b] = 1;
    }
  }

  // The chosen class, -1 when every class is empty.
  int Choose(int mode) {
    const int blocks = int(m_BlockCounts.size());
    // Minimum scans classes upward from the darkest and Maximum downward from the brightest,
    // skipping empty blocks, and returns the first class with a pixel.
    if (mode == KEffectPainterly::kMinimum || mode == KEffectPainterly::kMaximum) {
      const bool up = mode == KEffectPainterly::kMinimum;
      for (int i = 0; i < blocks; ++i) {
        const int b = up ? i : blocks - 1 - i;
        if (m_BlockCounts[size_t(b)] <= 0) continue;
        const int first = b * m_Block, last = std::min(first + m_Block, int(m_Counts.size())) - 1;
        for (int j = 0; j <= last - first; ++j) {
          const int c = up ? first + j : last - j;
          if (m_Counts[size_t(c)] >= 1) return c;
        }
      }
      return -1;
    }
    // Peak: the strict comparison keeps the earliest block on ties, and the scan below returns
    // that block's first class at the peak count, so equal peaks resolve to the lowest class.
    int best = -1, bestCount = 0;
    for (int b = 0; b < blocks; ++b) {
      if (m_BlockCounts[size_t(b)] <= 0) continue;
      if (m_Dirty[size_t(b)]) Refresh(b);
      if (m_BlockMax[size_t(b)] > bestCount) {
        bestCount = m_BlockMax[size_t(b)];
        best = b;
      }
    }
    if (best < 0) return -1;
    // This loop needs no bound: the block max is exact after Refresh, so some class in the block
    // has bestCount.
    for (int c = best * m_Block;; ++c)
      if (m_Counts[size_t(c)] == bestCount) return c;
  }

  int Count(int c) const { return m_Counts[size_t(c)]; }
  int64_t Sum(int c, int channel) const { return m_Sums[3 * size_t(c) + size_t(channel)]; }

 private:
  int m_Block;
  std::vector<int> m_Counts;
  std::vector<int64_t> m_Sums;
  std::vector<int> m_BlockCounts;
  std::vector<int> m_BlockMax;
  std::vector<char> m_Dirty;

  static int BlockSize(int classes) {
    // Smallest power of two from 16 up whose square covers the classes: 256 classes give 16, and
    // 512 give 32.
    int b = 16;
    while (b * b < classes) b *= 2;
    return b;
  }
  void Refresh(int b) {
    const int first = b * m_Block, last = std::min(first + m_Block, int(m_Counts.size()));
    int m = 0;
    for (int c = first; c < last; ++c) m = std::max(m, m_Counts[size_t(c)]);
    m_BlockMax[size_t(b)] = m;
    m_Dirty[size_t(b)] = 0;
  }
};

// Edge clamp: reads outside the image repeat the nearest edge pixel.
int Clamp(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

}  // namespace

KEffectPainterly::KEffectPainterly() {
  parameters.AddChapter("Painterly");
  parameters.AddSliderInt(&steps, 256, "Luminance Steps", KId("Step"), KPFL_SoftMaximum, 2, 512);
  parameters.AddButtons(&mode, kPeak, "Mode", KId("Mode"), 0, "Peak", "Minimum", "Maximum", "[end]");
  parameters.AddButtons(&type, kSquare, "Type", KId("Type"), KPFL_Notify, "Square", "Circle", "Custom", "[end]");
  parameters.AddSlider(&radius, 5.0f, "Radius", KId("Radi"), KPFL_SoftMaximum, 0.0, 20.0);
  parameters.AddSlider(&aspect, 1.0f, "Aspect", KId("Aspe"), KPFL_SoftMaximum, 0.00001, 5.0);
  parameters.AddImage(reinterpret_cast<void**>(&brushImage), "Brush", 2, KPFL_MainInput);
}

KEffectPainterly::~KEffectPainterly() { Release(); }

const char* KEffectPainterly::Category() { return "Talvix\\Image"; }

const char* KEffectPainterly::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pty";
    case KPN_Help: return "Painterly effects";
    default: return "Painterly";
  }
}

KMessageList* KEffectPainterly::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Type")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  // "Custom" hides radius and aspect, since the brush image gives the shape.
  const float shown = value.number == kCustom ? 0.0f : 1.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("Radi"), shown));
  messages->AddLast(new KMessage(KMT_Visible, KId("Aspe"), shown));
  return messages;
}

void KEffectPainterly::Release() {
  KSAFE_DELETE(whole);
  KSAFE_DELETE(edges);
}

bool KEffectPainterly::Init(KImage* image) {
  KEffectThreads::Init(image);
  Release();
  // Clamped to 1 to kMaxSteps, so the histogram and class arithmetic stay within their sizes even
  // for connected values.
  steps = std::min(std::max(steps, 1), kMaxSteps);
  if (!image || !image->image) return true;
  // Radius is in 1/720 of the width: width 1440 and radius 5 give rx = 10; ry adds the pixel
  // aspect and the aspect input.
  double rx = double(width) * double(radius) / 720.0;
  double ry = double(pixelAspect) * rx * double(aspect);
  // A brush reaching across the whole image from every pixel is the widest that reads anything
  // new; larger typed values would only cost memory.
  const double widest = double(std::max(width, height));
  // NaN or infinite radii become 0.
  rx = std::isfinite(rx) ? std::min(std::max(rx, 0.0), widest) : 0.0;
  ry = std::isfinite(ry) ? std::min(std::max(ry, 0.0), widest) : 0.0;
  extentX = int(std::ceil(rx));
  extentY = int(std::ceil(ry));
  // "Custom" without a brush image falls back to a square.
  const int used = type == kCustom && !(brushImage && brushImage->image) ? kSquare : type;
  // Each row reads the whole brush once and two of its columns at every pixel after the first.
  const int64_t bw = used == kCustom ? brushImage->width : std::max(2 * extentX + 1, 3);
  const int64_t bh = used == kCustom ? brushImage->height : std::max(2 * extentY + 1, 3);
  // For example, a 21 by 21 brush at width 1440 costs 441 + 1440 * 42 = 60921 samples per row. The
  // total over all rows must pass kMaxSamples, or the request fails with stepFailure set by the
  // check.
  const int64_t perRow = KWorkBound::Sum(KWorkBound::Product(bw, bh), KWorkBound::Product(width, 2 * bh));
  if (!KWorkBound::Check(KWorkBound::Product(height, perRow), kMaxSamples, "Painterly",
                         used == kCustom ? "Brush" : "Radius", "brush samples", stepFailure))
    return false;
  std::unique_ptr<KImage> made;
  const KImage* brush = brushImage;
  if (used != kCustom) {
    made.reset(image->LikeOf(int(bw), int(bh), 1.0f, 1.0f));
    // Without a brush image whole and edges stay null, so F writes nothing.
    if (!made) return true;
    made->Clear();
    const int cx = int(bw / 2), cy = int(bh / 2);
    const Dovado::Pixel on{65535, 65535, 65535, 65535};
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        const double dx = x - cx, dy = y - cy;
        bool set;
        if (used == kCircle) {
          // A zero radius keeps only the centre row or column: dx = 0 gives 0 and any other dx
          // gives 2, which is over 1.
          const double u = rx > 0.0 ? dx * dx / (rx * rx) : (dx == 0.0 ? 0.0 : 2.0);
          const double v = ry > 0.0 ? dy * dy / (ry * ry) : (dy == 0.0 ? 0.0 : 2.0);
          set = u + v <= 1.0;
        } else {
          // With rx = 2.5 the brush is 7 wide, but only columns -2 to 2 are set, since 3 > 2.5.
          set = std::fabs(dx) <= rx && std::fabs(dy) <= ry;
        }
        if (set) made->SetPixel(x, y, on);
      }
    brush = made.get();
  }
  whole = new KOffsets(brush, 0, true, 0);
  edges = new KOffsets(brush, 0, true, 1);
  return true;
}

void KEffectPainterly::F(int, int thread, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image || !whole || !edges) return;
  // The thread index is the row.
  const int y = thread, w = in->width, h = in->height;
  if (y < 0 || y >= h) return;
  Histogram histogram(steps);
  const auto classOf = [this](const Dovado::Pixel& p) {
    const int lum = std::min(std::max(KColor32(p).Luminance(), 0), 65535);
    // Classes run from 0 to steps - 1: luminance 65535 with 256 steps gives 255, and 32768 gives
    // 128.
    return int(int64_t(lum) * steps / 65536);
  };
  Dovado::Pixel p;
  for (int i = 0; i < whole->count; ++i) {
    const KOffset& o = whole->entries[i];
    // The window starts centred on column -1, so the first edge pass moves it onto column 0.
    in->GetPixel(Clamp(o.x - 1, w), Clamp(y + o.y, h), p);
    histogram.Add(classOf(p), p, 1);
  }
  for (int x = 0; x < w; ++x) {
    for (int i = 0; i < edges->count; ++i) {
      const KOffset& o = edges->entries[i];
      in->GetPixel(Clamp(x + o.x, w), Clamp(y + o.y, h), p);
      histogram.Add(classOf(p), p, o.negative ? -1 : 1);
    }
    // The input pixel supplies the alpha, and the whole colour when no class is chosen.
    in->GetPixel(x, y, p);
    const int c = histogram.Choose(mode);
    if (c >= 0) {
      const int64_t n = histogram.Count(c);
      const auto mean = [&](int channel) {
        // Integer mean truncated toward zero, held to 0 to 65535.
        return uint32_t(std::min<int64_t>(std::max<int64_t>(histogram.Sum(c, channel) / n, 0), 65535));
      };
      p.R = mean(0);
      p.G = mean(1);
      p.B = mean(2);
    }
    out->SetPixel(x, y, p);
  }
}

void KEffectPainterly::Done(KImage** out) {
  Release();
  KEffectThreads::Done(out);
}
