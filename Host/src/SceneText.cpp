// Scenes as text: the dump of the node tree with its geometry, and OBJ in world space. Both are
// made a line at a time into a fixed buffer that goes to a file, an output stream or a string as
// it fills, so that writing a scene takes the same memory whatever the size of its text.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <type_traits>

#include "Dovado/Image.h"
#include "Dovado/Operator.h"
#include "Dovado/Scene3DTools.h"

namespace Dovado {

namespace {

// A number as printf's "%.6g" writes it; every floating-point value of the texts is written so.
struct Num {
  double Value;
};

// Text made a piece at a time into a fixed buffer, handed on (Drain) whenever it fills. Numbers go
// straight into the buffer through std::to_chars, which writes the bytes of "%.6g" without the
// cost of printf. Nothing is handed on before Flush when the text fits the buffer; the caller
// flushes at the end, never a destructor, since handing on may throw.
class TextOut {
 public:
  TextOut() = default;
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  TextOut& operator<<(const char* text) { return Put(text, std::strlen(text)); }
  TextOut& operator<<(const std::string& text) { return Put(text.data(), text.size()); }
  TextOut& operator<<(char c) {
    if (m_Used == kSize) Flush();
    m_Buffer[m_Used++] = c;
    return *this;
  }
  TextOut& operator<<(Num n) {
    Room();
    m_Used = End(std::to_chars(m_Buffer + m_Used, m_Buffer + kSize, n.Value, std::chars_format::general, 6));
    return *this;
  }
  // Integers in decimal. Characters and truth values are no numbers here, and a floating-point
  // value must say how it is written (Num).
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  TextOut& operator<<(T n) {
    static_assert(!std::is_same_v<T, bool> && sizeof(T) > 1, "write characters as char, numbers as integers");
    Room();
    m_Used = End(std::to_chars(m_Buffer + m_Used, m_Buffer + kSize, n));
    return *this;
  }
  TextOut& operator<<(double) = delete;

  void Flush() {
    if (m_Used == 0) return;
    const size_t used = m_Used;
    m_Used = 0;
    Drain(m_Buffer, used);
  }

 protected:
  ~TextOut() = default;
  virtual void Drain(const char* data, size_t size) = 0;

 private:
  static constexpr size_t kSize = size_t(64) << 10;
  // Room for any number: "-1.23457e-308" takes 13 characters, a 64-bit integer 20.
  static constexpr size_t kNumberRoom = 32;

  void Room() {
    if (kSize - m_Used < kNumberRoom) Flush();
  }
  size_t End(const std::to_chars_result& made) const { return size_t(made.ptr - m_Buffer); }
  TextOut& Put(const char* data, size_t size) {
    if (kSize - m_Used < size) Flush();
    if (size >= kSize) {
      Drain(data, size);
    } else {
      std::memcpy(m_Buffer + m_Used, data, size);
      m_Used += size;
    }
    return *this;
  }

  char m_Buffer[kSize];
  size_t m_Used = 0;
};

// Appends to a string, which throws std::bad_alloc when memory runs short: the text is whole or
// there is none.
class ToString final : public TextOut {
 public:
  explicit ToString(std::string& text) : m_Text(text) {}

 private:
  void Drain(const char* data, size_t size) override { m_Text.append(data, size); }
  std::string& m_Text;
};

// Writes to an output stream; the stream's state tells whether it took everything.
class ToStream final : public TextOut {
 public:
  explicit ToStream(std::ostream& out) : m_Out(out) {}

 private:
  void Drain(const char* data, size_t size) override { m_Out.write(data, std::streamsize(size)); }
  std::ostream& m_Out;
};

// A write to a file that failed; the error number, 0 when none was given.
struct WriteFailure {
  int Code;
};

// Writes to an open file and throws WriteFailure when it cannot: the rest of the text is not
// worth making once the file is lost.
class ToFile final : public TextOut {
 public:
  explicit ToFile(FILE* file) : m_File(file) {}

 private:
  void Drain(const char* data, size_t size) override {
    errno = 0;
    if (std::fwrite(data, 1, size, m_File) != size) throw WriteFailure{errno};
  }
  FILE* m_File;
};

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

void MatrixText(TextOut& out, const Matrix4f& m) {
  for (int i = 0; i < 16; ++i) {
    if (i) out << ' ';
    out << Num{m.m[i]};
  }
}

void MaterialText(TextOut& out, const MtlData* mtl) {
  if (!mtl) {
    out << "(none)";
    return;
  }
  out << "diffuse " << Num{mtl->Diffuse[0]} << ' ' << Num{mtl->Diffuse[1]} << ' ' << Num{mtl->Diffuse[2]} << ' '
      << Num{mtl->Diffuse[3]};
  if (const Image* texture = mtl->GetTexture())
    out << " texture " << texture->Width << 'x' << texture->Height;
  else
    out << " no texture";
  if (!mtl->Name.empty()) out << " name \"" << mtl->Name << '"';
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

void StreamText(TextOut& out, const Geometry3D& g, int index, bool elements) {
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
    for (int c = 0; c < s->Components(); ++c) out << ' ' << Num{values[size_t(i) * stride + size_t(c)]};
    out << "\n";
  }
  if (s->Indices() && shared < 0) {
    out << "      indices:";
    for (int i = 0; i < s->NumIndices(); ++i) out << " " << s->Indices()[i];
    out << "\n";
  }
}

void GeometryText(TextOut& out, const Geometry3D& g, int index, bool elements) {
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

void NodeText(TextOut& out, Node3D* node, int depth, int& counter, bool elements) {
  const int number = counter++;
  out << "node " << number << " depth " << depth << ": " << NodeTypeName(node->GetType()) << " (type "
      << node->GetType() << ") name \"" << node->GetName() << "\" sub " << node->GetSubID() << " operator \""
      << (node->GetOperator() ? node->GetOperator()->GetName() : "") << "\" children " << node->GetNumChildren()
      << "\n";
  out << "  local ";
  MatrixText(out, node->GetTransformMatrix());
  out << "\n  world ";
  MatrixText(out, node->GetTransformMatrixAll());
  out << '\n';
  if (const MtlSet3D* set = node->GetMtlSet()) {
    out << "  material set " << set->Count() << "\n";
    for (int i = 0; i < set->Count(); ++i) {
      out << "    material " << i << ": ";
      MaterialText(out, set->Get(i));
      out << '\n';
    }
  }
  for (int i = 0; i < node->GetNumMtls(); ++i) {
    out << "  material slot \"" << node->GetMtlSlot(i) << "\": ";
    MaterialText(out, node->GetMtl(i));
    out << '\n';
  }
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

class ObjWriter {
 public:
  explicit ObjWriter(TextOut& out) : m_Out(out) {}

  void Scene(Scene3D* scene) {
    m_Out << "# scene in world space\n";
    if (scene && scene->GetRootNode()) Node(scene->GetRootNode());
  }

 private:
  struct Corner {
    long P, T, N;
    bool operator==(const Corner& o) const { return P == o.P && T == o.T && N == o.N; }
  };

  void Node(Node3D* node) {
    if (node->GetType() == Node3D::NODE_Surface) {
      GeometryList built;
      BuildGeometry(node, built.Items);
      m_Out << "o " << (*node->GetName() ? node->GetName() : "surface") << '_' << ++m_Objects << '\n';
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

  // White, the colour of a vertex without one, as Num writes it: written as it stands, it spares
  // such a line half of its number formatting.
  static constexpr const char* kWhite = " 1 1 1\n";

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
      m_Out << "v " << Num{p[0]} << ' ' << Num{p[1]} << ' ' << Num{p[2]};
      if (colour) {
        const Vec4f& c = (*colour)[i];
        m_Out << ' ' << Num{c.X} << ' ' << Num{c.Y} << ' ' << Num{c.Z} << '\n';
      } else {
        m_Out << kWhite;
      }
    }
    if (uv)
      for (int i = 0; i < uv->Count(); ++i) m_Out << "vt " << Num{(*uv)[i].X} << ' ' << Num{(*uv)[i].Y} << '\n';
    if (normal)
      for (int i = 0; i < normal->Count(); ++i) {
        const Vec3f& n = (*normal)[i];
        const float* m = world.m;
        m_Out << "vn " << Num{m[0] * n.X + m[1] * n.Y + m[2] * n.Z} << ' ' << Num{m[4] * n.X + m[5] * n.Y + m[6] * n.Z}
              << ' ' << Num{m[8] * n.X + m[9] * n.Y + m[10] * n.Z} << '\n';
      }
    if (g.PrimType == Geometry3D::PRIM_Points)
      for (int i = 0; i < pos->Count(); ++i) m_Out << "p " << m_Positions + size_t(i) + 1 << '\n';
    else
      Faces(g, pos, uv, normal);
    m_Positions += size_t(pos->Count());
    if (uv) m_UVs += size_t(uv->Count());
    if (normal) m_Normals += size_t(normal->Count());
  }

  // The element a corner names in a stream: through its own or shared index list, else the
  // position index; -1 when out of range.
  static long Element(const Stream* s, int corner, long position) {
    if (!s) return -1;
    long e = position;
    if (s->Indices()) e = corner < s->NumIndices() ? long(s->Indices()[corner]) : -1;
    return e >= 0 && e < s->Count() ? e : -1;
  }

  // The k corners of a face that begin at corner start, repeated corners (a triangle stored as a
  // quad) taken once, into m_Corners; false when a corner names no position.
  bool GatherCorners(int k, int start, const Stream* pos, const Stream* uv, const Stream* normal) {
    m_Corners.clear();
    if (k <= 0) return false;
    for (int c = 0; c < k; ++c) {
      const int corner = start + c;
      const long p = corner < pos->NumIndices() ? long(pos->Indices()[corner]) : -1;
      if (p < 0 || p >= pos->Count()) return false;
      const Corner here{p, uv ? Element(uv, corner, p) : -1, normal ? Element(normal, corner, p) : -1};
      if (m_Corners.empty() || !(m_Corners.back() == here)) m_Corners.push_back(here);
    }
    while (m_Corners.size() > 1 && m_Corners.back() == m_Corners.front()) m_Corners.pop_back();
    return true;
  }

  // The faces carry no usemtl: without a material library beside the file, viewers warn of every
  // material they cannot find. The material ids show in the scene dump (.txt).
  void Faces(const Geometry3D& g, const Stream* pos, const Stream* uv, const Stream* normal) {
    if (!pos->Indices()) return;
    int next = 0;
    for (int f = 0; f < g.NumFaces; ++f) {
      const int k = CornersOf(g, f);
      const int start = next;
      next += std::max(k, 0);
      if (!GatherCorners(k, start, pos, uv, normal) || m_Corners.size() < 3) continue;
      m_Out << 'f';
      for (const Corner& c : m_Corners) {
        m_Out << ' ' << m_Positions + size_t(c.P) + 1;
        if (c.T >= 0 || c.N >= 0) m_Out << '/';
        if (c.T >= 0) m_Out << m_UVs + size_t(c.T) + 1;
        if (c.N >= 0) m_Out << '/' << m_Normals + size_t(c.N) + 1;
      }
      m_Out << '\n';
    }
  }

  TextOut& m_Out;
  size_t m_Positions = 0, m_UVs = 0, m_Normals = 0;
  int m_Objects = 0;
  // The corners of the face being written, kept from face to face so that faces cost no
  // allocation of their own.
  std::vector<Corner> m_Corners;
};

void SceneText(TextOut& out, Scene3D* scene, bool elements) {
  if (!scene) {
    out << "(no scene)";
    return;
  }
  out << "scene\n";
  int counter = 0;
  if (Node3D* root = scene->GetRootNode()) NodeText(out, root, 0, counter, elements);
}

}  // namespace

std::string GeometryToText(const Geometry3D& geometry, bool elements) {
  std::string text;
  ToString out(text);
  GeometryText(out, geometry, 0, elements);
  out.Flush();
  return text;
}

std::string SceneToText(Scene3D* scene, bool elements) {
  std::string text;
  ToString out(text);
  SceneText(out, scene, elements);
  out.Flush();
  return text;
}

std::string SceneToObj(Scene3D* scene) {
  std::string text;
  ToString out(text);
  ObjWriter(out).Scene(scene);
  out.Flush();
  return text;
}

void WriteSceneText(std::ostream& stream, Scene3D* scene, bool elements) {
  ToStream out(stream);
  SceneText(out, scene, elements);
  out.Flush();
}

namespace {

// A file made under a temporary name in the folder of its path, renamed to the path by Commit
// once every byte is written and the file closed: a file that could not be written whole never
// appears under its name, and a file already there stays as it was. Without Commit the
// temporary file is removed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path) : m_Path(path) {
    static std::atomic<unsigned> s_Count{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    m_Temp = folder + ".dovado-" + std::to_string(getpid()) + "-w" + std::to_string(++s_Count) + "-" + base;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (m_File) std::fclose(m_File);
    if (m_Opened && !m_Committed) std::remove(m_Temp.c_str());
  }

  // Opens the temporary file unbuffered: the writer's own buffer is the only one, and a failed
  // write shows at once. False with errno set when it cannot be made.
  bool Open() {
    m_File = std::fopen(m_Temp.c_str(), "wb");
    m_Opened = m_File != nullptr;
    if (m_File) std::setvbuf(m_File, nullptr, _IONBF, 0);
    return m_Opened;
  }
  FILE* File() const { return m_File; }

  // Closes the file and renames it to the path; the error number on failure (0 when none was
  // given), -1 on success.
  int Commit() {
    errno = 0;
    const bool closed = std::fclose(m_File) == 0;
    m_File = nullptr;
    if (!closed) return errno;
    if (std::rename(m_Temp.c_str(), m_Path.c_str()) != 0) return errno;
    m_Committed = true;
    return -1;
  }

 private:
  std::string m_Path, m_Temp;
  FILE* m_File = nullptr;
  bool m_Opened = false, m_Committed = false;
};

std::string CannotWrite(const std::string& path, int code) {
  return path + ": cannot write" + (code ? std::string(": ") + std::strerror(code) : std::string());
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() > n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

bool WriteSceneFile(Scene3D* scene, const std::string& path, std::string& error) {
  const bool obj = EndsWith(path, ".obj");
  if (!obj && !EndsWith(path, ".txt")) {
    error = path + ": a scene is written to .obj or .txt";
    return false;
  }
  try {
    TemporaryFile file(path);
    if (!file.Open()) {
      error = CannotWrite(path, errno);
      return false;
    }
    ToFile out(file.File());
    if (obj)
      ObjWriter(out).Scene(scene);
    else
      SceneText(out, scene, true);
    out.Flush();
    const int code = file.Commit();
    if (code >= 0) error = CannotWrite(path, code);
    return code < 0;
  } catch (const WriteFailure& failure) {
    error = CannotWrite(path, failure.Code);
  } catch (const std::bad_alloc&) {
    error = path + ": out of memory while making the text of the scene; nothing was written";
  }
  return false;
}

}  // namespace Dovado
