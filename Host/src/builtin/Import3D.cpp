// Import3D: OBJ files as a surface node placed by the transform inputs.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include "Dovado/Parameter.h"
#include "Dovado/Request.h"
#include "Dovado/Scene3DTools.h"
#include "HostEntry.h"
#include "RegularFile.h"

namespace Dovado {

ID Import3D::ClassID{"Import3D"};

namespace {

// Same construction as the other tools: Reuser memory, placement new, and the memory released if
// the constructor throws.
Object* NewImport3D(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(Import3D));
  if (!memory) return nullptr;
  try {
    return new (memory) Import3D(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

// Registers Import3D under Transform3DOperator as a tool in the 3D menu.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&Import3D::ClassID, &Transform3DOperator::ClassID, CK_Tool, "Import3D", &NewImport3D,
                              "Dovado\\3D", "Import 3D", "I3D"});
}();

// ---- OBJ reading ----

// Files past this size are refused before they are read: the lists made from a file take several
// times its size.
constexpr size_t kMaxObjFileBytes = size_t(256) << 20;

// One face: Count corners starting at entry First of the parallel corner arrays.
struct ObjFace {
  uint32_t First;  // first corner in the corner arrays
  uint32_t Count;
  // Faces read before any usemtl line keep -1, and FaceGeometry gives them material ID 0.
  int Material;    // index into the material names, -1 before any usemtl
};

// Everything kept from one file. Positions, UVs and Normals are in file order, and the three
// corner arrays hold one entry per face corner, side by side. Colors reaches only as far as the
// last coloured vertex.
struct ObjData {
  std::vector<Vec3f> Positions;
  std::vector<Vec4f> Colors;
  bool HasColors = false;
  std::vector<Vec2f> UVs;
  std::vector<Vec3f> Normals;
  std::vector<ObjFace> Faces;
  std::vector<uint32_t> CornerPos, CornerUV, CornerNormal;
  // Compared with the number of corners: a normal or texture stream is written only when every
  // corner had that index.
  uint32_t CornersWithUV = 0, CornersWithNormal = 0;
  // Zero-based position indices from p lines, in file order, repeats included.
  std::vector<uint32_t> Points;
  std::vector<std::string> MtlNames;
  int CurrentMtl = -1;
  std::string Name;
};

// Reads the text line by line into ObjData. Each index is resolved against what has been defined
// so far, so a face or point can use only vertices, texture coordinates and normals that appear
// above it.
class ObjParser {
 public:
  ObjParser(const std::string& name, ObjData& data) : m_Name(name), m_Data(data) {}

  // Stops at the first bad line with "name:line: reason" in error. data keeps whatever was read
  // before that line.
  bool Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    // A stream that runs out of memory would otherwise only stop giving lines, and the file would
    // read as shorter than it is: the shortage is raised instead.
    in.exceptions(std::ios::badbit);
    std::string line;
    while (std::getline(in, line)) {
      // Line numbers count from 1 and include blank and comment lines.
      ++m_Line;
      if (!ParseLine(line)) {
        error = m_Name + ":" + std::to_string(m_Line) + ": " + m_Why;
        return false;
      }
    }
    return true;
  }

 private:
  // Stores the reason and returns false, so a check can fail in one return statement.
  bool Fail(const std::string& why) {
    m_Why = why;
    return false;
  }

  // The whole token must be a number. "1.5x", "nan", "inf" and values above 3e38, such as "1e39",
  // are refused, so the float conversion always gives a finite value.
  static bool Number(const std::string& token, float& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    value = float(v);
    return true;
  }

  // Reads tokens[1] to tokens[count]; callers check the argument count first.
  bool Numbers(const std::vector<std::string>& tokens, float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!Number(tokens[i + 1], values[i])) return Fail("\"" + tokens[i + 1] + "\" is not a number");
    return true;
  }

  // An OBJ index (1-based, or negative counting back from the latest) into a list of size count.
  bool Index(const std::string& token, size_t count, const char* what, uint32_t& index) {
    if (token.empty()) return Fail(std::string("an empty ") + what + " index");
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    // ERANGE catches digit strings too long for a long long.
    if (end != token.c_str() + token.size() || errno == ERANGE) return Fail("\"" + token + "\" is not an index");
    // With 10 defined, "3" gives 2, "-1" gives 9 and "-10" gives 0. "-11" and "11" fall out of
    // range, and "0" is refused explicitly.
    long long resolved = v > 0 ? v - 1 : (long long)count + v;
    if (v == 0 || resolved < 0 || resolved >= (long long)count)
      return Fail(std::string(what) + " index " + token + " is out of range (" + std::to_string(count) + " defined)");
    index = uint32_t(resolved);
    return true;
  }

  // Splits the line at whitespace. A word starting with '#' ends it, so "v 1 2 3 # note" keeps
  // four tokens and a comment-only line is skipped as blank.
  bool ParseLine(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream words(line);
    words.exceptions(std::ios::badbit);
    for (std::string w; words >> w;) {
      if (w[0] == '#') break;
      tokens.push_back(w);
    }
    if (tokens.empty()) return true;
    const std::string& key = tokens[0];
    const size_t args = tokens.size() - 1;
    if (key == "v") return Vertex(tokens, args);
    if (key == "vt") {
      // A third texture number is checked and then dropped; only u and v are kept.
      if (args < 1 || args > 3) return Fail("vt takes one to three numbers");
      float uv[3] = {0, 0, 0};
      if (!Numbers(tokens, uv, args)) return false;
      m_Data.UVs.push_back({uv[0], uv[1]});
      return true;
    }
    if (key == "vn") {
      if (args != 3) return Fail("vn takes three numbers");
      float n[3];
      if (!Numbers(tokens, n, 3)) return false;
      m_Data.Normals.push_back({n[0], n[1], n[2]});
      return true;
    }
    if (key == "f") return Face(tokens, args);
    // Each index is resolved against the vertices defined so far.
    if (key == "p") {
      if (args < 1) return Fail("p needs at least one index");
      for (size_t i = 1; i < tokens.size(); ++i) {
        uint32_t index;
        if (!Index(tokens[i], m_Data.Positions.size(), "vertex", index)) return false;
        m_Data.Points.push_back(index);
      }
      return true;
    }
    if (key == "usemtl") {
      if (args != 1) return Fail("usemtl takes one name");
      // emplace leaves an existing name's index alone, so a repeated usemtl reuses it and only a
      // new name is added to MtlNames.
      const auto known = m_MtlIndex.emplace(tokens[1], int(m_Data.MtlNames.size()));
      if (known.second) m_Data.MtlNames.push_back(tokens[1]);
      m_Data.CurrentMtl = known.first->second;
      return true;
    }
    if (key == "o") {
      // Only the first named o line sets the name.
      if (m_Data.Name.empty() && args >= 1) m_Data.Name = tokens[1];
      return true;
    }
    // Groups, smoothing groups, material libraries, lines and the rest carry nothing we keep.
    return true;
  }

  // With four numbers the w is checked and dropped. With six, the last three become the vertex
  // colour with alpha 1.
  bool Vertex(const std::vector<std::string>& tokens, size_t args) {
    if (args != 3 && args != 4 && args != 6) return Fail("v takes x y z, x y z w or x y z r g b");
    float v[6] = {0, 0, 0, 1, 1, 1};
    if (!Numbers(tokens, v, args)) return false;
    m_Data.Positions.push_back({v[0], v[1], v[2]});
    if (args == 6) {
      // Pads Colors with white for earlier vertices that had none, so Colors[i] belongs to
      // Positions[i]. For example, if the third vertex is the first coloured one, two white
      // entries come before its colour.
      m_Data.Colors.resize(m_Data.Positions.size() - 1, Vec4f{1, 1, 1, 1});
      m_Data.Colors.push_back({v[3], v[4], v[5], 1.0f});
      m_Data.HasColors = true;
    }
    return true;
  }

  // Accepts corners written v, v/t, v//n and v/t/n.
  bool Face(const std::vector<std::string>& tokens, size_t args) {
    if (args < 3) return Fail("a face needs at least three corners");
    // First is the corner count before this face's corners are appended.
    ObjFace face{uint32_t(m_Data.CornerPos.size()), uint32_t(args), m_Data.CurrentMtl};
    for (size_t i = 1; i < tokens.size(); ++i) {
      const std::string& corner = tokens[i];
      const size_t s1 = corner.find('/');
      const size_t s2 = s1 == std::string::npos ? std::string::npos : corner.find('/', s1 + 1);
      // A third slash, as in "1/2/3/4", is refused.
      if (s2 != std::string::npos && corner.find('/', s2 + 1) != std::string::npos)
        return Fail("\"" + corner + "\" has too many parts");
      uint32_t index;
      // With no slash, substr(0, npos) is the whole token.
      if (!Index(corner.substr(0, s1), m_Data.Positions.size(), "vertex", index)) return false;
      m_Data.CornerPos.push_back(index);
      uint32_t uv = 0, normal = 0;
      bool hasUV = false, hasNormal = false;
      if (s1 != std::string::npos) {
        // The text between the first slash and the second, or the rest of the token when there is
        // no second slash.
        const std::string t = corner.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
        if (!t.empty()) {
          if (!Index(t, m_Data.UVs.size(), "texture", uv)) return false;
          hasUV = true;
        } else if (s2 == std::string::npos) {
          return Fail("\"" + corner + "\" has an empty texture index");
        }
        if (s2 != std::string::npos) {
          if (!Index(corner.substr(s2 + 1), m_Data.Normals.size(), "normal", normal)) return false;
          hasNormal = true;
        }
      }
      // A corner without a texture or normal index stores 0, so the three corner arrays stay in
      // step. The counters below record whether every corner had a real index.
      m_Data.CornerUV.push_back(uv);
      m_Data.CornerNormal.push_back(normal);
      m_Data.CornersWithUV += hasUV;
      m_Data.CornersWithNormal += hasNormal;
    }
    m_Data.Faces.push_back(face);
    return true;
  }

  std::string m_Name;
  ObjData& m_Data;
  std::unordered_map<std::string, int> m_MtlIndex;  // name -> index into MtlNames
  int m_Line = 0;
  std::string m_Why;
};

// Streams come back holding one reference, or null when memory is short (the geometry, which
// owns the ones added so far, is recycled by the caller).
template <class Traits>
StreamT<Traits>* NewStream(int type, int space, size_t count) {
  auto* stream = new StreamT<Traits>(type, space, int(count));
  // Turns a null result into the exception the callers handle.
  if (!stream) throw OutOfMemoryException3D();
  return stream;
}

// The stream is added to the geometry before it is filled, so a later throw leaves it with the
// geometry that the caller recycles. made hands the stream back so its indices can be set.
template <class Traits, class T>
void AddStream(Geometry3D& g, int type, int space, const std::vector<T>& elements, StreamT<Traits>** made) {
  StreamT<Traits>* stream = NewStream<Traits>(type, space, elements.size());
  g.Streams.Add(stream);
  for (size_t i = 0; i < elements.size(); ++i) (*stream)[int(i)] = elements[i];
  *made = stream;
}

// Material ids: names all written m<n> keep n; otherwise the order of first use.
std::vector<uint32_t> MaterialIDs(const ObjData& data) {
  // With names m2 and m7 the IDs are 2 and 7. With m2 and red they are 0 and 1, in order of first
  // use.
  std::vector<uint32_t> ids(data.MtlNames.size());
  bool numbered = true;
  for (size_t i = 0; i < data.MtlNames.size() && numbered; ++i) {
    const std::string& n = data.MtlNames[i];
    // From one to five digits after 'm', so atoi stays within range; "m" alone does not count as
    // numbered.
    numbered = n.size() >= 2 && n.size() <= 6 && n[0] == 'm' &&
               n.find_first_not_of("0123456789", 1) == std::string::npos;
    if (numbered) ids[i] = uint32_t(std::atoi(n.c_str() + 1));
  }
  // A single unnumbered name switches every ID to the order of first use.
  if (!numbered)
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = uint32_t(i);
  return ids;
}

// Puts every face into one geometry. Positions, normals and texture coordinates each get their own
// per-corner indices, while colours share the position indices.
Geometry3D* FaceGeometry(const ObjData& data, DovadoDoc* doc) {
  auto* g = new Geometry3D(doc, true);
  if (!g) throw OutOfMemoryException3D();
  try {
    g->Init();
    // All three-corner faces give triangles and all four-corner faces give quads. A mix, such as 3
    // and 4, gives polygons with a per-face corner count in FaceCounts.
    bool allTriangles = true, allQuads = true;
    for (const ObjFace& f : data.Faces) {
      allTriangles = allTriangles && f.Count == 3;
      allQuads = allQuads && f.Count == 4;
    }
    g->PrimType = allTriangles ? Geometry3D::PRIM_Triangles
                               : (allQuads ? Geometry3D::PRIM_Quads : Geometry3D::PRIM_Polygons);
    g->NumFaces = int(data.Faces.size());
    g->NumIndices = int(data.CornerPos.size());
    if (g->PrimType == Geometry3D::PRIM_Polygons) {
      g->FaceCounts = new uint32_t[data.Faces.size()];
      for (size_t i = 0; i < data.Faces.size(); ++i) g->FaceCounts[i] = data.Faces[i].Count;
    }
    StreamT<VertexTraits3f>* positions = nullptr;
    AddStream(*g, Stream::Position, Stream::ObjectSpace, data.Positions, &positions);
    // One position index per corner, in face order.
    uint32_t* pos = positions->AllocIndices(g->NumIndices);
    std::copy(data.CornerPos.begin(), data.CornerPos.end(), pos);
    if (data.HasColors) {
      // Colors may stop at the last coloured vertex, so it is padded with white to one entry per
      // position before sharing the position indices.
      std::vector<Vec4f> colors = data.Colors;
      colors.resize(data.Positions.size(), Vec4f{1, 1, 1, 1});
      StreamT<VertexTraits4f>* c = nullptr;
      AddStream(*g, Stream::VertexColor, Stream::AttributeSpace, colors, &c);
      c->ShareIndices(positions);
    }
    // A stream whose references some corners lack is left out: its corners would have nothing.
    if (data.CornersWithNormal == data.CornerPos.size()) {
      StreamT<VertexTraits3f>* n = nullptr;
      AddStream(*g, Stream::Normal, Stream::ObjectSpace, data.Normals, &n);
      uint32_t* idx = n->AllocIndices(g->NumIndices);
      std::copy(data.CornerNormal.begin(), data.CornerNormal.end(), idx);
    }
    if (data.CornersWithUV == data.CornerPos.size()) {
      StreamT<VertexTraits2f>* t = nullptr;
      AddStream(*g, Stream::RenderTexCoord, Stream::AttributeSpace, data.UVs, &t);
      uint32_t* idx = t->AllocIndices(g->NumIndices);
      std::copy(data.CornerUV.begin(), data.CornerUV.end(), idx);
    }
    // Each face gets a material ID; faces before any usemtl line get 0.
    if (!data.MtlNames.empty()) {
      const std::vector<uint32_t> ids = MaterialIDs(data);
      g->MtlIDs = new VertexArrayT<VertexTraits1ui>(g->NumFaces);
      if (!g->MtlIDs) throw OutOfMemoryException3D();
      uint32_t highest = 0;
      for (size_t i = 0; i < data.Faces.size(); ++i) {
        const int m = data.Faces[i].Material;
        (*g->MtlIDs)[int(i)] = m < 0 ? 0 : ids[size_t(m)];
        highest = std::max(highest, (*g->MtlIDs)[int(i)]);
      }
      // The count covers the highest ID used: m2 and m7 give 8.
      g->NumMtls = int(highest) + 1;
    }
  } catch (const std::bad_alloc&) {
    // The partly built geometry and the streams it holds are recycled, and the shortage is raised
    // as the 3D out-of-memory exception.
    g->Recycle();
    throw OutOfMemoryException3D();
  }
  return g;
}

// Points named by `p` lines, or every vertex of a file with neither faces nor points.
Geometry3D* PointGeometry(const ObjData& data, DovadoDoc* doc) {
  // The chosen positions are copied out, so a point repeated in p lines appears twice. Point
  // geometry carries no index stream.
  std::vector<uint32_t> all;
  const std::vector<uint32_t>* chosen = &data.Points;
  // With no p lines, every vertex becomes a point; ParseObjText takes this path only when the file
  // has no faces.
  if (data.Points.empty()) {
    all.resize(data.Positions.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint32_t(i);
    chosen = &all;
  }
  auto* g = new Geometry3D(doc, true);
  if (!g) throw OutOfMemoryException3D();
  try {
    g->Init();
    std::vector<Vec3f> positions;
    std::vector<Vec4f> colors;
    for (const uint32_t i : *chosen) {
      positions.push_back(data.Positions[i]);
      // Vertices past the end of Colors get white.
      colors.push_back(i < data.Colors.size() ? data.Colors[i] : Vec4f{1, 1, 1, 1});
    }
    StreamT<VertexTraits3f>* p = nullptr;
    AddStream(*g, Stream::Position, Stream::ObjectSpace, positions, &p);
    if (data.HasColors) {
      StreamT<VertexTraits4f>* c = nullptr;
      AddStream(*g, Stream::VertexColor, Stream::AttributeSpace, colors, &c);
    }
  } catch (const std::bad_alloc&) {
    g->Recycle();
    throw OutOfMemoryException3D();
  }
  return g;
}

}  // namespace

// Returns null with error set when the text does not parse, and throws when memory runs out. The
// name only prefixes error messages.
Node3D* ParseObjText(const std::string& text, const std::string& name, Operator* op, DovadoDoc* doc,
                     std::string& error) {
  ObjData data;
  ObjParser parser(name, data);
  if (!parser.Parse(text, error)) return nullptr;
  auto* node = new Node3D(Node3D::NODE_Surface, op, 0);
  if (!node) throw OutOfMemoryException3D();
  try {
    auto* surface = new GeometryData3D(doc);
    if (!surface) throw OutOfMemoryException3D();
    node->SetData(surface);  // the node gives the reference back
    node->SetName(data.Name.empty() ? "Import" : data.Name.c_str());
    // Faces become one geometry, and points another. A file with faces and stray vertices but no p
    // lines gets only the faces; a file with no vertices gets an empty surface.
    if (!data.Faces.empty()) surface->Add(FaceGeometry(data, doc));
    if (!data.Points.empty() || (data.Faces.empty() && !data.Positions.empty()))
      surface->Add(PointGeometry(data, doc));
  } catch (...) {
    // Any throw after the node exists deletes it before the exception continues.
    delete node;
    throw;
  }
  return node;
}

Import3D::Import3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Transform3DOperator(reg, table, tags) {
  (void)s_Entered;
  // The file path is a text input with a file control, empty by default.
  m_File = AddInputTagList("File", "File",
                           TagList{{LINK_DataType, CLSID_DataType_Text},
                                   {INP_InputControl, CLSID_InputControl_File},
                                   {INP_DefaultText, ""}});
}

Import3D::~Import3D() = default;

// Reads the path, loads the file up to kMaxObjFileBytes and parses it. Each failure marks the
// request failed with a message and returns null.
Node3D* Import3D::CreateScene(Request* req, TagList*) {
  auto* file = dynamic_cast<Text*>(req->GetInputData(m_File));
  // A missing input, or one that is not Text, gives an empty path and the "no file given" failure.
  const std::string path = file ? file->GetText().str() : std::string();
  if (path.empty()) {
    req->SetFailed(std::string(GetName()) + ": no file given");
    return nullptr;
  }
  std::string text, error;
  // ReadRegularFile fills error itself, and that text becomes the request's message.
  if (!ReadRegularFile(path, kMaxObjFileBytes, text, error)) {
    req->SetFailed(error);
    return nullptr;
  }
  try {
    Node3D* node = ParseObjText(text, path, this, GetDoc(), error);
    if (!node) req->SetFailed(error);
    return node;
  } catch (const std::bad_alloc&) {
    req->SetFailed(path + ": out of memory while reading");
    return nullptr;
  }
}

}  // namespace Dovado
