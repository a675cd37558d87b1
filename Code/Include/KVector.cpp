/*
 * Implements the geometry of the vector, matrix and transformation types: angles, corner normals
 * and intersections in 2-D, Catmull-Rom points, 4 x 4 appends and inverse, 3 x 3 projective quad
 * mappings and a transformation's placement matrix. Every KMatrix4 append multiplies on the right
 * with points as columns, so in a chain of calls the last one acts on a point first. KMatrix3
 * keeps points as rows, so its appends act in call order. MapQuadRect and MapQuadQuad build on
 * MapSquareQuad and invert its result by the adjugate, and MapPoly chooses between them.
 */
#include "KVector.h"

#include "KRandom.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// acos of a normalised component that rounding may have pushed just past 1.
float SafeAcos(float v) {
  // Without the clamp, acos of a value such as 1.0000001 is NaN; out-of-range inputs take the
  // angle of the nearer end, 0 or pi.
  if (v > 1.0f) v = 1.0f;
  if (v < -1.0f) v = -1.0f;
  return std::acos(v);
}

KMatrix4 Translate(const KVector3& v) {
  // The default constructor starts from the identity, so only column 3 is filled and a point p
  // maps to p + v.
  KMatrix4 t;
  t.m[3] = v.x;
  t.m[7] = v.y;
  t.m[11] = v.z;
  return t;
}

// Determinant of the 3 x 3 minor of a 4 x 4 matrix without row r and column c.
float Minor4(const float* m, int r, int c) {
  // Keeps the three rows and columns that remain; for r = 1, c = 2 they are rows 0, 2, 3 and
  // columns 0, 1, 3, expanded along the first row.
  int rows[3], cols[3];
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != r) rows[k++] = i;
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != c) cols[k++] = i;
  auto e = [&](int i, int j) { return m[rows[i] * 4 + cols[j]]; };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

// ---------------------------------------------------------------- KVector2

float KVector2::Angle() const {
  // After normalising, n.x is the cosine from +x and the sign of y picks the half-plane: (0, -2)
  // gives -pi/2 and (-1, 0) gives pi. A zero vector stays zero and gives -pi/2.
  const KVector2 n = Normalize();
  const float a = SafeAcos(n.x);
  return n.y > 0.0f ? a : -a;
}

float KVector2::AngleLength(float& len) const {
  // len is set in every case; a zero vector gives angle 0 instead of going through Angle.
  len = Length();
  if (len > 0.0f) return KVector2(x / len, y / len).Angle();
  return 0.0f;
}

bool KVector2::Orientation(const KVector2& a, const KVector2& b) const {
  // Twice the signed area of the triangle this, a, b, summed in float and then widened: (0,0),
  // (1,0), (0,1) gives 1, so true; collinear points give 0, so false.
  const double v = double(x * a.y - y * a.x + a.x * b.y - a.y * b.x + b.x * y - b.y * x);
  return v > 0.0;
}

KVector2 KVector2::Normal(const KVector2& a, const KVector2& b, bool normalize) const {
  // The two edge directions are turned a quarter in opposite senses so that they agree on a
  // straight run: this (0,0), a (-1,0), b (1,0) gives (0,1) twice, summing to (0,2).
  const KVector2 d1 = (a - *this).Normalize();
  const KVector2 d2 = (b - *this).Normalize();
  const KVector2 n = KVector2(d1.y, -d1.x) + KVector2(-d2.y, d2.x);
  return normalize ? n.Normalize() : n;
}

KVector2 KVector2::Offset(const KVector2& a, const KVector2& b, float distance) const {
  const KVector2 d1 = (a - *this).Normalize();
  const KVector2 d2 = (b - *this).Normalize();
  // n is Normal's corner normal and s the sine between the edge toward b and n; dividing by s
  // keeps the perpendicular distance to that edge equal to distance. With a (-1,0), b (1,0): n
  // (0,1), s 1, and the point moves by (0, -distance).
  const KVector2 n = KVector2(d1.y - d2.y, d2.x - d1.x).Normalize();
  const float s = d2.x * n.y - d2.y * n.x;
  if (s == 0.0f) return *this;
  return *this - n * (distance / s);
}

bool KVector2::Intersect(const KVector2& a2, const KVector2& b1, const KVector2& b2, KVector2& out,
                         bool segmentsOnly) const {
  // Solves this + t e = b1 + u d for t with 2-D cross products. From (0,0) to (2,0) against (1,-1)
  // to (1,1): den 4, t 0.5, out (1,0). Parallel lines leave out untouched, and the strict bound on
  // t rejects a crossing at either end.
  const KVector2 e = a2 - *this;
  const KVector2 d = b2 - b1;
  const float den = d.y * e.x - d.x * e.y;
  if (den == 0.0f) return false;
  const double t = (double(d.x) * (double(y) - b1.y) - double(d.y) * (double(x) - b1.x)) / double(den);
  if (segmentsOnly && !(t > 0.0 && t < 1.0)) return false;
  out.x = float(double(x) + t * e.x);
  out.y = float(double(y) + t * e.y);
  return true;
}

bool KVector2::InPolygon(const KVector2* points, int n) const {
  if (!points || n < 1) return false;
  // A point left of any edge is outside, so corners must run clockwise with y up; a single point
  // makes one zero edge that every point passes.
  for (int i = 0; i < n; ++i) {
    const KVector2& start = points[i];
    const KVector2& end = points[i + 1 < n ? i + 1 : 0];
    const KVector2 e = end - start;
    const KVector2 q = *this - start;
    if (e.x * q.y - e.y * q.x > 0.0f) return false;
  }
  return true;
}

KVector2 KVector2::CatmullRom(const KVector2& p1, const KVector2& p2, const KVector2& p3, float t) const {
  const KVector2& p0 = *this;
  // At t = 0 the p0 and p3 terms cancel to give p1, and at t = 1 to give p2.
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// ---------------------------------------------------------------- KVector3

float KVector3::LengthSelective(int mask) const {
  switch (mask) {
    case 1: return std::sqrt(x * x + y * y);
    case 2: return std::sqrt(y * y + z * z);
    case 3: return std::sqrt(x * x + z * z);
    case 4: return std::fabs(x);
    case 5: return std::fabs(y);
    case 6: return std::fabs(z);
    default: return Length();
  }
}

KVector3 KVector3::CutZ(const KVector3& b) const {
  // Equal z values return this unchanged. t is not bounded to the segment: (0,0,2) to (4,0,-2)
  // gives t 0.5 and (2,0,0).
  const float d = b.z - z;
  if (d == 0.0f) return *this;
  const float t = -z / d;
  return KVector3(x + t * (b.x - x), y + t * (b.y - y), 0.0f);
}

KVector3 KVector3::RandomizePos() const {
  KVector3 r;
  // Only magnitudes are passed, so the sign of a component has no effect on its draw.
  r.x = KRandom(std::fabs(x));
  r.y = KRandom(std::fabs(y));
  r.z = KRandom(std::fabs(z));
  return r;
}

KVector3 KVector3::RandomizeNegPos() const {
  KVector3 r;
  r.x = KRandom(-std::fabs(x), std::fabs(x));
  r.y = KRandom(-std::fabs(y), std::fabs(y));
  r.z = KRandom(-std::fabs(z), std::fabs(z));
  return r;
}

KVector3 KVector3::CatmullRom(const KVector3& p1, const KVector3& p2, const KVector3& p3, float t) const {
  const KVector3& p0 = *this;
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// ---------------------------------------------------------------- KMatrix4

KMatrix4::KMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                   float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

KMatrix4& KMatrix4::Identity() {
  // Indices 0, 5, 10 and 15 are the diagonal of a 4-wide array.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return *this;
}

// Equal to post-multiplying by a translation: on the identity, Move(1, 2, 3) sets m[3], m[7],
// m[11] to 1, 2, 3; on a rotated matrix the offset is turned first.
KMatrix4& KMatrix4::Move(float x, float y, float z) {
  // Column 3 becomes M (x, y, z, 1).
  for (int r = 0; r < 4; ++r) m[4 * r + 3] += m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z;
  return *this;
}

// Positive angles turn y toward z here, z toward x in RotY and x toward y in RotZ.
KMatrix4& KMatrix4::RotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return *this *= KMatrix4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

KMatrix4& KMatrix4::RotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return *this *= KMatrix4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

KMatrix4& KMatrix4::RotZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return *this *= KMatrix4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

KMatrix4& KMatrix4::Rotate(float x, float y, float z, int order) {
  // Order 0 calls Z, Y, X so that the rotation about x, appended last, acts first.
  switch (order) {
    case 0: return RotZ(z).RotY(y).RotX(x);
    case 1: return RotY(y).RotZ(z).RotX(x);
    case 2: return RotZ(z).RotX(x).RotY(y);
    case 3: return RotX(x).RotZ(z).RotY(y);
    case 4: return RotY(y).RotX(x).RotZ(z);
    case 5: return RotX(x).RotY(y).RotZ(z);
    default: return *this;
  }
}

KMatrix4& KMatrix4::RotateAxis(const KVector3& axis, float a) {
  const float x = axis.x, y = axis.y, z = axis.z;
  // Rodrigues' form; for axis z it matches RotZ, turning counter-clockwise seen from the axis tip.
  const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
  return *this *= KMatrix4(t * x * x + c, t * x * y - z * s, t * x * z + y * s, 0,  //
                           t * x * y + z * s, t * y * y + c, t * y * z - x * s, 0,  //
                           t * x * z - y * s, t * y * z + x * s, t * z * z + c, 0,  //
                           0, 0, 0, 1);
}

KMatrix4& KMatrix4::RotateToZ(const KVector3& d) {
  // Straight down needs a half turn about x; straight up, or a zero vector, appends nothing.
  if (d.x == 0.0f && d.y == 0.0f) {
    if (d.z < 0.0f) RotateAxis(KVector3(1, 0, 0), kPi);
    return *this;
  }
  const KVector3 n = d.Normalize();
  // The appended rotation turns d onto +z about an axis in the x-y plane at right angles to d: d
  // (1,0,0) gives axis (0,-1,0) and angle pi/2.
  const KVector3 axis = KVector3(n.y, -n.x, 0.0f).Normalize();
  return RotateAxis(axis, SafeAcos(n.z));
}

KMatrix4& KMatrix4::Scale(float x, float y, float z) {
  for (int r = 0; r < 4; ++r) {
    m[4 * r] *= x;
    m[4 * r + 1] *= y;
    m[4 * r + 2] *= z;
  }
  return *this;
}

KMatrix4& KMatrix4::Shear(float x, float y, float /*z*/) {
  for (int r = 0; r < 4; ++r) {
    // Both new columns use the values from before the step; the appended matrix maps (px, py) to
    // (px - y py, py - x px).
    const float c0 = m[4 * r], c1 = m[4 * r + 1];
    m[4 * r] = c0 - x * c1;
    m[4 * r + 1] = c1 - y * c0;
  }
  return *this;
}

KMatrix4& KMatrix4::Project(float d) {
  // Column 3 gains d times column 2, which appends a matrix adding d to a point's z.
  for (int r = 0; r < 4; ++r) m[4 * r + 3] += d * m[4 * r + 2];
  return *this;
}

KMatrix4 KMatrix4::operator*(const KMatrix4& b) const {
  KMatrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += m[4 * row + k] * b.m[4 * k + col];
      r.m[4 * row + col] = s;
    }
  return r;
}

KMatrix4& KMatrix4::operator*=(float s) {
  for (float& v : m) v *= s;
  return *this;
}

KMatrix4& KMatrix4::operator/=(float s) {
  for (float& v : m) v /= s;
  return *this;
}

KMatrix4 KMatrix4::Adjoint() const {
  KMatrix4 a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Written transposed, so a is the adjugate and its first row holds the cofactors of column
      // 0.
      const float cofactor = ((r + c) % 2 ? -1.0f : 1.0f) * Minor4(m, r, c);
      a.m[4 * c + r] = cofactor;  // transposed
    }
  return a;
}

KMatrix4 KMatrix4::Inverse() const {
  KMatrix4 a = Adjoint();
  // Expands along column 0: m[0], m[4], m[8], m[12] times those cofactors.
  const float det = m[0] * a.m[0] + m[4] * a.m[1] + m[8] * a.m[2] + m[12] * a.m[3];
  a /= det;
  return a;
}

int KMatrix4::MapQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  // Corners are the images of (0,0), (1,0), (0,1), (1,1) in that order, so x3, y3 is opposite x0,
  // y0; a zero den returns 0 and writes nothing.
  const float den = (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
  if (den == 0.0f) return 0;
  const float sx = x0 - x1 + x3 - x2;
  const float sy = y0 - y1 + y3 - y2;
  const float g = (sx * (y2 - y3) - (x2 - x3) * sy) / den;
  const float h = ((x1 - x3) * sy - sx * (y1 - y3)) / den;
  // Only the upper-left 3 x 3 block is written; the unit square gives den -1, g = h = 0 and an
  // identity block.
  m[2] = g;
  m[6] = h;
  m[10] = 1.0f;
  m[0] = x1 - x0 + g * x1;
  m[1] = y1 - y0 + g * y1;
  m[4] = x2 - x0 + h * x2;
  m[5] = y2 - y0 + h * y2;
  m[8] = x0;
  m[9] = y0;
  return 1;
}

KMatrix4& KMatrix4::FirstFrame(const KVector3& p0, const KVector3& p1, const KVector3& p2) {
  // T runs from p0 toward p1 and B is the normal of the plane of the three points.
  const KVector3 T = (p1 - p0).Normalize();
  KVector3 B = T.Cross(p2 - p0).Normalize();
  if (B.Length() == 0.0f) {
    // Collinear points: any axis across the path will do; take the one T leans on least.
    int axis = std::fabs(T.x) < std::fabs(T.y) ? 0 : 1;
    // Takes T's smallest component: for T (1,0,0), x is not smaller than y, z does not beat y, so
    // e is (0,1,0) and B (0,0,1).
    if (std::fabs(T[axis]) > std::fabs(T.z)) axis = 2;
    KVector3 e;
    e[axis] = 1.0f;
    B = T.Cross(e).Normalize();
  }
  const KVector3 X = T.Cross(B);
  *this = KMatrix4(X.x, B.x, T.x, p0.x,  //
                   X.y, B.y, T.y, p0.y,  //
                   X.z, B.z, T.z, p0.z,  //
                   0, 0, 0, 1);
  return *this;
}

KMatrix4& KMatrix4::NextFrame(const KMatrix4& prev, const KVector3& a, const KVector3& b, KVector3& t1,
                              KVector3& t2) {
  float angle = 0.0f;
  KVector3 axis;
  // Rounding can push the dot of unit vectors past 1, where acos gives NaN.
  if (t1.Length() > 0.0f && t2.Length() > 0.0f) {
    t1 = t1.Normalize();
    t2 = t2.Normalize();
    float dot = t1 * t2;
    if (dot > 1.0f) dot = 1.0f;
    if (dot < -1.0f) dot = -1.0f;
    angle = std::acos(dot);
    axis = t1.Cross(t2);
  }
  // Parallel or opposite tangents give a zero axis and only translate. Otherwise prev acts first,
  // then the frame is moved so a sits at the origin, turned by the angle between the tangents and
  // placed at b.
  if (angle != 0.0f && axis.Length() > 0.0f) {
    KMatrix4 R;
    R.RotateAxis(axis.Normalize(), angle);
    *this = Translate(b) * R * Translate(-a) * prev;
  } else {
    *this = Translate(b - a) * prev;
  }
  return *this;
}

KMatrix4& KMatrix4::LastFrame(const KMatrix4& prev, const KVector3& a, const KVector3& b) {
  *this = Translate(b - a) * prev;
  return *this;
}

// ---------------------------------------------------------------- KMatrix3

KMatrix3::KMatrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

KMatrix3& KMatrix3::Identity() {
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
  return *this;
}

// Row vectors put the offset in the bottom row; the method both changes this matrix and returns a
// copy.
KMatrix3 KMatrix3::Move(float x, float y) { return *this *= KMatrix3(1, 0, 0, 0, 1, 0, x, y, 1); }

KMatrix3 KMatrix3::Scale(float sx, float sy) { return *this *= KMatrix3(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

KMatrix3 KMatrix3::Rotate(float a) {
  const float c = std::cos(a), s = std::sin(a);
  // For positive a this turns clockwise with y up: a = pi/2 maps (1, 0) to (0, -1).
  return *this *= KMatrix3(c, -s, 0, s, c, 0, 0, 0, 1);
}

// A point (px, py) becomes (px + b py, a px + py).
KMatrix3 KMatrix3::Shear(float a, float b) { return *this *= KMatrix3(1, a, 0, b, 1, 0, 0, 0, 1); }

KMatrix3 KMatrix3::Taper(float /*a*/, float /*b*/) { return *this *= KMatrix3(); }

KMatrix3 KMatrix3::operator*(const KMatrix3& b) const {
  KMatrix3 r;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += m[3 * row + k] * b.m[3 * k + col];
      r.m[3 * row + col] = s;
    }
  return r;
}

KMatrix3& KMatrix3::operator=(const KMatrix4& b) {
  const float* s = b.m;
  *this = KMatrix3(s[0], s[1], s[3], s[4], s[5], s[7], s[12], s[13], s[15]);
  return *this;
}

float KMatrix3::Determinant() const {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

KMatrix3 KMatrix3::Adjoint() const {
  return KMatrix3(m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],  //
                  m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],  //
                  m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]);
}

KMatrix3 KMatrix3::Inverse() const {
  const float det = Determinant();
  // The cutoff is on the absolute determinant, so a matrix scaled small enough counts as singular
  // too.
  if (std::fabs(double(det)) < 1e-8) return KMatrix3();
  KMatrix3 a = Adjoint();
  for (float& v : a.m) v /= det;
  return a;
}

int KMatrix3::MapSquareQuad(const KVector2* q) {
  const float x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
  const float x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
  // sx and sy vanish for a parallelogram, which maps affinely; (1,1) lands on x1 - x0 + x2 - x1 +
  // x0 = x2, and the unit square gives the identity.
  const float sx = x0 - x1 + x2 - x3;
  const float sy = y0 - y1 + y2 - y3;
  if (std::fabs(double(sx)) < 1e-13 && std::fabs(double(sy)) < 1e-13) {
    *this = KMatrix3(x1 - x0, y1 - y0, 0, x2 - x1, y2 - y1, 0, x0, y0, 1);
    return 0;
  }
  // g and h come from the edges at x2, y2; del 0 means they are parallel and nothing is written.
  const float dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
  const float del = dx1 * dy2 - dx2 * dy1;
  if (del == 0.0f) return -1;
  const float g = (sx * dy2 - dx2 * sy) / del;
  const float h = (dx1 * sy - sx * dy1) / del;
  *this = KMatrix3(x1 - x0 + g * x1, y1 - y0 + g * y1, g,  //
                   x3 - x0 + h * x3, y3 - y0 + h * y3, h,  //
                   x0, y0, 1);
  return 1;
}

int KMatrix3::MapQuadRect(const KVector2& low, const KVector2& high, const KVector2* q) {
  const float du = high.x - low.x;
  const float dv = high.y - low.y;
  if (du == 0.0f || dv == 0.0f) return -1;
  KMatrix3 R;
  const int result = R.MapSquareQuad(q);
  if (result == -1) return -1;
  // Dividing rows 0 and 1 rescales the input and the row 2 step shifts it by low, so R maps the
  // rectangle onto q. Low (0,0), high (2,2), q the unit square: R is diag(0.5, 0.5, 1), whose
  // adjugate diag(0.5, 0.5, 0.25) sends (1,1) to (2,2).
  for (int j = 0; j < 3; ++j) {
    R.m[j] /= du;
    R.m[3 + j] /= dv;
  }
  for (int j = 0; j < 3; ++j) R.m[6 + j] -= R.m[j] * low.x + R.m[3 + j] * low.y;
  if (R.Determinant() == 0.0f) return -1;
  // The adjugate stands in for the inverse: the division by w makes its scale irrelevant.
  *this = R.Adjoint();
  return result;
}

int KMatrix3::MapQuadQuad(const KVector2* a, const KVector2* b) {
  KMatrix3 S;
  // The adjugate of S takes a back to the square and T takes the square to b; rows multiply left
  // to right, so A * T maps a onto b. This is written only when neither fails, and r1 | r2 is 0
  // only when both are affine.
  const int r1 = S.MapSquareQuad(a);
  const KMatrix3 A = S.Adjoint();
  KMatrix3 T;
  const int r2 = T.MapSquareQuad(b);
  if (r1 == -1 || r2 == -1) return -1;
  *this = A * T;
  return r1 | r2;
}

int KMatrix3::MapPoly(const KVector2* a, const KVector2* b) {
  // b is an axis-aligned rectangle whose first edge is horizontal, so b[0] and b[2] are opposite
  // corners and each a[i] lands on b[i]; b (0,0), (4,0), (4,3), (0,3) maps a onto [0,4] x [0,3].
  if (b[0].y == b[1].y && b[2].y == b[3].y && b[1].x == b[2].x && b[3].x == b[0].x)
    return MapQuadRect(b[0], b[2], a);
  // The first edge is vertical here, so a is turned one place to line a[1] up with b[1], from
  // which the edge is horizontal.
  if (b[0].x == b[1].x && b[2].x == b[3].x && b[1].y == b[2].y && b[3].y == b[0].y) {
    const KVector2 rotated[4] = {a[1], a[2], a[3], a[0]};
    return MapQuadRect(b[1], b[3], rotated);
  }
  return MapQuadQuad(a, b);
}

// ---------------------------------------------------------------- KTransformation

KVector3 KTransformation::PositionUsed() const {
  // Type 0 positions are fractions of the frame with 0.5 the centre, y stretched by aspect: (0.75,
  // 0.5) gives (0.25, 0, 0).
  if (type != 0) return position3D;
  return KVector3(position.x - 0.5f, float((double(position.y) - 0.5) * double(aspect)), 0.0f);
}

KMatrix4 KTransformation::GetMatrix() const {
  const KVector3 S = scaleLock ? KVector3(scale.x, scale.x, scale.x) : scale;
  KMatrix4 M;
  M.Move(PositionUsed()).Rotate(rotation, rotationOrder).Scale(S);
  return M;
}

KMatrix4 KTransformation::GetMatrixInterpolate(float t) const {
  // Returning GetMatrix at t 1 keeps the end value exact; elsewhere each scale factor runs
  // linearly from 1, so S.x 3 at t 0.5 gives 2.
  if (t == 1.0f) return GetMatrix();
  const KVector3 S = scaleLock ? KVector3(scale.x, scale.x, scale.x) : scale;
  KMatrix4 M;
  M.Move(t * PositionUsed())
      .Rotate(t * rotation, rotationOrder)
      .Scale((1.0f - t) + t * S.x, (1.0f - t) + t * S.y, (1.0f - t) + t * S.z);
  return M;
}

KMatrix4 KTransformation::GetMatrixInterpolateDouble(float t1, float t2, const KTransformation& other) const {
  // The lock of this transformation decides for both scales.
  const KVector3 S = scaleLock ? KVector3(scale.x, scale.x, scale.x) : scale;
  const KVector3 So = scaleLock ? KVector3(other.scale.x, other.scale.x, other.scale.x) : other.scale;
  // Each factor blends from 1 on its own and the two multiply: t1 = t2 = 1 gives S times So.
  // Positions and angles add, and only this rotation order is used.
  auto blend = [&](float s, float so) { return ((1.0f - t1) + t1 * s) * ((1.0f - t2) + t2 * so); };
  KMatrix4 M;
  M.Move(t1 * PositionUsed() + t2 * other.PositionUsed())
      .Rotate(t1 * rotation + t2 * other.rotation, rotationOrder)
      .Scale(blend(S.x, So.x), blend(S.y, So.y), blend(S.z, So.z));
  return M;
}
