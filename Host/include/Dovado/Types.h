#pragma once
// Plain value types shared by the host and plug-ins: pixels, colours, matrices, bounds, time extents.
#include <cstdint>

namespace Dovado {

// Channel numbers of an image. 0..3 are colour and alpha; further channels are optional floats.
enum ChannelNumber : int {
  CHAN_RED = 0,
  CHAN_GREEN = 1,
  CHAN_BLUE = 2,
  CHAN_ALPHA = 3,
  CHAN_VELX = 22,
  CHAN_VELY = 23,
  CHAN_POSX = 24,
  CHAN_POSY = 25,
  CHAN_POSZ = 26,
  CHAN_NORMX = 27,
  CHAN_NORMY = 28,
  CHAN_NORMZ = 29,
};

// Integer pixel: R, G, B, A from 0 to 65535 (65535 = full), premultiplied, in 32-bit fields so that
// sums and products have room. Further channels travel with the pixel as floats.
struct Pixel {
  uint32_t R = 0, G = 0, B = 0, A = 0;
  float VelX = 0.0f, VelY = 0.0f;
  float PosX = 0.0f, PosY = 0.0f, PosZ = 0.0f;
  float NormX = 0.0f, NormY = 0.0f, NormZ = 0.0f;

  float GetChannel(int channel) const;
  void SetChannel(int channel, float value);
  void Clear() { *this = Pixel(); }
};

// Float pixel: 0..1 is the normal range, values outside are allowed. Same further channels.
struct FltPixel {
  float R = 0.0f, G = 0.0f, B = 0.0f, A = 0.0f;
  float VelX = 0.0f, VelY = 0.0f;
  float PosX = 0.0f, PosY = 0.0f, PosZ = 0.0f;
  float NormX = 0.0f, NormY = 0.0f, NormZ = 0.0f;

  float GetChannel(int channel) const;
  void SetChannel(int channel, float value);
  void Clear() { *this = FltPixel(); }
};

struct Pixel64 {
  uint16_t R = 0, G = 0, B = 0, A = 0;
};

// Accumulator of sums of scaled colours.
struct Pixel128 {
  uint32_t R = 0, G = 0, B = 0, A = 0;
};

inline float Pixel::GetChannel(int channel) const {
  switch (channel) {
    case CHAN_RED: return float(R);
    case CHAN_GREEN: return float(G);
    case CHAN_BLUE: return float(B);
    case CHAN_ALPHA: return float(A);
    case CHAN_VELX: return VelX;
    case CHAN_VELY: return VelY;
    case CHAN_POSX: return PosX;
    case CHAN_POSY: return PosY;
    case CHAN_POSZ: return PosZ;
    case CHAN_NORMX: return NormX;
    case CHAN_NORMY: return NormY;
    case CHAN_NORMZ: return NormZ;
    default: return 0.0f;
  }
}

inline void Pixel::SetChannel(int channel, float value) {
  auto toInt = [](float v) -> uint32_t { return v <= 0.0f ? 0u : (v >= 65535.0f ? 65535u : uint32_t(v + 0.5f)); };
  switch (channel) {
    case CHAN_RED: R = toInt(value); break;
    case CHAN_GREEN: G = toInt(value); break;
    case CHAN_BLUE: B = toInt(value); break;
    case CHAN_ALPHA: A = toInt(value); break;
    case CHAN_VELX: VelX = value; break;
    case CHAN_VELY: VelY = value; break;
    case CHAN_POSX: PosX = value; break;
    case CHAN_POSY: PosY = value; break;
    case CHAN_POSZ: PosZ = value; break;
    case CHAN_NORMX: NormX = value; break;
    case CHAN_NORMY: NormY = value; break;
    case CHAN_NORMZ: NormZ = value; break;
    default: break;
  }
}

inline float FltPixel::GetChannel(int channel) const {
  switch (channel) {
    case CHAN_RED: return R;
    case CHAN_GREEN: return G;
    case CHAN_BLUE: return B;
    case CHAN_ALPHA: return A;
    case CHAN_VELX: return VelX;
    case CHAN_VELY: return VelY;
    case CHAN_POSX: return PosX;
    case CHAN_POSY: return PosY;
    case CHAN_POSZ: return PosZ;
    case CHAN_NORMX: return NormX;
    case CHAN_NORMY: return NormY;
    case CHAN_NORMZ: return NormZ;
    default: return 0.0f;
  }
}

inline void FltPixel::SetChannel(int channel, float value) {
  switch (channel) {
    case CHAN_RED: R = value; break;
    case CHAN_GREEN: G = value; break;
    case CHAN_BLUE: B = value; break;
    case CHAN_ALPHA: A = value; break;
    case CHAN_VELX: VelX = value; break;
    case CHAN_VELY: VelY = value; break;
    case CHAN_POSX: PosX = value; break;
    case CHAN_POSY: PosY = value; break;
    case CHAN_POSZ: PosZ = value; break;
    case CHAN_NORMX: NormX = value; break;
    case CHAN_NORMY: NormY = value; break;
    case CHAN_NORMZ: NormZ = value; break;
    default: break;
  }
}

// A colour of four 8-bit components (0..255).
struct Color {
  uint8_t R = 0, G = 0, B = 0, A = 255;
  Color() = default;
  Color(int r, int g, int b, int a = 255) : R(uint8_t(r)), G(uint8_t(g)), B(uint8_t(b)), A(uint8_t(a)) {}
  bool operator==(const Color& o) const { return R == o.R && G == o.G && B == o.B && A == o.A; }
};

// A pair of colours for a tool tile: the tile colour and the colour of its text.
struct ResColor {
  Color First, Second;
  ResColor(const Color& first, const Color& second) : First(first), Second(second) {}
};

// 4x4 float matrix, 16 floats in memory order, by rows: a point maps to
// (m[0]x + m[1]y + m[2]z + m[3], m[4]x + ..., m[8]x + ...) with no division.
struct Matrix4f {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4f Identity() { return Matrix4f(); }
  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
  // this * other (other is applied to a point first).
  Matrix4f operator*(const Matrix4f& o) const {
    Matrix4f r;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += m[row * 4 + k] * o.m[k * 4 + col];
        r.m[row * 4 + col] = s;
      }
    return r;
  }
  void Transform(float x, float y, float z, float out[3]) const {
    out[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
    out[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
    out[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
  }
};

// Axis-aligned bounding box; empty until something is added.
struct AABB {
  float Min[3] = {0, 0, 0};
  float Max[3] = {0, 0, 0};
  bool Empty = true;

  void Add(float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      if (Empty || p[i] < Min[i]) Min[i] = p[i];
      if (Empty || p[i] > Max[i]) Max[i] = p[i];
    }
    Empty = false;
  }
};

// A span of time over which a result stays valid. (t, t, -2e9) is valid at t only.
struct TimeExtent {
  double Start = -1e30, End = 1e30, Step = -2e9;
  TimeExtent() = default;
  TimeExtent(double start, double end, double step) : Start(start), End(end), Step(step) {}
  bool Contains(double t) const { return t >= Start && t <= End; }
};

// A position in a viewer, in world coordinates.
struct PreviewPoint {
  double X = 0.0, Y = 0.0, Z = 0.0;
};

// Edge handling of the samplers: outside is transparent black, wraps around, or repeats the border.
enum EdgeModes : int {
  EM_Black = 0,
  EM_Wrap = 1,
  EM_Duplicate = 2,
};

// Colour spaces in the order of the host's colour-space choices.
enum ColorSpaceType : int {
  CS_RGB = 0,
  CS_HLS = 1,
  CS_YUV = 2,
  CS_YIQ = 3,
  CS_CMY = 4,
  CS_HSV = 5,
  CS_XYZ = 6,
  CS_LAB = 7,
};

// "No time": a time value that means no particular time.
constexpr double TIME_UNDEFINED = -2e9;

}  // namespace Dovado
