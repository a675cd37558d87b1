/*
 * Generates the primitive solids into the mesh that K3ObjectCreate itself is. The constructor
 * first prices the block with K3ObjectCreateSize and builds nothing when the price is above
 * kMaxCreatePrimitiveSize. Otherwise it runs one builder chosen by type and may then overwrite
 * every polygon's material. The builders add vertices, quads or triangle patches through the
 * K3Object adders and then set normals with the mesh's normal operations; the torus is the
 * exception and adds one normal per vertex itself.
 */
#include "Effects3D/K3ObjectCreate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

const KColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Counts are raised to the same minimums the builders apply, so that a zero or negative
// subdivision is priced as what actually gets built.
double AtLeast(int value, int minimum) { return double(std::max(value, minimum)); }

}  // namespace

double K3ObjectCreateSize(const K3ObjectCreateData& b) {
  const double x = AtLeast(b.subdivisionX, 1), y = AtLeast(b.subdivisionY, 1), z = AtLeast(b.subdivisionZ, 1);
  switch (b.type) {
    case 0:  // each quad of the six patches has four vertices of its own at most
      return 4.0 * 2.0 * (x * y + z * y + x * z);
    case 1:
      return (AtLeast(b.subdivisionX, 3) + 1.0) * (AtLeast(b.subdivisionY, 3) + 1.0);
    case 2:
      return 8.0 * 3.0 * x * x;
    case 3:
      if (b.subdivisionZ >= 2) return 4.0 * z * y;
      return (AtLeast(b.subdivisionX, 2) + 1.0) * (AtLeast(b.subdivisionY, 1) + 1.0);
    case 4:
      return (x + 1.0) * (y + 1.0);
    default:
      // Every other type, 1024 included, is priced at 0 and so always passes the limit.
      return 0.0;
  }
}

K3ObjectCreate::K3ObjectCreate(const K3ObjectCreateData& block) {
  if (!(K3ObjectCreateSize(block) <= kMaxCreatePrimitiveSize)) return;
  switch (block.type) {
    case 0:
      CreateCube(block.subdivisionX, block.subdivisionY, block.subdivisionZ, block.spherize);
      break;
    case 1:
      CreateSphere(block.subdivisionX, block.subdivisionY, block.subdivisionRadiality);
      break;
    case 2:
      CreateGeosphere(block.subtype, block.subdivisionX, block.spherize);
      break;
    case 3:
      CreateCylinder(block.subdivisionX, block.subdivisionY, block.subdivisionZ);
      break;
    case 4:
      CreateTorus(block.radius, block.subdivisionX, block.subdivisionY, block.fraction);
      break;
    case 1024:
      CreateGeosphere(0, 4, 1.0f);
      break;
    default:
      break;
  }
  // A material of 0 or less keeps the per-patch materials that the builders set, such as 0 to 5 on
  // the cube's faces.
  if (block.material >= 1) PoliesSetMaterial(block.material);
}

void K3ObjectCreate::CreateCube(int nx, int ny, int nz, float spherize) {
  const KVector3 A(-1, -1, 1), B(1, -1, 1), C(-1, 1, 1), D(1, 1, 1), E(1, 1, -1), F(-1, 1, -1), G(-1, -1, -1),
      H(1, -1, -1);
  AddQuadPatch(A, B, C, nx, ny, 0, false);
  AddQuadPatch(B, H, D, nz, ny, 1, false);
  AddQuadPatch(H, G, E, nx, ny, 2, false);
  AddQuadPatch(G, A, F, nz, ny, 3, false);
  AddQuadPatch(C, D, F, nx, nz, 4, false);
  AddQuadPatch(G, H, A, nx, nz, 5, false);
  VerticesSpherize(1.0f, spherize);
  NormalsSpherize();
  PoliesReverse();
}

void K3ObjectCreate::CreateSphere(int nu, int nv, float radiality) {
  const int around = std::max(nu, 3), rings = std::max(nv, 3);
  // Outside 0 to 1 the rings would leave the unit sphere (a square root of a negative number).
  const float a = std::isnan(radiality) ? 1.0f : std::min(std::max(radiality, 0.0f), 1.0f);
  const size_t ringCount = size_t(rings) + 1, aroundCount = size_t(around);
  std::vector<float> z(ringCount), r(ringCount), c(aroundCount), s(aroundCount);
  for (int i = 0; i <= rings; ++i) {
    const float t = float(i) / float(rings);
    // Ring heights blend cosine spacing (a = 1) with even spacing (a = 0); for rings = 4 and i =
    // 1, t = 0.25 gives cos(-0.75 pi) = -0.707 when a = 1 and -0.5 when a = 0.
    z[size_t(i)] = a * std::cos(kPi * t - kPi) + (1.0f - a) * (2.0f * t - 1.0f);
    r[size_t(i)] = std::sqrt(std::max(0.0f, 1.0f - z[size_t(i)] * z[size_t(i)]));
  }
  for (int j = 0; j < around; ++j) {
    const float angle = float(j) * kTwoPi / float(around);
    c[size_t(j)] = std::cos(angle);
    s[size_t(j)] = std::sin(angle);
  }
  vertices.reserve(size_t(around) * size_t(rings - 1) + 2);
  polys.reserve(size_t(around) * size_t(rings));
  const int south = AddVertex(KVector3(0, 0, -1), KVector2(0, 0), kWhite, 1.0f);
  for (int i = 1; i < rings; ++i)
    for (int j = 0; j < around; ++j)
      AddVertex(KVector3(c[size_t(j)] * r[size_t(i)], s[size_t(j)] * r[size_t(i)], z[size_t(i)]),
                KVector2(1.0f - float(j) / float(around), float(i) / float(rings)), kWhite, 1.0f);
  const int north = AddVertex(KVector3(0, 0, 1), KVector2(1, 1), kWhite, 1.0f);
  // The j % around wraps the seam so the last column's quads reuse column 0; with around = 4,
  // at(2, 4) = 1 + 4 + 0 = 5.
  const auto at = [around](int ring, int j) { return 1 + (ring - 1) * around + j % around; };
  for (int k = 0; k < rings; ++k) {
    for (int j = 0; j < around; ++j) {
      // The cap polygons are quads that name the pole twice, so the sphere holds quads only and
      // each pole vertex records every cap polygon twice.
      if (k == 0)
        AddQuad(south, at(1, j), at(1, j + 1), south, 0, false);
      else if (k == rings - 1)
        AddQuad(at(rings - 1, j), north, north, at(rings - 1, j + 1), 0, false);
      else
        AddQuad(at(k, j), at(k + 1, j), at(k + 1, j + 1), at(k, j + 1), 0, false);
    }
  }
  NormalsSpherize();
}

void K3ObjectCreate::CreateGeosphere(int subtype, int n, float spherize) {
  if (subtype == 1) {
    const KVector3 pz(0, 0, 1), px(1, 0, 0), nz(0, 0, -1), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0);
    const KVector3 faces[8][3] = {{pz, px, py}, {px, nz, py}, {nz, nx, py}, {nx, pz, py},
                                  {px, pz, ny}, {nz, px, ny}, {nx, nz, ny}, {pz, nx, ny}};
    for (int i = 0; i < 8; ++i) AddTrianglePatch(faces[i][0], faces[i][1], faces[i][2], n, i, false);
  } else {
    KVector3 A(-1, 0, 0), B(0.5f, 0, 0.8660254f), C(0.5f, 0, -0.8660254f);
    // A, B and C lie on the unit circle in the xz plane, so e = sqrt(3), and D on the y axis at
    // height sqrt(e * e - 1) = sqrt(2) is e away from all three.
    const float e = (B - A).Length();
    KVector3 D(0, std::sqrt(e * e - 1.0f), 0);
    const KVector3 da = D - A;
    // h solves h * h = 1 + (h - D.y)^2, which makes the origin equally far from all four points:
    // |D - A|^2 = 3, so h = 3 / (2 * sqrt(2)) = 1.0607 and the base moves to y = -0.354.
    const float h = (da.x * da.x + da.y * da.y + da.z * da.z) * 0.5f / D.y;
    A.y = B.y = C.y = h - D.y;
    D.y = h;
    A = A.Normalize();
    B = B.Normalize();
    C = C.Normalize();
    D = D.Normalize();
    AddTrianglePatch(A, C, B, n, 0, false);
    AddTrianglePatch(A, B, D, n, 1, false);
    AddTrianglePatch(B, C, D, n, 2, false);
    AddTrianglePatch(C, A, D, n, 3, false);
  }
  VerticesSpherize(1.0f, spherize);
  NormalsSpherize();
}

void K3ObjectCreate::CreateCylinder(int nx, int ny, int nz) {
  if (nz >= 2) {
    // When nz is 2 or more, a flat sheet with normals is built in the y = 0 plane instead of a
    // cylinder, and nx is ignored.
    AddQuadPatch(KVector3(-1, 0, -1), KVector3(1, 0, -1), KVector3(-1, 0, 1), nz, ny, 0, true);
    return;
  }
  const int around = std::max(nx, 2), rings = std::max(ny, 1);
  // With nx below 3 there are two columns, at x = 1 and x = -1, and a single quad between them per
  // ring, which makes a flat strip with normal (0, -1, 0).
  const bool round = nx >= 3;
  const float uStep = round ? 1.0f / float(around) : 1.0f;
  vertices.reserve(size_t(around) * size_t(rings + 1));
  for (int i = 0; i <= rings; ++i) {
    const float z = 2.0f * float(i) / float(rings) - 1.0f;
    for (int j = 0; j < around; ++j) {
      const float angle = float(j) * kTwoPi / float(around);
      AddVertex(KVector3(std::cos(angle), std::sin(angle), z),
                KVector2(1.0f - float(j) * uStep, float(i) / float(rings)), kWhite, 1.0f);
    }
  }
  const int q = round ? around : 1;
  const auto at = [around](int ring, int j) { return ring * around + j % around; };
  for (int k = 0; k < rings; ++k)
    for (int j = 0; j < q; ++j) AddQuad(at(k, j), at(k + 1, j), at(k + 1, j + 1), at(k, j + 1), 0, false);
  if (round)
    NormalsCylindrize();
  else
    NormalsSetAll(KVector3(0, -1, 0));
}

void K3ObjectCreate::CreateTorus(float radius, int nx, int ny, float fraction) {
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  // The cross-section: a regular polygon of half the radius, moved out to x = 1.
  const size_t cornerCount = size_t(ny);
  std::vector<KVector3> section(cornerCount), normal(cornerCount);
  const KVector3 centre(1, 0, 0);
  for (int i = 0; i < ny; ++i) {
    const float angle = kTwoPi * float(i) / float(ny);
    section[size_t(i)] = KVector3(radius * 0.5f * std::cos(angle) + 1.0f, radius * 0.5f * std::sin(angle), 0.0f);
    normal[size_t(i)] = (section[size_t(i)] - centre).Normalize();
  }
  KMatrix4 step;
  step.RotY(fraction * kTwoPi / float(nx));
  const int w = ny + 1;
  vertices.reserve(size_t(nx + 1) * size_t(w));
  for (int k = 0; k <= nx; ++k) {
    for (int i = 0; i <= ny; ++i) {
      // Each ring has ny + 1 vertices, the last a copy of corner 0, with one normal appended
      // beside each; the normal indices that AddQuad sets equal to the vertex indices therefore
      // reach the matching normals.
      const size_t at = size_t(i % ny);
      AddVertex(section[at], KVector2(0, 0), kWhite, 1.0f);
      AddNormal(normal[at]);
    }
    for (int i = 0; i < ny; ++i) {
      section[size_t(i)] = step.TransformPoint(section[size_t(i)]);
      const KVector3& n = normal[size_t(i)];
      // Normals take only the 3 x 3 part of step and leave out its translation, because they are
      // directions.
      normal[size_t(i)] = KVector3(step.m[0] * n.x + step.m[1] * n.y + step.m[2] * n.z,
                                   step.m[4] * n.x + step.m[5] * n.y + step.m[6] * n.z,
                                   step.m[8] * n.x + step.m[9] * n.y + step.m[10] * n.z);
    }
  }
  // Quad (k, i) joins ring k to ring k + 1; with ny = 3 and w = 4, k = 0 and i = 2 give 2, 3, 7,
  // 6, where 3 is ring 0's copy of corner 0.
  for (int k = 0; k < nx; ++k)
    for (int i = 0; i < ny; ++i) AddQuad(k * w + i, k * w + i + 1, (k + 1) * w + i + 1, (k + 1) * w + i, 0, false);
}
