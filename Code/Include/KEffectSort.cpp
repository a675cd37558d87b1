/*
 * Init sorts every pixel's record once, so the per-pixel calls only look up which pixel lands
 * where. Records are stored in walk order, row by row or column by column when vertical, so a run
 * of records is a stretch of a line. Each record also carries its row-major source index and five
 * keys. With an order map, PlaceMap ranks the map's pixels as well and pairs the ranks.
 */
#include "KEffectSort.h"

#include <algorithm>
#include <cmath>

#include <Dovado/Numbers.h>

#include "KCore.h"
#include "KImage.h"

namespace {

// Channels 0 to 3 pick R, G, B or A; any other value, such as the default first key 4, gives
// luminance with the Rec. 601 weights.
float KeyOf(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

// -1, 0 or 1; NaN last.
int CompareKey(float a, float b) {
  const bool na = a != a, nb = b != b;
  // NaN ties with NaN and follows every number, which keeps the order consistent for std::sort.
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

KEffectSort::KEffectSort() {
  parameters.AddChapter("Sort");
  parameters.AddButtons(&direction, 0, "Direction", KId("Dire"), 0, "Horizontal", "Vertical", "[end]");
  parameters.AddButtons(&sortLength, 0, "Sort Length", KId("SoLe"), 0, "Full", "By Line", "[end]");
  parameters.AddSlider(&lineLength, 1.0f, "Line Length", KId("LiLe"), KPFL_SoftMaximum, 0.01, 2.0);
  const int defaults[kKeys] = {4, 0, 1, 2, 3};
  parameters.AddButtonsChannel(&channels[0], defaults[0], "Sort Channel 1", KId("Cha1"), 0);
  parameters.AddButtonsChannel(&channels[1], defaults[1], "Sort Channel 2", KId("Cha2"), 0);
  parameters.AddButtonsChannel(&channels[2], defaults[2], "Sort Channel 3", KId("Cha3"), 0);
  parameters.AddButtonsChannel(&channels[3], defaults[3], "Sort Channel 4", KId("Cha4"), 0);
  parameters.AddButtonsChannel(&channels[4], defaults[4], "Sort Channel 5", KId("Cha5"), 0);
  parameters.AddChapter("Range");
  grow.ParameterListAdd(parameters);
  parameters.AddMatte(reinterpret_cast<void**>(&edgeMask), "Sort Edge Mask", KId("MaEd"), 0);
  parameters.AddImage(reinterpret_cast<void**>(&orderMap), "Order map", 2, KPFL_MainInput);
}

KEffectSort::~KEffectSort() { KSAFE_DELETE(m_Map); }

const char* KEffectSort::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectSort::Name(KProcessNameType which) { return which == KPN_ShortName ? "Srt" : "Sort"; }

bool KEffectSort::Before(const Record& a, const Record& b) {
  for (int k = 0; k < kKeys; ++k) {
    const int c = CompareKey(a.keys[k], b.keys[k]);
    if (c != 0) return c < 0;
  }
  return a.source < b.source;
}

void KEffectSort::FillRecords(const KImage& image, std::vector<Record>& records) const {
  Dovado::FltPixel p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      image.GetPixel(x, y, p);
      Record& r = records[size_t(PositionOf(x, y))];
      // The source index stays row-major in either direction; Pixel turns it back into x and y
      // with % and / width.
      r.source = y * width + x;
      for (int k = 0; k < kKeys; ++k) r.keys[k] = KeyOf(p, channels[k]);
    }
}

void KEffectSort::SortSegments(int n) {
  const int line = direction == 1 ? height : width;
  // A segment holds at least one record and at most all of them.
  double c = sortLength == 1 ? double(line) * double(lineLength) : double(n);
  // A NaN length or one below 1 becomes a single record.
  if (!(c >= 1.0)) c = 1.0;
  const int length = c > double(n) ? n : int(c);
  // Example: a 100 x 50 image, horizontal, By Line at 0.5, gives length 50 and 100 segments, two
  // per row, while Full gives one segment of 5000. Segments are counted along the record order, so
  // a length that does not divide the line runs across line ends.
  const int segments = (n + length - 1) / length;
  const KGrow table(segments, grow);

  // Edge flags by record position, read before any segment is sorted.
  std::vector<char> edge;
  // A mask of another size gives the flags where it overlaps the image; pixels beyond it have none.
  const bool masked = edgeMask != nullptr;
  if (masked) {
    edge.assign(size_t(n), 0);
    const int w = std::min(width, edgeMask->width), h = std::min(height, edgeMask->height);
    Dovado::FltPixel p;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        edgeMask->GetPixel(x, y, p);
        edge[size_t(PositionOf(x, y))] = p.A > 0.5f;
      }
  }

  for (int s = 0; s < segments; ++s) {
    const int index = s * length;
    const int remaining = n - index;
    float g, f;
    // g and f act as start and end fractions of the span: with l 50, g 0.2 and f 0.8, sorting
    // starts 10 records in and covers 30 records.
    table.Get(s, g, f);
    int l, h;
    if (!masked) {
      l = std::min(remaining, length);
      h = index + Dovado::SaturatedInt(float(l) * g);
    } else {
      const int last = index + std::min(remaining, length) - 1;
      // k finds the first flagged record and j the last one not before it, so flags 5 and 20
      // records in give l 16. A segment without a flag gets l 1 and is never sorted.
      int k = index, j = last;
      while (!edge[size_t(k)] && k < last) ++k;
      while (!edge[size_t(j)] && k < j) --j;
      l = j - k + 1;
      h = k + Dovado::SaturatedInt(float(l) * g);
    }
    const float share = (f - g) * float(l);
    // A share below one record, or a NaN share, is skipped.
    if (!(share >= 1.0f)) continue;
    // The range's fractions stay within 0 to 1; the stretch never leaves its segment.
    const int count = std::min(Dovado::SaturatedInt(share), index + std::min(remaining, length) - h);
    if (count > 1 && h >= index) std::sort(m_Records.begin() + h, m_Records.begin() + h + count, Before);
  }
}

void KEffectSort::PlaceMap(int n) {
  // The map is sorted whole, ignoring segments and the edge mask, so its ranks run over every map
  // pixel.
  std::sort(m_MapRecords.begin(), m_MapRecords.end(), Before);
  m_MapSource.assign(size_t(n), 0);
  // The input pixel of rank i (its record stands at index i) takes the map pixel of rank i.
  for (int i = 0; i < n; ++i) {
    const int source = m_Records[size_t(i)].source;
    // Example: if the record at index 0 came from input pixel 37 and the lowest map record from
    // map pixel 12, output pixel 37 shows map pixel 12.
    m_MapSource[size_t(PositionOf(source % width, source / width))] = m_MapRecords[size_t(i)].source;
  }
}

bool KEffectSort::Init(KImage* source) {
  KEffectPixel::Init(source);
  KSAFE_DELETE(m_Map);
  if (!source || width < 1 || height < 1) return false;
  const int n = width * height;
  m_Records.resize(size_t(n));
  FillRecords(*source, m_Records);
  // The map is resized to the input so that record indices match; if the resize yields nothing,
  // the input's own pixels are used.
  if (orderMap) m_Map = orderMap->ResizeOf(width, height);
  if (m_Map) {
    m_MapRecords.resize(size_t(n));
    FillRecords(*m_Map, m_MapRecords);
  }
  // The map pairing must follow the segment sort, because it reads m_Records in their sorted
  // order.
  SortSegments(n);
  if (m_Map) PlaceMap(n);
  return true;
}

template <class P>
P KEffectSort::Pixel(int x, int y, KImage* in) const {
  P p;
  const int position = PositionOf(x, y);
  if (m_Map) {
    const int from = m_MapSource[size_t(position)];
    m_Map->GetPixel(from % width, from / width, p);
  } else {
    // Without a map, output position i takes the pixel whose record now sits at i.
    const int from = m_Records[size_t(position)].source;
    in->GetPixel(from % width, from / width, p);
  }
  return p;
}

Dovado::Pixel KEffectSort::F(int x, int y, KImage* in) { return Pixel<Dovado::Pixel>(x, y, in); }

Dovado::FltPixel KEffectSort::FFlt(int x, int y, KImage* in) { return Pixel<Dovado::FltPixel>(x, y, in); }

void KEffectSort::Done(KImage** destination) {
  // Swapping with empty vectors frees their memory, which clear would keep.
  std::vector<Record>().swap(m_Records);
  std::vector<Record>().swap(m_MapRecords);
  std::vector<int32_t>().swap(m_MapSource);
  KSAFE_DELETE(m_Map);
  KEffectPixel::Done(destination);
}
