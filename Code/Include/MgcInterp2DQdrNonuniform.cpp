#include "MgcInterp2DQdrNonuniform.h"

#include <cmath>

namespace Mgc {

namespace {

// Where the line through P and Q meets the line through R and S; parallel lines give the midpoint
// of P and Q.
KVector2 LineIntersection(const KVector2& P, const KVector2& Q, const KVector2& R, const KVector2& S) {
  const float a0 = P.y - Q.y, b0 = Q.x - P.x, c0 = a0 * P.x + b0 * P.y;
  const float a1 = R.y - S.y, b1 = S.x - R.x, c1 = a1 * R.x + b1 * R.y;
  const float det = a0 * b1 - a1 * b0;
  if (det == 0.0f) return (P + Q) * 0.5f;
  return KVector2((c0 * b1 - c1 * b0) / det, (a0 * c1 - a1 * c0) / det);
}

// Where the line from the centre (barycentric c) through the point across an edge (barycentric u)
// leaves the triangle: the weight of the edge's first vertex, reading coordinate "zero" as the one
// that vanishes on the edge and "first" as the edge's first vertex.
float SplitWeight(const float* c, const float* u, int zero, int first) {
  const float denominator = u[zero] - c[zero];
  if (denominator == 0.0f) return 0.5f;
  return (c[first] * u[zero] - c[zero] * u[first]) / denominator;
}

// The determinant that turns a patch's barycentric derivatives into its gradient; 0 for a
// degenerate sub-triangle.
float GradientDeterminant(const KVector2& center, const KVector2& Pi, const KVector2& Pn) {
  const KVector2 u = center - Pn, w = Pi - Pn;
  return u.x * w.y - u.y * w.x;
}

}  // namespace

Interp2DQdrNonuniform::Interp2DQdrNonuniform(int vertexCount, KVector2* vertices, float* F, float* Fx, float* Fy)
    : Delaunay2D(vertexCount, vertices), m_afF(F), m_afFx(Fx), m_afFy(Fy), m_akTData(nullptr), m_akECenter(nullptr) {
  ProcessTriangles();
}

Interp2DQdrNonuniform::Interp2DQdrNonuniform(int vertexCount, KVector2* vertices, float* F)
    : Delaunay2D(vertexCount, vertices), m_afF(F), m_afFx(nullptr), m_afFy(nullptr), m_akTData(nullptr),
      m_akECenter(nullptr) {
  EstimateDerivatives();
  ProcessTriangles();
}

Interp2DQdrNonuniform::Interp2DQdrNonuniform(Delaunay2D& triangulation, float* F, float* Fx, float* Fy)
    : Delaunay2D(triangulation), m_afF(F), m_afFx(Fx), m_afFy(Fy), m_akTData(nullptr), m_akECenter(nullptr) {
  ProcessTriangles();
}

Interp2DQdrNonuniform::Interp2DQdrNonuniform(Delaunay2D& triangulation, float* F)
    : Delaunay2D(triangulation), m_afF(F), m_afFx(nullptr), m_afFy(nullptr), m_akTData(nullptr),
      m_akECenter(nullptr) {
  EstimateDerivatives();
  ProcessTriangles();
}

Interp2DQdrNonuniform::~Interp2DQdrNonuniform() {
  delete[] m_afF;
  delete[] m_afFx;
  delete[] m_afFy;
  delete[] m_akTData;
  delete[] m_akECenter;
}

// Each vertex's gradient from the sum of the upward normals of the planes through its triangles.
void Interp2DQdrNonuniform::EstimateDerivatives() {
  const int n = m_iVertexQuantity;
  m_afFx = new float[n];
  m_afFy = new float[n];
  float* nz = new float[n];
  for (int i = 0; i < n; ++i) m_afFx[i] = m_afFy[i] = nz[i] = 0.0f;
  for (int t = 0; t < m_iTriangleQuantity; ++t) {
    const int* v = m_akTriangle[t].vertex;
    const KVector2 d1 = m_akVertex[v[1]] - m_akVertex[v[0]], d2 = m_akVertex[v[2]] - m_akVertex[v[0]];
    const float f1 = m_afF[v[1]] - m_afF[v[0]], f2 = m_afF[v[2]] - m_afF[v[0]];
    float x = d1.y * f2 - d2.y * f1, y = d2.x * f1 - d1.x * f2, z = d1.x * d2.y - d1.y * d2.x;
    if (z < 0.0f) {
      x = -x;
      y = -y;
      z = -z;
    }
    for (int k = 0; k < 3; ++k) {
      m_afFx[v[k]] += x;
      m_afFy[v[k]] += y;
      nz[v[k]] += z;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (std::fabs(nz[i]) > 1e-6f) {
      m_afFx[i] = -m_afFx[i] / nz[i];
      m_afFy[i] = -m_afFy[i] / nz[i];
    } else {
      m_afFx[i] = m_afFy[i] = 0.0f;
    }
  }
  delete[] nz;
}

void Interp2DQdrNonuniform::ProcessTriangles() {
  m_akTData = new TriangleData[m_iTriangleQuantity];
  m_akECenter = new KVector2[m_iExtraTriangleQuantity];
  for (int t = 0; t < m_iTriangleQuantity; ++t) {
    const int* v = m_akTriangle[t].vertex;
    ComputeInscribedCenter(m_akVertex[v[0]], m_akVertex[v[1]], m_akVertex[v[2]], m_akTData[t].center);
  }
  // The hull edges in the order the extra triangles were numbered.
  int extra = 0;
  for (int t = 0; t < m_iTriangleQuantity; ++t) {
    const Triangle& tri = m_akTriangle[t];
    for (int j = 0; j < 3; ++j) {
      if (tri.adjacent[j] < m_iTriangleQuantity || extra >= m_iExtraTriangleQuantity) continue;
      m_akECenter[extra++] = (m_akVertex[tri.vertex[j]] + m_akVertex[tri.vertex[(j + 1) % 3]]) * 0.5f;
    }
  }
  for (int t = 0; t < m_iTriangleQuantity; ++t) ComputeCrossEdgeIntersections(t);
  for (int t = 0; t < m_iTriangleQuantity; ++t) ComputeCoefficients(t);
}

KVector2 Interp2DQdrNonuniform::CrossEdgePoint(int t, int j) const {
  const int across = m_akTriangle[t].adjacent[j];
  if (across < m_iTriangleQuantity) return m_akTData[across].center;
  return m_akECenter[across - m_iTriangleQuantity];
}

void Interp2DQdrNonuniform::ComputeCrossEdgeIntersections(int t) {
  const int* v = m_akTriangle[t].vertex;
  const KVector2 &V0 = m_akVertex[v[0]], &V1 = m_akVertex[v[1]], &V2 = m_akVertex[v[2]];
  TriangleData& data = m_akTData[t];
  data.intersect[0] = LineIntersection(V0, V1, data.center, CrossEdgePoint(t, 0));
  data.intersect[1] = LineIntersection(V1, V2, data.center, CrossEdgePoint(t, 1));
  data.intersect[2] = LineIntersection(V0, V2, data.center, CrossEdgePoint(t, 2));
}

void Interp2DQdrNonuniform::ComputeCoefficients(int t) {
  const int* v = m_akTriangle[t].vertex;
  const KVector2 V[3] = {m_akVertex[v[0]], m_akVertex[v[1]], m_akVertex[v[2]]};
  TriangleData& data = m_akTData[t];
  float* c = data.coeff;

  float C[3], U[3][3];
  ComputeBarycenter(V[0], V[1], V[2], data.center, C);
  for (int j = 0; j < 3; ++j) ComputeBarycenter(V[0], V[1], V[2], CrossEdgePoint(t, j), U[j]);

  // Split points: alpha V1 + (1 - alpha) V2, beta V2 + (1 - beta) V0, gamma V0 + (1 - gamma) V1.
  const float alpha = SplitWeight(C, U[1], 0, 1);
  const float beta = SplitWeight(C, U[2], 1, 2);
  const float gamma = SplitWeight(C, U[0], 2, 0);

  // Half a step along w from vertex i on the plane of its value and gradient.
  auto T = [&](int i, const KVector2& w) {
    const int k = v[i];
    return m_afF[k] + 0.5f * (w.x * m_afFx[k] + w.y * m_afFy[k]);
  };
  const KVector2 Cpt = V[0] * C[0] + V[1] * C[1] + V[2] * C[2];

  c[2] = m_afF[v[0]];
  c[4] = m_afF[v[1]];
  c[6] = m_afF[v[2]];
  c[7] = T(0, (V[2] - V[0]) * beta);
  c[8] = T(0, (V[1] - V[0]) * (1.0f - gamma));
  c[9] = T(1, (V[0] - V[1]) * gamma);
  c[10] = T(1, (V[2] - V[1]) * (1.0f - alpha));
  c[11] = T(2, (V[1] - V[2]) * alpha);
  c[12] = T(2, (V[0] - V[2]) * (1.0f - beta));
  c[14] = T(0, Cpt - V[0]);
  c[16] = T(1, Cpt - V[1]);
  c[18] = T(2, Cpt - V[2]);
  c[1] = beta * c[12] + (1.0f - beta) * c[7];
  c[3] = gamma * c[8] + (1.0f - gamma) * c[9];
  c[5] = alpha * c[10] + (1.0f - alpha) * c[11];
  c[13] = beta * c[18] + (1.0f - beta) * c[14];
  c[15] = gamma * c[14] + (1.0f - gamma) * c[16];
  c[17] = alpha * c[16] + (1.0f - alpha) * c[18];
  c[0] = C[0] * c[14] + C[1] * c[16] + C[2] * c[18];
}

bool Interp2DQdrNonuniform::Evaluate(const KVector2& p, float& F, float& Fx, float& Fy) const {
  int t = 0;
  for (; t < m_iTriangleQuantity; ++t) {
    const int* v = m_akTriangle[t].vertex;
    if (InTriangle(m_akVertex[v[0]], m_akVertex[v[1]], m_akVertex[v[2]], p)) break;
  }
  if (t == m_iTriangleQuantity) return false;

  const int* v = m_akTriangle[t].vertex;
  const TriangleData& data = m_akTData[t];
  const KVector2 cycle[6] = {data.intersect[2], m_akVertex[v[0]], data.intersect[0],
                             m_akVertex[v[1]], data.intersect[1], m_akVertex[v[2]]};

  // The first sub-triangle holding p. Rounding may leave p just outside all six: then the one it
  // lies least far outside of; a degenerate sub-triangle is never taken.
  int sub = -1, nearest = -1;
  float nearestOutside = 0.0f;
  for (int i = 0; i < 6; ++i) {
    const KVector2 &a = data.center, &b = cycle[i], &d = cycle[(i + 1) % 6];
    if (GradientDeterminant(a, b, d) == 0.0f) continue;
    if (InTriangle(a, b, d, p)) {
      sub = i;
      break;
    }
    float outside = 0.0f;
    const KVector2* corner[3] = {&a, &b, &d};
    for (int j = 0; j < 3; ++j) {
      const KVector2& e0 = *corner[j];
      const KVector2& e1 = *corner[(j + 1) % 3];
      const KVector2 normal(e0.y - e1.y, e1.x - e0.x);
      const float length = normal.Length();
      if (length > 0.0f) outside = std::fmax(outside, -(p - e0).Dot(normal) / length);
    }
    if (nearest < 0 || outside < nearestOutside) {
      nearest = i;
      nearestOutside = outside;
    }
  }
  if (sub < 0) sub = nearest;
  if (sub < 0) return false;  // a triangle of six degenerate parts

  const KVector2& Pi = cycle[sub];
  const KVector2& Pn = cycle[(sub + 1) % 6];
  float b[3];
  ComputeBarycenter(data.center, Pi, Pn, p, b);
  const float* c = data.coeff;
  const float c0 = c[0], cPi = c[1 + sub], cPn = c[sub == 5 ? 1 : 2 + sub], cMid = c[7 + sub];
  const float cCi = c[13 + sub], cCn = c[sub == 5 ? 13 : 14 + sub];
  const float A = b[0] * c0 + b[1] * cCi + b[2] * cCn;
  const float B = b[0] * cCi + b[1] * cPi + b[2] * cMid;
  const float D = b[0] * cCn + b[1] * cMid + b[2] * cPn;
  F = b[0] * A + b[1] * B + b[2] * D;

  const float d0 = 2.0f * A - 2.0f * D, d1 = 2.0f * B - 2.0f * D;
  const KVector2 u = data.center - Pn, w = Pi - Pn;
  const float det = GradientDeterminant(data.center, Pi, Pn);
  Fx = (w.y * d0 - u.y * d1) / det;
  Fy = (u.x * d1 - w.x * d0) / det;
  return true;
}

}  // namespace Mgc
