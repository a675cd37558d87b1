/*
 * Converts between the host's Geometry3D and K3Object. GeometryToObject copies object-space
 * positions through the matrix, normals through its 3x3 part, and uvs, colours and point scales
 * only when they line up with the positions, then reads the faces from the index lists.
 * GeometryFromObject plans the faces with GeometryWriter, as triangles or quads with larger
 * polygons fanned and missing corner normals replaced by face normals; Write then allocates the
 * geometry and its four streams and fills them. The mesh stays the caller's on success; on running
 * out of memory it is deleted and OutOfMemoryException3D is thrown.
 */
#include "Effects3D/K3ObjectGeometry.h"

#include <algorithm>
#include <utility>
#include <climits>
#include <memory>

using Dovado::Geometry3D;
using Dovado::Stream;
using Dovado::StreamT;

namespace {

template <class Traits>
const StreamT<Traits>* Typed(const Stream* s) {
  // Null for a null stream or one whose component count or element size differs from Traits, so
  // the cast only meets matching layouts.
  return s && s->Components() == Traits::Components && s->ElementSize() == sizeof(typename Traits::Element)
             ? static_cast<const StreamT<Traits>*>(s)
             : nullptr;
}

// An attribute travels with the vertices only when it has an element for every position and the
// same corners: the position index list itself, or no index list on either.
template <class Traits>
const StreamT<Traits>* VertexAttribute(const Geometry3D& g, int type, const Stream* positions) {
  const StreamT<Traits>* s = Typed<Traits>(g.Streams.Get(type));
  if (!s || s->Count() < positions->Count()) return nullptr;
  const bool shared = positions->Indices() ? s->SharesIndicesWith(positions) : s->Indices() == nullptr;
  return shared ? s : nullptr;
}

int CornerCount(const Geometry3D& g, int face) {
  switch (g.PrimType) {
    case Geometry3D::PRIM_Triangles: return 3;
    case Geometry3D::PRIM_Quads: return 4;
    // -1 for other primitives or missing face counts stops AddFaces; counts above INT_MAX are
    // clamped.
    case Geometry3D::PRIM_Polygons: return g.FaceCounts ? int(std::min<uint32_t>(g.FaceCounts[face], INT_MAX)) : -1;
    default: return -1;
  }
}

bool InRange(const uint32_t* indices, int count, int limit) {
  for (int i = 0; i < count; ++i)
    if (indices[i] >= uint32_t(limit)) return false;
  return true;
}

void AddFaces(const Geometry3D& g, const Stream* positions, const Stream* normals, K3Object* mesh) {
  const uint32_t* pos = positions->Indices();
  // Without a position index list no faces are read, leaving only vertices.
  if (!pos) return;
  // A normal stream without an index list gives the polygons no normal indices, and so does a
  // normal index list that ends before the face's corners do: the face itself is kept.
  const uint32_t* nrm = normals ? normals->Indices() : nullptr;
  const int available = positions->NumIndices();
  const int normalsAvailable = nrm ? normals->NumIndices() : 0;
  const bool materials = g.MtlIDs && g.NumMtls >= 2;
  std::vector<int> vertexIndices, normalIndices;
  // 64-bit so offset + k cannot overflow.
  long long offset = 0;
  for (int f = 0; f < g.NumFaces; ++f) {
    const int k = CornerCount(g, f);
    if (k < 0 || offset + k > available) break;  // the index lists end here
    const uint32_t* p = pos + offset;
    const uint32_t* n = nrm && offset + k <= normalsAvailable ? nrm + offset : nullptr;
    // A face with bad indices is skipped below, but offset has already moved past its corners, so
    // the faces after it stay aligned.
    offset += k;
    if (k == 0 || !InRange(p, k, positions->Count()) || (n && !InRange(n, k, normals->Count()))) continue;
    vertexIndices.assign(p, p + k);
    if (n) normalIndices.assign(n, n + k);
    int material = 0;
    // Material ids are read only with two or more materials; an id outside 0..NumMtls-1 becomes 0.
    if (materials && f < g.MtlIDs->Count()) {
      const uint32_t id = (*g.MtlIDs)[f];
      material = id < uint32_t(g.NumMtls) ? int(id) : 0;
    }
    mesh->AddPoly(k, vertexIndices.data(), n ? normalIndices.data() : nullptr, material);
    mesh->maxMaterial = std::max(mesh->maxMaterial, material);
  }
}

}  // namespace

K3Object* GeometryToObject(Geometry3D* geometry, Dovado::Matrix4f& matrix) {
  // Owned here until it is handed back, so an allocation failing half-way frees it.
  auto mesh = std::make_unique<K3Object>();
  // Null geometry, or positions of another layout, give an empty mesh rather than null.
  if (!geometry) return mesh.release();
  const Geometry3D& g = *geometry;
  const auto* positions = Typed<Dovado::VertexTraits3f>(g.Streams.Get(Stream::Position, Stream::ObjectSpace));
  if (!positions) return mesh.release();
  const auto* normals = Typed<Dovado::VertexTraits3f>(g.Streams.Get(Stream::Normal, Stream::ObjectSpace));
  const auto* uvs = VertexAttribute<Dovado::VertexTraits2f>(g, Stream::RenderTexCoord, positions);
  const auto* colors = VertexAttribute<Dovado::VertexTraits4f>(g, Stream::VertexColor, positions);
  // Point scales are read only for point primitives, under the same rule as uvs and colours.
  const Stream* scaleStream = g.PrimType == Geometry3D::PRIM_Points ? g.Streams.Get(Stream::VertexScale) : nullptr;
  const float* scales = nullptr;
  if (scaleStream && scaleStream->Components() == 1 && scaleStream->ElementSize() == sizeof(float) &&
      scaleStream->Count() >= positions->Count() &&
      (positions->Indices() ? scaleStream->SharesIndicesWith(positions) : !scaleStream->Indices()))
    scales = static_cast<const float*>(scaleStream->RawData());

  const float* m = matrix.m;
  const int count = positions->Count();
  mesh->vertices.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const Dovado::Vec3f& p = (*positions)[i];
    // The matrix is read row by row with the translation in m[3], m[7] and m[11]; normals below
    // take only the 3x3 part.
    const KVector3 point(m[0] * p.X + m[1] * p.Y + m[2] * p.Z + m[3], m[4] * p.X + m[5] * p.Y + m[6] * p.Z + m[7],
                         m[8] * p.X + m[9] * p.Y + m[10] * p.Z + m[11]);
    // Missing uvs give 0, 0 and missing colours white.
    const KVector2 uv = uvs ? KVector2((*uvs)[i].X, (*uvs)[i].Y) : KVector2(0.0f, 0.0f);
    const KColor color = colors ? KColor((*colors)[i].X, (*colors)[i].Y, (*colors)[i].Z, (*colors)[i].W)
                                : KColor(1.0f, 1.0f, 1.0f, 1.0f);
    mesh->AddVertex(point, uv, color, scales ? scales[i] : 1.0f);
  }
  if (normals) {
    mesh->normals.reserve(size_t(normals->Count()));
    for (int j = 0; j < normals->Count(); ++j) {
      const Dovado::Vec3f& n = (*normals)[j];
      mesh->AddNormal(KVector3(m[0] * n.X + m[1] * n.Y + m[2] * n.Z, m[4] * n.X + m[5] * n.Y + m[6] * n.Z,
                               m[8] * n.X + m[9] * n.Y + m[10] * n.Z));
    }
  }
  if (g.PrimType == Geometry3D::PRIM_Triangles || g.PrimType == Geometry3D::PRIM_Quads ||
      g.PrimType == Geometry3D::PRIM_Polygons)
    AddFaces(g, positions, normals, mesh.get());
  return mesh.release();
}

namespace {

// The corners of one output face: vertex and normal index.
struct OutCorner {
  int vertex, normal;
};

class GeometryWriter {
 public:
  GeometryWriter(K3Object* mesh) : m_Mesh(mesh) {}

  // Works out the faces: their corners, materials and the face normals still to add.
  void Plan() {
    const int P = m_Mesh->GetPolyCount();
    // Triangles only when the mesh's polyType is 4 and every polygon has three corners; otherwise
    // every face is written as a quad.
    m_Triangles = m_Mesh->polyType == 4;
    for (int i = 0; i < P && m_Triangles; ++i) m_Triangles = m_Mesh->GetPoly(i)->VertexCount() == 3;
    m_K = m_Triangles ? 3 : 4;
    const int N = m_Mesh->GetNormalCount();
    for (int i = 0; i < P; ++i) {
      const K3Poly* p = m_Mesh->GetPoly(i);
      const int n = p->VertexCount();
      if (n == 0) continue;
      // A corner whose normal is missing uses the polygon's face normal, added once.
      int faceNormal = -1;
      // One scratch buffer reused for every polygon.
      std::vector<OutCorner>& corners = m_Poly;
      corners.resize(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) {
        int normal = c < p->NormalCount() ? p->GetNormal(c) : -1;
        if (normal < 0 || normal >= N) {
          if (faceNormal < 0) {
            // Face normals are numbered after the mesh's own normals, from N on, which is where
            // Write stores them.
            faceNormal = N + int(m_FaceNormals.size());
            m_FaceNormals.push_back(p->NormalOrtho(m_Mesh));
          }
          normal = faceNormal;
        }
        corners[size_t(c)] = {p->GetVertex(c), normal};
      }
      const int material = std::max(0, p->GetMaterial());
      // Up to four corners make one face; larger polygons become a fan from corner 0: six corners
      // give 0-1-2, 0-2-3, 0-3-4 and 0-4-5.
      if (n <= 4) {
        AddFace(corners.data(), n, material);
      } else {
        for (int t = 1; t + 1 < n; ++t) {
          const OutCorner fan[3] = {corners[0], corners[size_t(t)], corners[size_t(t + 1)]};
          AddFace(fan, 3, material);
        }
      }
    }
  }

  Geometry3D* Write(Dovado::DovadoDoc* doc, Dovado::SurfaceData3D* surface, int minMaterials);

 private:
  void AddFace(const OutCorner* corners, int n, int material) {
    // Short faces repeat their last corner to fill m_K: a triangle in quad mode becomes corners 0,
    // 1, 2, 2.
    for (int c = 0; c < m_K; ++c) m_Corners.push_back(corners[std::min(c, n - 1)]);
    m_Materials.push_back(uint32_t(material));
  }

  K3Object* m_Mesh;
  bool m_Triangles = false;
  int m_K = 4;
  std::vector<OutCorner> m_Corners;
  std::vector<OutCorner> m_Poly;
  std::vector<uint32_t> m_Materials;
  std::vector<KVector3> m_FaceNormals;
};

template <class Traits>
StreamT<Traits>* NewStream(int type, int space, int count) {
  auto* s = new StreamT<Traits>(type, space, count);
  if (!s) throw std::bad_alloc();
  return s;
}

// Must follow Plan, whose corners, materials and face normals size everything here.
Geometry3D* GeometryWriter::Write(Dovado::DovadoDoc* doc, Dovado::SurfaceData3D* surface, int minMaterials) {
  const int V = m_Mesh->GetVertexCount();
  const int N = m_Mesh->GetNormalCount() + int(m_FaceNormals.size());
  const int faces = int(m_Materials.size());
  const int indices = int(m_Corners.size());
  Geometry3D* g = nullptr;
  StreamT<Dovado::VertexTraits3f>* positions = nullptr;
  StreamT<Dovado::VertexTraits3f>* normals = nullptr;
  StreamT<Dovado::VertexTraits2f>* uvs = nullptr;
  StreamT<Dovado::VertexTraits4f>* colors = nullptr;
  try {
    // A surface makes the geometry; otherwise a standalone one for doc is made.
    if (surface) {
      g = surface->NewGeometry();
    } else {
      g = new Geometry3D(doc, true);
      if (g) g->Init();
    }
    if (!g) throw std::bad_alloc();
    g->PrimType = m_Triangles ? Geometry3D::PRIM_Triangles : Geometry3D::PRIM_Quads;
    g->NumFaces = faces;
    g->NumIndices = indices;
    positions = NewStream<Dovado::VertexTraits3f>(Stream::Position, Stream::ObjectSpace, V);
    normals = NewStream<Dovado::VertexTraits3f>(Stream::Normal, Stream::ObjectSpace, N);
    uvs = NewStream<Dovado::VertexTraits2f>(Stream::TexCoord, Stream::AttributeSpace, V);
    uvs->SetUVSet(Dovado::UVSet_Natural);
    colors = NewStream<Dovado::VertexTraits4f>(Stream::VertexColor, Stream::AttributeSpace, V);
    // Positions and normals each get an index list with every corner; uvs and colours reuse the
    // position list, as they hold one element per vertex.
    positions->AllocIndices(indices);
    normals->AllocIndices(indices);
    uvs->ShareIndices(positions);
    colors->ShareIndices(positions);
    // Two or more materials, from the mesh or minMaterials, get per-face material arrays;
    // otherwise one material and no arrays.
    const int materials = std::max(m_Mesh->GetMaterialCount(), minMaterials);
    if (materials >= 2) {
      g->FaceArray2 = new Dovado::VertexArrayT<Dovado::VertexTraits1ui>(faces);
      g->MtlIDs = new Dovado::VertexArrayT<Dovado::VertexTraits1ui>(faces);
      if (!g->FaceArray2 || !g->MtlIDs) throw std::bad_alloc();
      g->NumMtls = materials;
    } else {
      g->NumMtls = 1;
    }
    // The set takes each stream's reference over, also when it cannot hold it (it gives it back
    // then); from here on releasing the geometry frees them.
    g->Streams.Add(std::exchange(positions, nullptr));
    g->Streams.Add(std::exchange(normals, nullptr));
    g->Streams.Add(std::exchange(uvs, nullptr));
    g->Streams.Add(std::exchange(colors, nullptr));
  } catch (const std::bad_alloc&) {
    // Only streams not yet handed to the set are recycled here, since std::exchange nulls each one
    // as it is added.
    for (Stream* s : std::initializer_list<Stream*>{positions, normals, uvs, colors})
      if (s) s->Recycle();
    if (g) g->Recycle();
    // The mesh is deleted on failure, so the caller must not use it after this exception.
    delete m_Mesh;
    throw Dovado::OutOfMemoryException3D();
  }
  // The streams come back in the order they were added: positions, normals, uvs, colours.
  auto* pos = static_cast<StreamT<Dovado::VertexTraits3f>*>(g->Streams.At(0));
  auto* nrm = static_cast<StreamT<Dovado::VertexTraits3f>*>(g->Streams.At(1));
  auto* tex = static_cast<StreamT<Dovado::VertexTraits2f>*>(g->Streams.At(2));
  auto* col = static_cast<StreamT<Dovado::VertexTraits4f>*>(g->Streams.At(3));
  for (int i = 0; i < V; ++i) {
    const K3Vertex* v = m_Mesh->GetVertex(i);
    (*pos)[i] = {v->position.x, v->position.y, v->position.z};
    (*tex)[i] = {v->uv.x, v->uv.y};
    (*col)[i] = {v->color.r, v->color.g, v->color.b, v->color.a};
  }
  const int meshNormals = m_Mesh->GetNormalCount();
  for (int j = 0; j < meshNormals; ++j) {
    const KVector3& n = m_Mesh->GetNormalVector(j);
    (*nrm)[j] = {n.x, n.y, n.z};
  }
  for (size_t j = 0; j < m_FaceNormals.size(); ++j) {
    const KVector3& n = m_FaceNormals[j];
    (*nrm)[meshNormals + int(j)] = {n.x, n.y, n.z};
  }
  uint32_t* pi = pos->Indices();
  uint32_t* ni = nrm->Indices();
  // Each corner writes its vertex index into the position list, shared with uvs and colours, and
  // its normal index into the normal list.
  for (int i = 0; i < indices; ++i) {
    pi[i] = uint32_t(m_Corners[size_t(i)].vertex);
    ni[i] = uint32_t(m_Corners[size_t(i)].normal);
  }
  // Material ids are copied only when the arrays were made.
  if (g->MtlIDs) std::copy(m_Materials.begin(), m_Materials.end(), g->MtlIDs->Data());
  return g;
}

}  // namespace

Geometry3D* GeometryFromObject(Dovado::DovadoDoc* doc, K3Object* mesh, Dovado::SurfaceData3D* surface,
                               int minMaterials) {
  // A null mesh gives null without throwing.
  if (!mesh) return nullptr;
  GeometryWriter writer(mesh);
  try {
    // If planning runs out of memory the mesh is deleted, as in Write.
    writer.Plan();
  } catch (const std::bad_alloc&) {
    delete mesh;
    throw Dovado::OutOfMemoryException3D();
  }
  return writer.Write(doc, surface, minMaterials);
}
