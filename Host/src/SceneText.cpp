// Scenes as text: the dump of the node tree with its geometry, and OBJ in world space.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>

#include "Dovado/Image.h"
#include "Dovado/Operator.h"
#include "Dovado/Scene3DTools.h"

namespace Dovado {

namespace {

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

const char* NodeTypeName(int type) {
  switch (type) {
    case Node3D::NODE_Root: return "root";
    case Node3D::NODE_Transform: return "transform";
    case Node3D::NODE_Surface: return "surface";
    default: return "other";
  }
}

const char* StreamTypeName(int type) {
  switch (type) {
    case Stream::Position: return "position";
    case Stream::Normal: return "normal";
    case Stream::TexCoord: return "texcoord";
    case Stream::VertexColor: return "colour";
    case Stream::VertexScale: return "scale";
    case Stream::RenderTexCoord: return "render-texcoord";
    default: return "other";
  }
}

std::string MatrixText(const Matrix4f& m) {
  std::string s;
  for (int i = 0; i < 16; ++i) s += (i ? " " : "") + Num(m.m[i]);
  return s;
}

std::string MaterialText(const MtlData* mtl) {
  if (!mtl) return "(none)";
  std::string s = "diffuse " + Num(mtl->Diffuse[0]) + " " + Num(mtl->Diffuse[1]) + " " + Num(mtl->Diffuse[2]) + " " +
                  Num(mtl->Diffuse[3]);
  const Image* texture = mtl->GetTexture();
  s += texture ? " texture " + std::to_string(texture->Width) + "x" + std::to_string(texture->Height)
               : std::string(" no texture");
  if (!mtl->Name.empty()) s += " name \"" + mtl->Name + "\"";
  return s;
}

// The corner count of face f of a geometry with faces; 0 for other primitive types.
int CornersOf(const Geometry3D& g, int f) {
  switch (g.PrimType) {
    case Geometry3D::PRIM_Triangles: return 3;
    case Geometry3D::PRIM_Quads: return 4;
    case Geometry3D::PRIM_Polygons: return g.FaceCounts ? int(g.FaceCounts[f]) : 0;
    default: return 0;
  }
}

void StreamText(std::ostream& out, const Geometry3D& g, int index, bool elements) {
  const Stream* s = g.Streams.At(index);
  out << "    stream " << index << ": " << StreamTypeName(s->GetType()) << " (type " << s->GetType() << ") space "
      << s->GetSpace() << " count " << s->Count() << " components " << s->Components();
  if (s->GetUVSet() != NOID) out << " set " << s->GetUVSet().Text();
  int shared = -1;
  for (int j = 0; j < index && shared < 0; ++j)
    if (s->SharesIndicesWith(g.Streams.At(j))) shared = j;
  if (shared >= 0)
    out << " indices of stream " << shared;
  else if (s->Indices())
    out << " indices " << s->NumIndices();
  else
    out << " no indices";
  out << "\n";
  if (!elements) return;
  const auto* values = static_cast<const float*>(s->RawData());
  const size_t stride = s->ElementSize() / sizeof(float);
  for (int i = 0; i < s->Count(); ++i) {
    out << "      " << i << ":";
    for (int c = 0; c < s->Components(); ++c) out << " " << Num(values[size_t(i) * stride + size_t(c)]);
    out << "\n";
  }
  if (s->Indices() && shared < 0) {
    out << "      indices:";
    for (int i = 0; i < s->NumIndices(); ++i) out << " " << s->Indices()[i];
    out << "\n";
  }
}

void GeometryText(std::ostream& out, const Geometry3D& g, int index, bool elements) {
  out << "  geometry " << index << ": type " << g.PrimType << " faces " << g.NumFaces << " indices " << g.NumIndices
      << " materials " << g.NumMtls << " streams " << g.Streams.Count()
      << (g.MtlIDs ? " material ids" : "") << (g.FaceArray2 ? " second face array" : "") << "\n";
  for (int i = 0; i < g.Streams.Count(); ++i) StreamText(out, g, i, elements);
  if (!elements) return;
  if (g.FaceCounts) {
    out << "    face counts:";
    for (int f = 0; f < g.NumFaces; ++f) out << " " << g.FaceCounts[f];
    out << "\n";
  }
  if (g.MtlIDs) {
    out << "    material ids:";
    for (int f = 0; f < g.MtlIDs->Count(); ++f) out << " " << (*g.MtlIDs)[f];
    out << "\n";
  }
}

// Builds a surface node's geometry: one reference each in list.
void BuildGeometry(Node3D* node, std::vector<Geometry3D*>& list) {
  auto* surface = dynamic_cast<SurfaceData3D*>(node->GetData());
  if (!surface) return;
  TagList tags;
  surface->CreateGeometryTagList(list, tags);
}

struct GeometryList {
  std::vector<Geometry3D*> Items;
  ~GeometryList() {
    for (Geometry3D* g : Items)
      if (g) g->Recycle();
  }
};

void NodeText(std::ostream& out, Node3D* node, int depth, int& counter, bool elements) {
  const int number = counter++;
  out << "node " << number << " depth " << depth << ": " << NodeTypeName(node->GetType()) << " (type "
      << node->GetType() << ") name \"" << node->GetName() << "\" sub " << node->GetSubID() << " operator \""
      << (node->GetOperator() ? node->GetOperator()->GetName() : "") << "\" children " << node->GetNumChildren()
      << "\n";
  out << "  local " << MatrixText(node->GetTransformMatrix()) << "\n";
  out << "  world " << MatrixText(node->GetTransformMatrixAll()) << "\n";
  if (const MtlSet3D* set = node->GetMtlSet()) {
    out << "  material set " << set->Count() << "\n";
    for (int i = 0; i < set->Count(); ++i) out << "    material " << i << ": " << MaterialText(set->Get(i)) << "\n";
  }
  for (int i = 0; i < node->GetNumMtls(); ++i)
    out << "  material slot \"" << node->GetMtlSlot(i) << "\": " << MaterialText(node->GetMtl(i)) << "\n";
  if (node->GetType() == Node3D::NODE_Surface) {
    GeometryList built;
    BuildGeometry(node, built.Items);
    out << "  geometries " << built.Items.size() << "\n";
    for (size_t i = 0; i < built.Items.size(); ++i)
      if (built.Items[i]) GeometryText(out, *built.Items[i], int(i), elements);
  }
  for (int i = 0; i < node->GetNumChildren(); ++i) NodeText(out, node->GetChild(i), depth + 1, counter, elements);
}

// ---- OBJ ----

struct ObjWriter {
  std::ostringstream Out;
  size_t Positions = 0, UVs = 0, Normals = 0;
  int Objects = 0;

  void Node(Node3D* node) {
    if (node->GetType() == Node3D::NODE_Surface) {
      GeometryList built;
      BuildGeometry(node, built.Items);
      const std::string name = *node->GetName() ? node->GetName() : "surface";
      Out << "o " << name << "_" << ++Objects << "\n";
      const Matrix4f world = node->GetTransformMatrixAll();
      for (Geometry3D* g : built.Items)
        if (g) Geometry(*g, world);
    }
    for (int i = 0; i < node->GetNumChildren(); ++i) Node(node->GetChild(i));
  }

  template <class Traits>
  static const StreamT<Traits>* Typed(const Stream* s) {
    return s && s->Components() == Traits::Components ? static_cast<const StreamT<Traits>*>(s) : nullptr;
  }

  void Geometry(const Geometry3D& g, const Matrix4f& world) {
    const auto* pos = Typed<VertexTraits3f>(g.Streams.Get(Stream::Position, 0));
    if (!pos) return;
    const auto* colour = Typed<VertexTraits4f>(g.Streams.Get(Stream::VertexColor));
    if (colour && colour->Count() != pos->Count()) colour = nullptr;
    const Stream* uvStream = g.Streams.Get(Stream::RenderTexCoord);
    if (!uvStream) uvStream = g.Streams.Get(Stream::TexCoord);
    const auto* uv = Typed<VertexTraits2f>(uvStream);
    const auto* normal = Typed<VertexTraits3f>(g.Streams.Get(Stream::Normal, 0));
    for (int i = 0; i < pos->Count(); ++i) {
      float p[3];
      world.Transform((*pos)[i].X, (*pos)[i].Y, (*pos)[i].Z, p);
      const Vec4f c = colour ? (*colour)[i] : Vec4f{1, 1, 1, 1};
      Out << "v " << Num(p[0]) << " " << Num(p[1]) << " " << Num(p[2]) << " " << Num(c.X) << " " << Num(c.Y) << " "
          << Num(c.Z) << "\n";
    }
    if (uv)
      for (int i = 0; i < uv->Count(); ++i) Out << "vt " << Num((*uv)[i].X) << " " << Num((*uv)[i].Y) << "\n";
    if (normal)
      for (int i = 0; i < normal->Count(); ++i) {
        const Vec3f& n = (*normal)[i];
        const float* m = world.m;
        Out << "vn " << Num(m[0] * n.X + m[1] * n.Y + m[2] * n.Z) << " " << Num(m[4] * n.X + m[5] * n.Y + m[6] * n.Z)
            << " " << Num(m[8] * n.X + m[9] * n.Y + m[10] * n.Z) << "\n";
      }
    if (g.PrimType == Geometry3D::PRIM_Points)
      for (int i = 0; i < pos->Count(); ++i) Out << "p " << Positions + size_t(i) + 1 << "\n";
    else
      Faces(g, pos, uv, normal);
    Positions += size_t(pos->Count());
    if (uv) UVs += size_t(uv->Count());
    if (normal) Normals += size_t(normal->Count());
  }

  struct Corner {
    long P, T, N;
    bool operator==(const Corner& o) const { return P == o.P && T == o.T && N == o.N; }
  };

  // The element a corner names in a stream: through its own or shared index list, else the
  // position index; -1 when out of range.
  static long Element(const Stream* s, int corner, long position) {
    if (!s) return -1;
    long e = position;
    if (s->Indices()) e = corner < s->NumIndices() ? long(s->Indices()[corner]) : -1;
    return e >= 0 && e < s->Count() ? e : -1;
  }

  // The faces carry no usemtl: without a material library beside the file, viewers warn of every
  // material they cannot find. The material ids show in the scene dump (.txt).
  void Faces(const Geometry3D& g, const Stream* pos, const Stream* uv, const Stream* normal) {
    if (!pos->Indices()) return;
    int next = 0;
    for (int f = 0; f < g.NumFaces; ++f) {
      const int k = CornersOf(g, f);
      const int start = next;
      next += k > 0 ? k : 0;
      std::vector<Corner> corners;
      bool bad = k <= 0;
      for (int c = 0; c < k && !bad; ++c) {
        const int corner = start + c;
        const long p = corner < pos->NumIndices() ? long(pos->Indices()[corner]) : -1;
        bad = p < 0 || p >= pos->Count();
        if (bad) break;
        const Corner here{p, uv ? Element(uv, corner, p) : -1, normal ? Element(normal, corner, p) : -1};
        // Repeated corners (a triangle stored as a quad) collapse into one.
        if (corners.empty() || !(corners.back() == here)) corners.push_back(here);
      }
      if (bad) continue;
      while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
      if (corners.size() < 3) continue;
      Out << "f";
      for (const Corner& c : corners) {
        Out << " " << Positions + size_t(c.P) + 1;
        if (c.T >= 0 || c.N >= 0) Out << "/";
        if (c.T >= 0) Out << UVs + size_t(c.T) + 1;
        if (c.N >= 0) Out << "/" << Normals + size_t(c.N) + 1;
      }
      Out << "\n";
    }
  }
};

// A text stream that ran out of memory has stopped taking text without a word; the text made so
// far must not pass for the whole.
std::string Whole(const std::ostringstream& out) {
  if (!out) throw std::bad_alloc();
  return out.str();
}

}  // namespace

std::string GeometryToText(const Geometry3D& geometry, bool elements) {
  std::ostringstream out;
  GeometryText(out, geometry, 0, elements);
  return Whole(out);
}

std::string SceneToText(Scene3D* scene, bool elements) {
  std::ostringstream out;
  if (!scene) return "(no scene)";
  out << "scene\n";
  int counter = 0;
  if (Node3D* root = scene->GetRootNode()) NodeText(out, root, 0, counter, elements);
  return Whole(out);
}

std::string SceneToObj(Scene3D* scene) {
  ObjWriter writer;
  writer.Out << "# scene in world space\n";
  if (scene && scene->GetRootNode()) writer.Node(scene->GetRootNode());
  return Whole(writer.Out);
}

namespace {

// Writes the text under a temporary name in the file's folder and renames it to path once every
// byte is written and the file is closed: a file that could not be written whole never appears
// under its name, and a file already there stays as it was.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  static std::atomic<unsigned> s_Count{0};
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string temp =
      folder + ".dovado-" + std::to_string(getpid()) + "-w" + std::to_string(++s_Count) + "-" + base;
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  int code = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    std::remove(temp.c_str());
    error = path + ": cannot write" + (code ? std::string(": ") + std::strerror(code) : std::string());
  }
  return ok;
}

}  // namespace

bool WriteSceneFile(Scene3D* scene, const std::string& path, std::string& error) {
  const auto ends = [&](const char* ext) {
    const size_t n = std::char_traits<char>::length(ext);
    return path.size() > n && path.compare(path.size() - n, n, ext) == 0;
  };
  std::string text;
  try {
    if (ends(".obj"))
      text = SceneToObj(scene);
    else if (ends(".txt"))
      text = SceneToText(scene, true);
    else {
      error = path + ": a scene is written to .obj or .txt";
      return false;
    }
  } catch (const std::bad_alloc&) {
    error = path + ": out of memory while making the text of the scene; nothing was written";
    return false;
  }
  return WriteWhole(path, text, error);
}

}  // namespace Dovado
