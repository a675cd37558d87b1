/*
 * Finds rectangles of a given size bounded by edges, in four steps that F dispatches by step
 * number, with the thread argument serving as the line index. Step 0 marks horizontal borders row
 * by row and step 1 marks vertical borders column by column, into m_Red (the first line inside a
 * band) and m_Green (the last). Step 2 slides an m_Sh-wide window along each row and records in
 * m_Found the right-hand column of every rectangle whose outline is marked enough. Step 3 writes
 * the marks as red and green and the rectangles as blue. The steps must run in order, because each
 * reads the buffers the earlier ones filled, and the buffers are sized by Init.
 */
#include "KEffectFind.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"

KEffectFind::KEffectFind() {
  parameters.AddChapter("Find");
  parameters.AddSliderInt(&sizeH, 6, "Size Horizontal", KId("SiHo"), KPFL_SoftMaximum, 2, 20);
  parameters.AddSliderInt(&sizeV, 4, "Size Vertical", KId("SiVe"), KPFL_SoftMaximum, 2, 20);
  parameters.AddSliderInt(&softH, 0, "Softness Horizontal", KId("SoHo"), KPFL_SoftMaximum, 0, 5);
  parameters.AddSliderInt(&softV, 1, "Softness Vertical", KId("SoVe"), KPFL_SoftMaximum, 0, 5);
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("Chan"), 0);
  parameters.AddSlider(&thresholdBorder, 0.1f, "Threshold Border", KId("ThBo"), 0, 0.0, 1.0);
  parameters.AddSlider(&thresholdInternal, 0.1f, "Threshold Internal", KId("ThIn"), 0, 0.0, 1.0);
  parameters.AddSlider(&precision, 0.9f, "Precision", KId("Prec"), 0, 0.0, 1.0);
  parameters.AddButtons(&result, 0, "Result", KId("Resu"), KPFL_Notify, "Analytic", "Clean", "[end]");
}

const char* KEffectFind::Category() { return "Talvix\\Image"; }

const char* KEffectFind::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Fnd";
    default: return "Find";
  }
}

bool KEffectFind::Init(KImage* image) {
  KEffectThreads::Init(image);
  // Sizes below one pixel and negative softness mean nothing; typed huge ones find nothing.
  m_Sh = std::max(sizeH, 1);
  m_Sv = std::max(sizeV, 1);
  m_Fh = std::max(softH, 0);
  m_Fv = std::max(softV, 0);
  // Negative dimensions count as 0.
  const size_t n = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
  m_Red.assign(n, 0);
  m_Green.assign(n, 0);
  // m_Found holds one list of right-hand columns per top row.
  m_Found.assign(size_t(std::max(height, 0)), {});
  return true;
}

float KEffectFind::Channel(const KImage* in, int x, int y) const {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    // Any other channel value uses lightness: the mean of the largest and smallest channel.
    default: return (std::max({p.R, p.G, p.B}) + std::min({p.R, p.G, p.B})) * 0.5f;
  }
}

// p lies just outside the band, a and b lie inside it, and c lies just outside on the far side.
// Both steps must exceed the threshold with the same sign. For example, p 0.8, a 0.2, b 0.2 and c
// 0.8 give d1 = 0.6 and d2 = 0.6, which is an edge: a band darker than its surroundings.
bool KEffectFind::IsEdge(float p, float a, float b, float c) const {
  const float d1 = p - a, d2 = c - b;
  return std::fabs(d1) > thresholdBorder && std::fabs(d2) > thresholdBorder && d1 * d2 > 0.0f;
}

void KEffectFind::MarkRows(int y, const KImage* in) {
  // In 64 bits: typed sizes may be large.
  if (!(int64_t(y) < int64_t(height) - 1 - m_Sv - 2 * int64_t(m_Fv))) return;
  // With m_Fv 1, m_Sv 4 and y 10: the band covers rows 12 to 15, the margins are rows 11 and 16,
  // and c is sampled at row 17. The guard above keeps row 17 inside the image.
  const int y1 = y + 1 + m_Fv, y2 = y + m_Fv + m_Sv, y3 = y + 1 + 2 * m_Fv + m_Sv;
  for (int x = 0; x < width; ++x)
    if (IsEdge(Channel(in, x, y), Channel(in, x, y1), Channel(in, x, y2), Channel(in, x, y3))) {
      // Red marks the band's first row and green its last.
      m_Red[At(x, y1)] = 1;
      m_Green[At(x, y2)] = 1;
    }
}

void KEffectFind::MarkColumns(int x, const KImage* in) {
  if (!(int64_t(x) < int64_t(width) - 1 - m_Sh - 2 * int64_t(m_Fh))) return;
  // The same as the rows, across columns, with m_Sh and m_Fh.
  const int x1 = x + 1 + m_Fh, x2 = x + m_Fh + m_Sh, x3 = x + 1 + 2 * m_Fh + m_Sh;
  for (int y = 0; y < height; ++y)
    if (IsEdge(Channel(in, x, y), Channel(in, x1, y), Channel(in, x2, y), Channel(in, x3, y))) {
      m_Red[At(x1, y)] = 1;
      m_Green[At(x2, y)] = 1;
    }
}

void KEffectFind::FindRow(int y) {
  // Bands that do not fit the image are skipped: their sums would read outside it.
  if (!(int64_t(y) < int64_t(height) - 1 - m_Sv - 2 * int64_t(m_Fv)) || m_Sh > width) return;
  const int yb = y + m_Sv - 1;
  // The outline of an m_Sh × m_Sv rectangle has 2(m_Sh + m_Sv) − 4 pixels. For example, 6 × 4
  // gives 16, times 0.9 gives 14.4, so 15 marks are needed.
  const double limit = (2.0 * (double(m_Sh) + m_Sv) - 4.0) * precision;
  // s sums the red marks on top row y and the green marks on bottom row yb over the m_Sh columns
  // ending at x.
  const auto edge = [this, y, yb](int x) { return int(m_Red[At(x, y)]) + int(m_Green[At(x, yb)]); };
  int s = 0;
  for (int x = 0; x < m_Sh; ++x) s += edge(x);
  for (int x = m_Sh; x < width; ++x) {
    s += edge(x) - edge(x - m_Sh);
    int c = 0;
    // c adds the sides on the rows between the top and bottom: red in the left column x + 1 − m_Sh
    // and green in the right column x.
    for (int r = y + 1; r <= yb - 1; ++r) c += int(m_Red[At(x + 1 - m_Sh, r)]) + int(m_Green[At(x, r)]);
    if (double(s + c) > limit) m_Found[size_t(y)].push_back(x);
  }
}

void KEffectFind::WriteRow(int y, KImage* out) const {
  std::vector<float> blue(size_t(width), 0.0f);
  // Rectangles whose margin or inside reach row y: top rows from y - Sv - Fv + 1 to y + Fv.
  const int64_t from = std::max<int64_t>(0, int64_t(y) - m_Sv - m_Fv + 1);
  const int64_t to = std::min<int64_t>(int64_t(height) - 1, int64_t(y) + m_Fv);
  for (int64_t top = from; top <= to; ++top)
    for (const int x : m_Found[size_t(top)]) {
      // Rows inside the rectangle get 1 over its columns. Margin rows above and below get 0.5,
      // widened by m_Fh on each side. For example, with m_Sh 6, m_Fh 1 and x 20, the inside covers
      // columns 15 to 20 and the margin also covers 14 and 21.
      const bool inside = y >= top && y <= top + m_Sv - 1;
      const int64_t x0 = inside ? int64_t(x) - m_Sh + 1 : int64_t(x) + 1 - m_Sh - m_Fh;
      const int64_t x1 = inside ? int64_t(x) : int64_t(x) + m_Fh;
      // Margins are clipped to the image.
      for (int64_t c = std::max<int64_t>(x0, 0); c <= std::min<int64_t>(x1, width - 1); ++c)
        blue[size_t(c)] = std::max(blue[size_t(c)], inside ? 1.0f : 0.5f);
      // Taking the maximum keeps 1 wherever a margin overlaps another rectangle's inside.
      if (inside && m_Fh > 0) {
        // The margin beside the inside rows.
        for (int64_t c = std::max<int64_t>(x0 - m_Fh, 0); c <= std::min<int64_t>(x1 + m_Fh, width - 1); ++c)
          blue[size_t(c)] = std::max(blue[size_t(c)], 0.5f);
      }
    }
  Dovado::FltPixel p;
  for (int x = 0; x < width; ++x) {
    p.R = m_Red[At(x, y)];
    p.G = m_Green[At(x, y)];
    p.B = blue[size_t(x)];
    // The written pixels are fully transparent.
    p.A = 0.0f;
    out->SetPixel(x, y, p);
  }
}

void KEffectFind::F(int step, int thread, KImage* in, KImage* out) {
  // The buffers were sized by Init, so images of any other size are refused.
  if (!in || !in->image || !out || !out->image || in->width != width || in->height != height) return;
  if (out->width != width || out->height != height) return;
  switch (step) {
    case 0: MarkRows(thread, in); break;
    case 1: MarkColumns(thread, in); break;
    case 2: FindRow(thread); break;
    // Step numbers from 3 on all write.
    default: WriteRow(thread, out); break;
  }
}

void KEffectFind::Done(KImage** out) {
  m_Red.clear();
  m_Green.clear();
  m_Found.clear();
  KEffectThreads::Done(out);
}

// ---------------------------------------------------------------- Extend

KEffectExtend::KEffectExtend() {
  parameters.AddChapter("Extend");
  parameters.AddPoint(&start, KVector2(0.5f, 0.5f), "Start", KId("Strt"), KPFL_Viewer, KPOT_Pixels);
  parameters.AddButtons(&direction, 0, "Direction", KId("Dire"), 0, "Horizontal", "Vertical", "[end]");
  parameters.AddButtons(&channel, 5, "Channel", KId("ThCh"), 0, "Red", "Green", "Blue", "Alpha", "Lumin.", "Each",
                        "[end]");
  parameters.AddRange(&range, KRange(0.0f, 1.0f), "Range low", "High", KId("RanL"), KId("RanH"), 0, 0.0, 1.0);
  parameters.AddButtons(&hold, 2, "Hold", KId("Hold"), 0, "Within range", "Minumum", "Maximum", "[end]");
}

const char* KEffectExtend::Category() { return "Talvix\\Image"; }

const char* KEffectExtend::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Extd";
    default: return "Extend";
  }
}

// Scans one line, a row or a column chosen by the thread number, from the start point outward in
// both directions. A pixel in range is kept and remembered. A pixel out of range is replaced by
// the last remembered pixel, or by a default pixel if none has been remembered yet. Hold 1 lowers
// the high bound to each accepted value, so later values may not exceed it; hold 2 raises the low
// bound the same way.
void KEffectExtend::F(int, int thread, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image) return;
  const bool vertical = direction == 1;
  const int n = vertical ? std::min(in->height, out->height) : std::min(in->width, out->width);
  const int line = thread;
  if (n < 1 || line < 0 || line >= (vertical ? std::min(in->width, out->width) : std::min(in->height, out->height)))
    return;
  const double s = vertical ? start.y : start.x;
  // The start is truncated and clamped to the line, so 10.7 gives index 10; a value that is not
  // finite gives 0.
  const int i0 = std::isfinite(s) ? int(std::min(std::max(std::trunc(s), 0.0), double(n - 1))) : 0;
  float lows[4], highs[4];
  Dovado::FltPixel current;
  // Both scans start with the full range and no held pixel. The start pixel is processed by both
  // scans, and the second scan writes it last.
  const auto reset = [&] {
    for (int c = 0; c < 4; ++c) lows[c] = range.low, highs[c] = range.high;
    current = Dovado::FltPixel();
  };
  const auto step = [&](int i) {
    const int x = vertical ? line : i, y = vertical ? i : line;
    Dovado::FltPixel p;
    in->GetPixel(x, y, p);
    // Channels 0 to 4 test one value that decides the whole pixel. Channel 5 ("Each") tests every
    // channel against bounds of its own.
    if (channel >= 0 && channel <= 4) {
      const float v = channel == 0 ? p.R
                      : channel == 1 ? p.G
                      : channel == 2 ? p.B
                      : channel == 3 ? p.A
                                     : 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
      if (lows[0] <= v && v <= highs[0]) {
        if (hold == 1) highs[0] = v;
        if (hold == 2) lows[0] = v;
        current = p;
      } else {
        p = current;
      }
    } else {
      float* channels[4] = {&p.R, &p.G, &p.B, &p.A};
      float* held[4] = {&current.R, &current.G, &current.B, &current.A};
      for (int c = 0; c < 4; ++c) {
        const float v = *channels[c];
        if (lows[c] <= v && v <= highs[c]) {
          if (hold == 1) highs[c] = v;
          if (hold == 2) lows[c] = v;
          *held[c] = v;
        } else {
          *channels[c] = *held[c];
        }
      }
    }
    out->SetPixel(x, y, p);
  };
  reset();
  for (int i = i0; i >= 0; --i) step(i);
  reset();
  for (int i = i0; i < n; ++i) step(i);
}
