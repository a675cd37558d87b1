#pragma once
// Geometric value types: float vectors, the integer pair, the 3 x 3 matrix for 2-D projective
// mappings (points as row vectors), the 4 x 4 matrix for 3-D transforms (points as column
// vectors) and the transformation value of a tool's transformation parameter.
// All angles are radians. Nothing here allocates or keeps state besides its numbers.
#include <cassert>
#include <cmath>

typedef float float32;

class KVector2 {
 public:
  float x, y;

  KVector2() : x(0.0f), y(0.0f) {}
  KVector2(float X, float Y) : x(X), y(Y) {}

  void Set(float X, float Y) { x = X; y = Y; }
  void Zero() { x = y = 0.0f; }

  float Length() const { return std::sqrt(x * x + y * y); }
  float Distance(const KVector2& b) const { return (b - *this).Length(); }
  // A zero-length vector comes back unchanged.
  KVector2 Normalize() const {
    const float len = Length();
    if (len > 0.0f) {
      const float inv = 1.0f / len;
      return KVector2(x * inv, y * inv);
    }
    return *this;
  }
  // A zero-length vector has no direction to keep: it becomes (len, 0).
  KVector2 SetLength(float len) {
    if (Length() > 0.0f) {
      *this = Normalize() * len;
    } else {
      Set(len, 0.0f);
    }
    return *this;
  }
  KVector2 SetByAngle(float angle, float len) {
    Set(len * std::cos(angle), len * std::sin(angle));
    return *this;
  }
  KVector2 Ortho(bool normalize) const {
    const KVector2 o(-y, x);
    return normalize ? o.Normalize() : o;
  }

  float Angle() const;
  float Angle(const KVector2& b) const { return (b - *this).Angle(); }
  float AngleLength(float& len) const;
  float AngleLength(const KVector2& b, float& len) const { return (b - *this).AngleLength(len); }

  KVector2 operator+(const KVector2& b) const { return KVector2(x + b.x, y + b.y); }
  KVector2 operator-(const KVector2& b) const { return KVector2(x - b.x, y - b.y); }
  KVector2 operator-() const { return KVector2(-x, -y); }
  KVector2& operator+=(const KVector2& b) { x += b.x; y += b.y; return *this; }
  KVector2& operator-=(const KVector2& b) { x -= b.x; y -= b.y; return *this; }
  KVector2& operator*=(float s) { x *= s; y *= s; return *this; }
  KVector2& operator/=(float s) { x /= s; y /= s; return *this; }
  KVector2 operator*(float s) const { return KVector2(x * s, y * s); }
  KVector2 operator/(float s) const { return KVector2(x / s, y / s); }
  // Dot product.
  float operator*(const KVector2& b) const { return x * b.x + y * b.y; }
  // 2-D cross product.
  float operator^(const KVector2& b) const { return x * b.y - y * b.x; }
  bool operator==(const KVector2& b) const { return x == b.x && y == b.y; }
  bool operator!=(const KVector2& b) const { return !(*this == b); }

  // True when this, a, b turn counter-clockwise.
  bool Orientation(const KVector2& a, const KVector2& b) const;
  static bool Orientation(const KVector2& a, const KVector2& b, const KVector2& c) {
    return a.Orientation(b, c);
  }
  // Corner normal at this point between the neighbours a and b.
  KVector2 Normal(const KVector2& a, const KVector2& b, bool normalize) const;
  // This corner moved by distance away from both of its edges.
  KVector2 Offset(const KVector2& a, const KVector2& b, float distance) const;
  // Line this-a2 against line b1-b2; with segmentsOnly only the first segment is bounded.
  bool Intersect(const KVector2& a2, const KVector2& b1, const KVector2& b2, KVector2& out,
                 bool segmentsOnly) const;
  // Inside test against a convex polygon of n >= 1 points; a point on an edge is inside.
  bool InPolygon(const KVector2* points, int n) const;
  // The Catmull-Rom point at t of the segment p1-p2, with this as p0.
  KVector2 CatmullRom(const KVector2& p1, const KVector2& p2, const KVector2& p3, float t) const;
  static KVector2 CatmullRom(const KVector2& p0, const KVector2& p1, const KVector2& p2,
                             const KVector2& p3, float t) {
    return p0.CatmullRom(p1, p2, p3, t);
  }
};

inline KVector2 operator*(float s, const KVector2& v) { return KVector2(s * v.x, s * v.y); }

class KVector2i {
 public:
  int x, y;

  KVector2i() : x(0), y(0) {}
  KVector2i(int X, int Y) : x(X), y(Y) {}
  void Set(int X, int Y) { x = X; y = Y; }
  KVector2i operator-() const { return KVector2i(-x, -y); }
  KVector2i operator-(const KVector2i& b) const { return KVector2i(x - b.x, y - b.y); }
};

class KVector3 {
 public:
  float x, y, z;

  KVector3() : x(0.0f), y(0.0f), z(0.0f) {}
  KVector3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}
  KVector3(const KVector2& v) : x(v.x), y(v.y), z(0.0f) {}
  explicit KVector3(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

  void Set(float X, float Y, float Z) { x = X; y = Y; z = Z; }
  void Zero() { x = y = z = 0.0f; }

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  float Distance(const KVector3& b) const { return (b - *this).Length(); }
  float DistanceSquared(const KVector3& b) const {
    const KVector3 d = b - *this;
    return d.x * d.x + d.y * d.y + d.z * d.z;
  }
  KVector3 Normalize() const {
    const float len = Length();
    if (len > 0.0f) {
      const float inv = 1.0f / len;
      return KVector3(x * inv, y * inv, z * inv);
    }
    return *this;
  }
  // 1 x-y, 2 y-z, 3 x-z, 4 |x|, 5 |y|, 6 |z|, anything else all three axes.
  float LengthSelective(int mask) const;
  float DistanceSelective(const KVector3& b, int mask) const { return (b - *this).LengthSelective(mask); }
  // Where the line from this to b crosses z = 0.
  KVector3 CutZ(const KVector3& b) const;
  // New vectors drawn from the shared random numbers, in the order x, y, z.
  KVector3 RandomizePos() const;
  KVector3 RandomizeNegPos() const;
  KVector3 CatmullRom(const KVector3& p1, const KVector3& p2, const KVector3& p3, float t) const;

  KVector3 operator+(const KVector3& b) const { return KVector3(x + b.x, y + b.y, z + b.z); }
  KVector3 operator-(const KVector3& b) const { return KVector3(x - b.x, y - b.y, z - b.z); }
  KVector3 operator-() const { return KVector3(-x, -y, -z); }
  KVector3& operator+=(const KVector3& b) { x += b.x; y += b.y; z += b.z; return *this; }
  KVector3& operator-=(const KVector3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
  // Adds the scalar to all three components.
  KVector3& operator+=(float s) { x += s; y += s; z += s; return *this; }
  KVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  KVector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  KVector3 operator*(float s) const { return KVector3(x * s, y * s, z * s); }
  KVector3 operator/(float s) const { return KVector3(x / s, y / s, z / s); }
  // Dot product.
  float operator*(const KVector3& b) const { return x * b.x + y * b.y + z * b.z; }
  // Cross product.
  KVector3 operator^(const KVector3& b) const { return Cross(b); }
  KVector3 Cross(const KVector3& b) const {
    return KVector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
  }
  bool operator==(const KVector3& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const KVector3& b) const { return !(*this == b); }
  // Component 0, 1 or 2.
  float& operator[](int i) {
    assert(i >= 0 && i <= 2);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  float operator[](int i) const {
    assert(i >= 0 && i <= 2);
    return i == 0 ? x : (i == 1 ? y : z);
  }
};

inline KVector3 operator*(float s, const KVector3& v) { return KVector3(s * v.x, s * v.y, s * v.z); }

class KVector4 {
 public:
  float x, y, z, w;

  KVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  KVector4(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
  explicit KVector4(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

  float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  void Zero() { x = y = z = w = 0.0f; }
  KVector4& operator+=(const KVector4& b) { x += b.x; y += b.y; z += b.z; w += b.w; return *this; }
  bool operator==(const KVector4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
};

inline KVector4 operator*(float s, const KVector4& v) { return KVector4(s * v.x, s * v.y, s * v.z, s * v.w); }

// 4 x 4 matrix, row-major (m[4r + c]). Points are column vectors; every append post-multiplies
// (M = M T), so the transform appended last acts on a point first.
class KMatrix4 {
 public:
  float m[16];

  KMatrix4() { Identity(); }
  KMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
           float m9, float m10, float m11, float m12, float m13, float m14, float m15);

  KMatrix4& Identity();
  KMatrix4& Move(float x, float y, float z);
  KMatrix4& Move(const KVector3& v) { return Move(v.x, v.y, v.z); }
  KMatrix4& RotX(float a);
  KMatrix4& RotY(float a);
  KMatrix4& RotZ(float a);
  // Rotation orders 0 XYZ, 1 XZY, 2 YXZ, 3 YZX, 4 ZXY, 5 ZYX (the axis named first acts first on
  // a point); any other order appends nothing.
  KMatrix4& Rotate(float x, float y, float z, int order);
  KMatrix4& Rotate(const KVector3& v, int order) { return Rotate(v.x, v.y, v.z, order); }
  // The axis is used as given, not normalised.
  KMatrix4& RotateAxis(const KVector3& axis, float a);
  KMatrix4& RotateToZ(const KVector3& d);
  KMatrix4& Scale(float x, float y, float z);
  KMatrix4& Scale(const KVector3& v) { return Scale(v.x, v.y, v.z); }
  // z is accepted for symmetry and has no effect.
  KMatrix4& Shear(float x, float y, float z);
  KMatrix4& Project(float d);

  KMatrix4 operator*(const KMatrix4& b) const;
  KMatrix4& operator*=(const KMatrix4& b) { return *this = *this * b; }
  KMatrix4& operator*=(float s);
  KMatrix4& operator/=(float s);

  KMatrix4 Adjoint() const;
  // No test for a singular matrix: callers avoid them by construction.
  KMatrix4 Inverse() const;
  // Unit square onto the quadrilateral, in row-vector form on the upper-left 3 x 3 block.
  int MapQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

  KVector4 operator*(const KVector4& v) const {
    return KVector4(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                    m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                    m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                    m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
  }
  KVector3 operator*(const KVector3& p) const { return TransformPoint(p); }
  KVector3 TransformPoint(const KVector3& p) const {
    return KVector3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                    m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
  }
  void TransformPoint(KVector3& out, const KVector3& p) const { out = TransformPoint(p); }
  KVector2 operator*(const KVector2& p) const {
    return KVector2(m[0] * p.x + m[1] * p.y + m[3], m[4] * p.x + m[5] * p.y + m[7]);
  }

  // Moving frames along a 3-D path: columns 0, 1, 2 are the frame's axes, column 3 its origin.
  KMatrix4& FirstFrame(const KVector3& p0, const KVector3& p1, const KVector3& p2);
  // Normalises t1 and t2 in place when both have a length.
  KMatrix4& NextFrame(const KMatrix4& prev, const KVector3& a, const KVector3& b, KVector3& t1,
                      KVector3& t2);
  KMatrix4& LastFrame(const KMatrix4& prev, const KVector3& a, const KVector3& b);
};

// 3 x 3 matrix, row-major (m[3r + c]). 2-D points are row vectors with a division by w; every
// append post-multiplies, so the transform appended first acts on a point first.
class KMatrix3 {
 public:
  float m[9];

  KMatrix3() { Identity(); }
  KMatrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);

  KMatrix3& Identity();
  KMatrix3 Move(float x, float y);
  KMatrix3 Scale(float s) { return Scale(s, s); }
  KMatrix3 Scale(float sx, float sy);
  KMatrix3 Rotate(float a);
  KMatrix3 Shear(float a, float b);
  KMatrix3 Taper(float a, float b);

  KMatrix3 operator*(const KMatrix3& b) const;
  KMatrix3& operator*=(const KMatrix3& b) { return *this = *this * b; }
  // Takes rows and columns 0, 1 and 3 as stored, not transposed: the 4 x 4 translation ends up
  // in the divisor w. The plane-placing image tools depend on exactly this reading.
  KMatrix3& operator=(const KMatrix4& b);

  float Determinant() const;
  KMatrix3 Adjoint() const;
  // The identity for a near-singular matrix.
  KMatrix3 Inverse() const;

  // Projective mappings; each returns -1 (no mapping, matrix unchanged), 0 (affine) or
  // 1 (projective). Corners of the unit square in the order (0,0), (1,0), (1,1), (0,1).
  int MapSquareQuad(const KVector2* q);
  int MapQuadRect(const KVector2& low, const KVector2& high, const KVector2* q);
  int MapQuadQuad(const KVector2* a, const KVector2* b);
  int MapPoly(const KVector2* a, const KVector2* b);

  KVector2 operator*(const KVector2& p) const {
    const float X = p.x * m[0] + p.y * m[3] + m[6];
    const float Y = p.x * m[1] + p.y * m[4] + m[7];
    const float W = p.x * m[2] + p.y * m[5] + m[8];
    if (W == 0.0f) return KVector2(X, Y);
    return KVector2(X / W, Y / W);
  }
  KVector3 operator*(const KVector3& v) const {
    return KVector3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                    m[6] * v.x + m[7] * v.y + m[8] * v.z);
  }
};

// The value of a transformation parameter: a 2-D placement in image-relative coordinates
// (type 0) or a 3-D one, with rotation order and scale.
class KTransformation {
 public:
  int type = 0;
  KVector2 position = KVector2(0.5f, 0.5f);
  float aspect = 1.0f;
  int aspectType = 0;
  bool scaleLock = false;
  KVector3 position3D;
  KVector3 rotation;
  KVector3 scale = KVector3(1.0f, 1.0f, 1.0f);
  int rotationOrder = 0;

  // Scales a point, then rotates it, then moves it.
  KMatrix4 GetMatrix() const;
  // t of the way from the identity (t = 0) to GetMatrix() (t = 1).
  KMatrix4 GetMatrixInterpolate(float t) const;
  KMatrix4 GetMatrixInterpolateDouble(float t1, float t2, const KTransformation& other) const;

 private:
  KVector3 PositionUsed() const;
};
