#include "KProcessImageColor.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KEffectColor.h"
#include "KEffectHueSaturation.h"
#include "KEffectInvert.h"
#include "KEffectSolid.h"
#include "KEffectThreshold.h"
#include "KImage.h"
#include "KProcessImagePixelOps.h"

namespace {

using namespace KPixelOps;

// Writes the four 32-bit channels of a colour (r, g, b, a, in that order and nothing else) as
// two 64-bit halves. The effect reads its argument right after the call; four narrow stores read
// back by wider loads would stall the store forwarding on every pixel.
template <class Colour, class T>
inline void StoreChannels(Colour& colour, T r, T g, T b, T a) {
  static_assert(sizeof(T) == 4 && sizeof(Colour) == 16 && std::is_standard_layout<Colour>::value,
                "four packed 32-bit channels");
  uint32_t w[4];
  std::memcpy(&w[0], &r, 4);
  std::memcpy(&w[1], &g, 4);
  std::memcpy(&w[2], &b, 4);
  std::memcpy(&w[3], &a, 4);
  const uint64_t low = KPixelOps::Pair(w[0], w[1]), high = KPixelOps::Pair(w[2], w[3]);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&colour);
  std::memcpy(bytes, &low, 8);
  std::memcpy(bytes + 8, &high, 8);
}

// The colour form of F that each pixel type goes through, and the alpha kept for pre-division.
template <class P>
struct ColorPath;

template <>
struct ColorPath<Dovado::Pixel> {
  using Alpha = unsigned;
  static KColor32 Apply(KEffectColor& effect, const Dovado::Pixel& p) {
    KColor32 c;
    StoreChannels(c, int32_t(p.R), int32_t(p.G), int32_t(p.B), int32_t(p.A));
    return effect.F(c);
  }
};

template <>
struct ColorPath<Dovado::FltPixel> {
  using Alpha = float;
  static KColor Apply(KEffectColor& effect, const Dovado::FltPixel& p) {
    KColor c;
    StoreChannels(c, p.R, p.G, p.B, p.A);
    return effect.F(c);
  }
};

// A colour result written straight into a plain row of the same depth. The result comes back
// from F in two registers; gathering it into a pixel first made every pixel wait on a wide load
// of two narrow stores, so each half is stored on its own.
inline void StoreResult(uint8_t* to, const KColor& c) {
  std::memcpy(to, &c.r, 8);
  std::memcpy(to + 8, &c.b, 8);
}

inline void StoreResult(uint8_t* to, const KColor32& c) {
  const uint16_t channels[4] = {uint16_t(Limit(c.r)), uint16_t(Limit(c.g)), uint16_t(Limit(c.b)), uint16_t(Limit(c.a))};
  std::memcpy(to, channels, sizeof channels);
}

// F of a pixel read straight from a row of the pixel type's own depth: only the four colour
// channels are needed, so the further channels are neither read nor cleared.
inline KColor32 ApplyAt(KEffectColor& effect, const uint8_t* from, Dovado::Pixel*) {
  uint16_t c[4];
  std::memcpy(c, from, sizeof c);
  KColor32 k;
  StoreChannels(k, int32_t(c[0]), int32_t(c[1]), int32_t(c[2]), int32_t(c[3]));
  return effect.F(k);
}

inline KColor ApplyAt(KEffectColor& effect, const uint8_t* from, Dovado::FltPixel*) {
  float c[4];
  std::memcpy(c, from, sizeof c);
  KColor k;
  StoreChannels(k, c[0], c[1], c[2], c[3]);
  return effect.F(k);
}

// A plain row of four-channel pixels goes through F in batches: the channels of a batch are
// widened into colours in one loop, F runs over the colours in a loop that does nothing else, and
// the results are narrowed in a third. The conversion loops vectorise, and F's argument and result
// never wait on a store of mixed widths.
template <class P>
struct Batch;

template <>
struct Batch<Dovado::Pixel> {
  using Colour = KColor32;
  struct Stored {
    uint16_t c[4];
  };
  static void Widen(const uint8_t* from, int32_t* to, int count) {
    uint16_t channels[4 * kSize];
    std::memcpy(channels, from, size_t(count) * sizeof(Stored));
    for (int i = 0; i < 4 * count; ++i) to[i] = int32_t(channels[i]);
  }
  // Clamped to 0..65535, as StoreResult does.
  static void Narrow(const int32_t* from, uint8_t* to, int count) {
    uint16_t channels[4 * kSize];
    for (int i = 0; i < 4 * count; ++i) {
      const int32_t v = from[i];
      channels[i] = uint16_t(v < 0 ? 0 : (v > 65535 ? 65535 : v));
    }
    std::memcpy(to, channels, size_t(count) * sizeof(Stored));
  }
  static constexpr int kSize = 256;
};

template <>
struct Batch<Dovado::FltPixel> {
  using Colour = KColor;
  struct Stored {
    float c[4];
  };
  static void Widen(const uint8_t* from, float* to, int count) { std::memcpy(to, from, size_t(count) * sizeof(Stored)); }
  static void Narrow(const float* from, uint8_t* to, int count) { std::memcpy(to, from, size_t(count) * sizeof(Stored)); }
  static constexpr int kSize = 256;
};

template <class P, class Apply>
void BatchedRow(const Apply& apply, const uint8_t* from, uint8_t* to, int columns) {
  using B = Batch<P>;
  using Colour = typename B::Colour;
  using Channel = decltype(Colour().r);
  static_assert(sizeof(Colour) == 4 * sizeof(Channel) && std::is_standard_layout<Colour>::value,
                "four packed channels");
  Channel in[4 * B::kSize], out[4 * B::kSize];
  for (int x = 0; x < columns; x += B::kSize) {
    const int count = std::min(B::kSize, columns - x);
    B::Widen(from + size_t(x) * sizeof(typename B::Stored), in, count);
    for (int i = 0; i < count; ++i) {
      Colour c;
      std::memcpy(static_cast<void*>(&c), in + 4 * i, sizeof c);
      const Colour result = apply(c);
      std::memcpy(out + 4 * i, &result, sizeof result);
    }
    B::Narrow(out, to + size_t(x) * sizeof(typename B::Stored), count);
  }
}

// ---------------------------------------------------------------- effects the runner knows

// Rows of effects whose class the runner knows and whose F is inline: F is called without the
// virtual dispatch, one pixel at a time straight from and into the rows, so that it is inlined
// and the loop vectorises. Before the row the runner tests a condition on the effect's settings
// (its mode, say) that holds for the whole row; stated to the compiler inside the loop, it lets
// F's tests of those settings fold away. What F computes is unchanged.
template <class P>
struct Direct;

template <>
struct Direct<Dovado::Pixel> {
  using Colour = KColor32;
  using Channel = uint16_t;
  static Channel Narrow(int32_t v) { return Channel(Limit(v)); }
};

template <>
struct Direct<Dovado::FltPixel> {
  using Colour = KColor;
  using Channel = float;
  static Channel Narrow(float v) { return v; }
};

// The channels are indexed on the rows themselves rather than copied through a pixel: that is
// what lets the loop vectorise.
template <class P, class E, class Holds>
bool DirectRow(E& effect, const Holds& holds, const uint8_t* from, uint8_t* to, int columns) {
  using D = Direct<P>;
  using Colour = typename D::Colour;
  if (!holds(effect)) return false;
  const auto* __restrict in = reinterpret_cast<const typename D::Channel*>(from);
  auto* __restrict out = reinterpret_cast<typename D::Channel*>(to);
  for (int x = 0; x < columns; ++x) {
    if (!holds(effect)) __builtin_unreachable();
    const Colour r = effect.E::F(Colour(in[4 * x], in[4 * x + 1], in[4 * x + 2], in[4 * x + 3]));
    out[4 * x] = D::Narrow(r.r);
    out[4 * x + 1] = D::Narrow(r.g);
    out[4 * x + 2] = D::Narrow(r.b);
    out[4 * x + 3] = D::Narrow(r.a);
  }
  return true;
}

// The pixels a vector step left over (from done on) go through F.
template <class P, class E, class Holds>
bool DirectRowFrom(int done, E& effect, const Holds& holds, const uint8_t* from, uint8_t* to, int columns) {
  const size_t skip = size_t(done) * 4 * sizeof(typename Direct<P>::Channel);
  return DirectRow<P>(effect, holds, from + skip, to + skip, columns - done);
}

// Color's modes whose F a 16-bit row calls directly; the others go through a table of F.
bool SolidCallsF(int type) {
  return type == KEffectSolid::kReplace || type == KEffectSolid::kAdd || type == KEffectSolid::kSubtract ||
         type == KEffectSolid::kMultiply;
}

// Channel by channel, so that the compiler learns each one's range.
bool InCodes(const KColor32& c) {
  return uint32_t(c.r) <= 65535u && uint32_t(c.g) <= 65535u && uint32_t(c.b) <= 65535u && uint32_t(c.a) <= 65535u;
}

// The colour is always codes after Init; stating it lets the products of codes take 32 bits.
template <int Type>
bool SolidHolds(const KEffectSolid& e) {
  return e.type == Type && InCodes(e.color32);
}

template <class P, int Type>
bool SolidRowOf(KEffectSolid& solid, const uint8_t* from, uint8_t* to, int columns) {
  return DirectRow<P>(solid, SolidHolds<Type>, from, to, columns);
}

// Color's multiplying on a 16-bit row, eight channels a step; answers the pixels it did (the
// rest go through F). A product of codes t = x k splits into its high and low 16 bits by the
// two 16-bit multiplies, and the truncated t / 65535 that F gives is high, plus 1 when
// low + high + 1 carries into bit 16, that is when low >= 65535 - high (see KColor32's products).
int MultiplyCodes(const KColor32& k, const uint8_t* from, uint8_t* to, int columns) {
  int x = 0;
#if defined(__SSE2__)
  const auto lane = [](int32_t v) { return int16_t(uint16_t(v)); };
  const __m128i factor =
      _mm_setr_epi16(lane(k.r), lane(k.g), lane(k.b), lane(k.a), lane(k.r), lane(k.g), lane(k.b), lane(k.a));
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(-1);
  for (; x + 2 <= columns; x += 2, from += 16, to += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_mulhi_epu16(v, factor), low = _mm_mullo_epi16(v, factor);
    // 65535 - high is at most low exactly where their saturated difference is 0.
    const __m128i carry = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_xor_si128(high, ones), low), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_sub_epi16(high, carry));
  }
#else
  (void)k, (void)from, (void)to, (void)columns;
#endif
  return x;
}

// On 16-bit rows the modes SolidCallsF leaves out go through a table (see TableKeyOf).
template <class P>
bool SolidRow(KEffectSolid& solid, const uint8_t* from, uint8_t* to, int columns) {
  if (std::is_same<P, Dovado::Pixel>::value && SolidHolds<KEffectSolid::kMultiply>(solid)) {
    const int done = MultiplyCodes(solid.color32, from, to, columns);
    return DirectRowFrom<P>(done, solid, SolidHolds<KEffectSolid::kMultiply>, from, to, columns);
  }
  if (std::is_same<P, Dovado::Pixel>::value && !SolidCallsF(solid.type)) return false;
  switch (solid.type) {
    case KEffectSolid::kReplace: return SolidRowOf<P, KEffectSolid::kReplace>(solid, from, to, columns);
    case KEffectSolid::kAdd: return SolidRowOf<P, KEffectSolid::kAdd>(solid, from, to, columns);
    case KEffectSolid::kSubtract: return SolidRowOf<P, KEffectSolid::kSubtract>(solid, from, to, columns);
    case KEffectSolid::kMultiply: return SolidRowOf<P, KEffectSolid::kMultiply>(solid, from, to, columns);
    case KEffectSolid::kDivide: return SolidRowOf<P, KEffectSolid::kDivide>(solid, from, to, columns);
    default: return false;
  }
}

// Invert's colour mode on a 16-bit row, eight channels a step: 65535 - v of a code is v with
// all 16 bits flipped. Answers the pixels it did (the rest go through F).
int InvertCodes(const uint8_t* from, uint8_t* to, int columns) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i ones = _mm_set1_epi16(-1);
  for (; x + 2 <= columns; x += 2, from += 16, to += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_xor_si128(v, ones));
  }
#else
  (void)from, (void)to, (void)columns;
#endif
  return x;
}

// Hue/Saturation on a 16-bit row. Its integer F is its float F on the channels taken as
// fractions of 65535, the results turned back into codes; here the two conversions run over a
// batch in loops of their own, so that each pixel's correction no longer waits on them.
void HueSaturationRow(KEffectHueSaturation& effect, const uint8_t* from, uint8_t* to, int columns) {
  constexpr int kBatch = 256;
  float in[4 * kBatch], out[4 * kBatch];
  uint16_t codes[4 * kBatch];
  for (int x0 = 0; x0 < columns; x0 += kBatch) {
    const int count = std::min(kBatch, columns - x0);
    std::memcpy(codes, from + 8 * size_t(x0), 8 * size_t(count));
    KColor32::CodeFractions(codes, in, 4 * count);
    for (int i = 0; i < count; ++i) {
      const KColor c = effect.KEffectHueSaturation::F(KColor(in[4 * i], in[4 * i + 1], in[4 * i + 2], in[4 * i + 3]));
      out[4 * i] = c.r;
      out[4 * i + 1] = c.g;
      out[4 * i + 2] = c.b;
      out[4 * i + 3] = c.a;
    }
    KColor32::FromFloats(out, codes, 4 * count);
    std::memcpy(to + 8 * size_t(x0), codes, 8 * size_t(count));
  }
}

// A plain row of an effect the runner knows; false for any other effect or mode.
template <class P>
bool KnownRow(KEffectColor& effect, const uint8_t* from, uint8_t* to, int columns) {
  if (std::is_same<P, Dovado::Pixel>::value && typeid(effect) == typeid(KEffectHueSaturation)) {
    HueSaturationRow(static_cast<KEffectHueSaturation&>(effect), from, to, columns);
    return true;
  }
  if (typeid(effect) == typeid(KEffectInvert)) {
    const auto colour = [](const KEffectInvert& e) { return e.type == KEffectInvert::kColor; };
    KEffectInvert& invert = static_cast<KEffectInvert&>(effect);
    if (std::is_same<P, Dovado::Pixel>::value && colour(invert))
      return DirectRowFrom<P>(InvertCodes(from, to, columns), invert, colour, from, to, columns);
    return DirectRow<P>(invert, colour, from, to, columns);
  }
  if (typeid(effect) == typeid(KEffectSolid)) return SolidRow<P>(static_cast<KEffectSolid&>(effect), from, to, columns);
  return false;
}

template <class P>
bool SameDepth(const Dovado::Image& image) {
  return image.IsFloat() == std::is_same<P, Dovado::FltPixel>::value;
}

// F of one pixel, pre-divided and post-multiplied when asked.
template <class P>
inline void Colour(KEffectColor& effect, const P& in, bool preDivide, P& out) {
  P c = in;
  typename ColorPath<P>::Alpha alpha = 0;
  if (preDivide) PixelPreDivide(c, alpha);
  Assign(out, ColorPath<P>::Apply(effect, c));
  if (preDivide) PixelPostMultiply(out, alpha);
}

using TableKey = KProcessImageColor::TableKey;

// What the 16-bit result of an effect the runner knows depends on, in the mode it is set to.
// Only these exact classes: a subclass may override F.
TableKey TableKeyOf(const KEffectColor& effect) {
  // Each channel on its own; the rows call the cheaper modes' F directly instead.
  if (typeid(effect) == typeid(KEffectSolid))
    return SolidCallsF(static_cast<const KEffectSolid&>(effect).type) ? KProcessImageColor::kNoTable
                                                                     : KProcessImageColor::kOwnChannel;
  if (typeid(effect) == typeid(KEffectThreshold)) {
    switch (static_cast<const KEffectThreshold&>(effect).channel) {
      case KEffectThreshold::kRed: return KProcessImageColor::kRedCode;
      case KEffectThreshold::kGreen: return KProcessImageColor::kGreenCode;
      case KEffectThreshold::kBlue: return KProcessImageColor::kBlueCode;
      case KEffectThreshold::kAlpha: return KProcessImageColor::kAlphaCode;
      case KEffectThreshold::kEach: return KProcessImageColor::kOwnChannel;
      default: return KProcessImageColor::kLightness;
    }
  }
  return KProcessImageColor::kNoTable;
}

// A plain 16-bit row of four channels and nothing else.
bool PlainInt16(const Dovado::Image* image) {
  return image && !image->IsFloat() && image->GetExtraChannels().empty() &&
         image->PixelStride() == int(4 * sizeof(uint16_t));
}

constexpr int kCodes = 65536;
constexpr int kSliceCodes = 1024;

// The rows of the table path: each result channel is the table's entry for its key code.
template <int Channel>
void TableRowByCode(const uint16_t* table, const uint8_t* from, uint8_t* to, int columns) {
  for (int x = 0; x < columns; ++x, from += 8, to += 8) {
    uint16_t c[4];
    std::memcpy(c, from, sizeof c);
    std::memcpy(to, table + 4 * size_t(c[Channel]), 8);
  }
}

void TableRowOwnChannel(const uint16_t* table, const uint8_t* from, uint8_t* to, int columns) {
  for (int x = 0; x < columns; ++x, from += 8, to += 8) {
    uint16_t c[4];
    std::memcpy(c, from, sizeof c);
    const uint16_t out[4] = {table[4 * size_t(c[0])], table[4 * size_t(c[1]) + 1], table[4 * size_t(c[2]) + 2],
                             table[4 * size_t(c[3]) + 3]};
    std::memcpy(to, out, sizeof out);
  }
}

inline unsigned LightnessKey(const uint8_t* from) {
  uint16_t c[4];
  std::memcpy(c, from, sizeof c);
  const unsigned high = std::max(c[0], std::max(c[1], c[2]));
  const unsigned low = std::min(c[0], std::min(c[1], c[2]));
  return (high + low) >> 1;
}

void TableRowLightness(const uint16_t* table, const uint8_t* from, uint8_t* to, int columns) {
  int x = 0;
#if defined(__SSE2__)
  // Eight pixels a step: their channels are sorted into a vector of reds, one of greens and one of
  // blues, so that the keys take one maximum and one minimum each. The signed 16-bit compares see
  // the codes with their top bit flipped; the mean rounds down as the shift does.
  const __m128i flip = _mm_set1_epi16(int16_t(0x8000)), one = _mm_set1_epi16(1);
  for (; x + 8 <= columns; x += 8, from += 64, to += 64) {
    const __m128i* in = reinterpret_cast<const __m128i*>(from);
    const __m128i v0 = _mm_loadu_si128(in), v1 = _mm_loadu_si128(in + 1);
    const __m128i v2 = _mm_loadu_si128(in + 2), v3 = _mm_loadu_si128(in + 3);
    const __m128i t0 = _mm_unpacklo_epi16(v0, v1), t1 = _mm_unpackhi_epi16(v0, v1);
    const __m128i t2 = _mm_unpacklo_epi16(v2, v3), t3 = _mm_unpackhi_epi16(v2, v3);
    const __m128i rg0 = _mm_unpacklo_epi16(t0, t1), ba0 = _mm_unpackhi_epi16(t0, t1);
    const __m128i rg1 = _mm_unpacklo_epi16(t2, t3), ba1 = _mm_unpackhi_epi16(t2, t3);
    const __m128i r = _mm_xor_si128(_mm_unpacklo_epi64(rg0, rg1), flip);
    const __m128i g = _mm_xor_si128(_mm_unpackhi_epi64(rg0, rg1), flip);
    const __m128i b = _mm_xor_si128(_mm_unpacklo_epi64(ba0, ba1), flip);
    const __m128i high = _mm_xor_si128(_mm_max_epi16(r, _mm_max_epi16(g, b)), flip);
    const __m128i low = _mm_xor_si128(_mm_min_epi16(r, _mm_min_epi16(g, b)), flip);
    const __m128i keys =
        _mm_sub_epi16(_mm_avg_epu16(high, low), _mm_and_si128(_mm_xor_si128(high, low), one));
    uint16_t key[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(key), keys);
    for (int i = 0; i < 8; ++i) std::memcpy(to + 8 * i, table + 4 * size_t(key[i]), 8);
  }
#endif
  for (; x < columns; ++x, from += 8, to += 8) std::memcpy(to, table + 4 * size_t(LightnessKey(from)), 8);
}

}  // namespace

KProcessImageColor::KProcessImageColor(KImage* sourceImage, KImage** destinationSlot, KEffectColor* effectColor,
                                       KProcessImageData& settings)
    : KProcessImage(sourceImage, destinationSlot, effectColor, settings) {
  const KImage* d = Destination();
  if (passThrough || !source || !d || data.depth == 2 || data.superSampling > 1 || data.preDivide || !AllChannels())
    return;
  if (!PlainInt16(source->image) || !PlainInt16(d->image)) return;
  tableKey = TableKeyOf(*effectColor);
  if (tableKey != kNoTable) table.resize(size_t(kCodes) * 4);
}

int KProcessImageColor::GetThreadCount(int pass) {
  if (tableKey != kNoTable && pass == 0) return kCodes / kSliceCodes;
  return SourceHeight();
}

// Codes of a slice through F: each code stands for all four channels, so that every key reads
// the result it needs (a channel's own, or one code's four).
void KProcessImageColor::TabulateSlice(int slice) {
  KEffectColor& f = *static_cast<KEffectColor*>(effect);
  const int first = slice * kSliceCodes;
  for (int v = first; v < first + kSliceCodes; ++v) {
    KColor32 c;
    StoreChannels(c, int32_t(v), int32_t(v), int32_t(v), int32_t(v));
    StoreResult(reinterpret_cast<uint8_t*>(table.data() + 4 * size_t(v)), f.F(c));
  }
}

bool KProcessImageColor::TableRow(int y, int columns) const {
  if (tableKey == kNoTable) return false;
  const uint8_t* from = source->image->GetRowPtr(y);
  uint8_t* to = Destination()->image->GetRowPtr(y);
  const uint16_t* t = table.data();
  switch (tableKey) {
    case kOwnChannel: TableRowOwnChannel(t, from, to, columns); break;
    case kRedCode: TableRowByCode<0>(t, from, to, columns); break;
    case kGreenCode: TableRowByCode<1>(t, from, to, columns); break;
    case kBlueCode: TableRowByCode<2>(t, from, to, columns); break;
    case kAlphaCode: TableRowByCode<3>(t, from, to, columns); break;
    case kLightness: TableRowLightness(t, from, to, columns); break;
    default: return false;
  }
  return true;
}

void KProcessImageColor::DoThread(int y, int pass) {
  if (tableKey != kNoTable && pass == 0) {
    if (y >= 0 && y < kCodes / kSliceCodes) TabulateSlice(y);
    return;
  }
  if (passThrough) {
    CopyRow(y);
    return;
  }
  const KImage* d = Destination();
  if (!source || !d || y < 0 || y >= source->height || y >= d->height) return;
  // A resizing effect's destination may differ from the source: only where both reach.
  const int columns = std::min(source->width, d->width);
  const bool isFloat = data.depth == 2;
  if (data.superSampling > 1) {
    if (isFloat) RowSuperSampled<Dovado::FltPixel>(y, columns);
    else RowSuperSampled<Dovado::Pixel>(y, columns);
  } else if (!TableRow(y, columns)) {
    if (isFloat) Row<Dovado::FltPixel>(y, columns);
    else Row<Dovado::Pixel>(y, columns);
  }
}

// The switches are fixed for the whole row, so each combination gets a loop of its own and the
// pixel loop carries no test of them.
template <class P>
void KProcessImageColor::Row(int y, int columns) const {
  if (data.preDivide) {
    if (AllChannels()) RowOf<P, true, true>(y, columns);
    else RowOf<P, true, false>(y, columns);
  } else {
    if (AllChannels()) RowOf<P, false, true>(y, columns);
    else RowOf<P, false, false>(y, columns);
  }
}

template <class P, bool PreDivide, bool AllChannels>
void KProcessImageColor::RowOf(int y, int columns) const {
  KEffectColor& f = *static_cast<KEffectColor*>(effect);
  const Dovado::Image& in = *source->image;
  Dovado::Image& out = *Destination()->image;
  const uint8_t* from = in.GetRowPtr(y);
  uint8_t* to = out.GetRowPtr(y);
  const int fromStride = in.PixelStride();
  const int toStride = out.PixelStride();
  const ChannelMask mask(data);
  P s, q;
  if (AllChannels && !PreDivide && SameDepth<P>(in) && SameDepth<P>(out) && out.GetExtraChannels().empty()) {
    if (fromStride == int(sizeof(typename Batch<P>::Stored)) && toStride == fromStride) {
      if (KnownRow<P>(f, from, to, columns)) return;
      BatchedRow<P>([&f](const typename Batch<P>::Colour& c) { return f.F(c); }, from, to, columns);
      return;
    }
    for (int x = 0; x < columns; ++x, from += fromStride, to += toStride)
      StoreResult(to, ApplyAt(f, from, static_cast<P*>(nullptr)));
    return;
  }
  for (int x = 0; x < columns; ++x, from += fromStride, to += toStride) {
    in.ReadPixel(from, s);
    Colour(f, s, PreDivide, q);
    if (AllChannels) {
      s.R = q.R;
      s.G = q.G;
      s.B = q.B;
      s.A = q.A;
    } else {
      Replace(s, q, mask);
    }
    out.WritePixel(to, s);
  }
}

template <class P>
void KProcessImageColor::RowSuperSampled(int y, int columns) const {
  KEffectColor& f = *static_cast<KEffectColor*>(effect);
  const int n = data.superSampling;
  const float step = data.superSamplingFilterSize / float(n);
  const float offset = step * float(n - 1) * -0.5f;
  const Dovado::Image& in = *source->image;
  Dovado::Image& out = *Destination()->image;
  const uint8_t* from = in.GetRowPtr(y);
  uint8_t* to = out.GetRowPtr(y);
  const ChannelMask mask(data);
  P s, sample, q;
  for (int x = 0; x < columns; ++x, from += in.PixelStride(), to += out.PixelStride()) {
    Sum<P> sum;
    for (int i = 0; i < n; ++i) {
      const float sx = float(x) + offset + float(i) * step;
      for (int j = 0; j < n; ++j) {
        const float sy = float(y) + offset + float(j) * step;
        source->SamplePixelD(sx, sy, sample);
        Colour(f, sample, data.preDivide, q);
        sum.Add(q);
      }
    }
    sum.Average(q, n * n);
    in.ReadPixel(from, s);
    Replace(s, q, mask);
    out.WritePixel(to, s);
  }
}
