// The host's 3-D layer at work: OBJ import and export, the scene dump, Merge3D, the transform
// and scene operators, input sets made by ID and the standard material inputs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Dovado/Dovado.h"
#include "DovadoTesting/Harness.h"
#include "HostileFiles.h"
#include "TempFolder.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

std::string ExampleObject(const char* name) { return std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a T for the class registry inside storage from Reuser's allocator, so the object lives in
// memory that Reuser::LiveBlocks counts; a null block gives null, and a throwing constructor gives
// its block back before the exception goes on.
template <class T>
Object* Make(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(T));
  if (!memory) return nullptr;
  try {
    return new (memory) T(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

// Registers id in reg as a class of the given kind and parent, made by factory; the tests declare
// each Registry before their Harness so the entry outlives the tools made from it.
void Enter(Registry& reg, const char* id, int64_t kind, const ID* parent, NewFunc factory) {
  // Tag and value pairs closed by a 0, 0 pair; function pointers go through const void* before
  // TagPtr packs them into a 64-bit value.
  const uint64_t pairs[] = {REG_InitFunc, TagPtr(reinterpret_cast<const void*>(&Object::RegInit)),
                            REG_ClassKind, uint64_t(kind),
                            REG_ParentClassID, TagPtr(parent),
                            REG_Factory, TagPtr(reinterpret_cast<const void*>(factory)),
                            0, 0};
  reg._Init(&ClassRegistry, ID(id, true), TagList(pairs, false));
}

// The geometries of the first surface node under node (one reference each, released by the holder).
struct Built {
  // Geometries that CreateGeometryTagList handed over; the destructor recycles each, so an early
  // ASSERT return in a test still releases them.
  std::vector<Geometry3D*> List;
  ~Built() {
    for (Geometry3D* g : List) g->Recycle();
  }
};

// Depth-first in child order, returning the first surface met; null for a null node or a subtree
// without one, and the children of a surface are never searched.
Node3D* FirstSurface(Node3D* node) {
  if (!node) return nullptr;
  if (node->GetType() == Node3D::NODE_Surface) return node;
  for (int i = 0; i < node->GetNumChildren(); ++i)
    if (Node3D* found = FirstSurface(node->GetChild(i))) return found;
  return nullptr;
}

// ASSERT_* returns only from this helper, so on a missing node or non-surface data the caller goes
// on with an empty list, which its own size assertion then reports.
void Build(Node3D* node, Built& built) {
  ASSERT_NE(node, nullptr);
  auto* data = dynamic_cast<SurfaceData3D*>(node->GetData());
  ASSERT_NE(data, nullptr);
  TagList tags;
  data->CreateGeometryTagList(built.List, tags);
}

}  // namespace

TEST(ObjImport, FilesBecomeGeometryOrFailNamingTheLine) {
  // Error is a prefix the message must begin with; the six counts are expected of the first
  // geometry, and Geometries is how many geometries the surface builds.
  struct Case {
    const char* Text;
    const char* Error;  // empty: parses
    int Prim, Faces, Indices, Streams, Mtls, Geometries;
  };
  // Worked rows: the third mixes a triangle with f -4 -3 -2 -1, whose negative indices count back
  // from the last of four vertices, so it gives 2 faces and 3 + 4 = 7 indices; p 1 3 adds a second
  // geometry; vn and vt give four streams; the m4 and m2 row expects five materials but the glass
  // and m2 row two; error lines count blank lines, hence t.obj:5.
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "", 3, 1, 3, 1, 1, 1},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", "", 4, 1, 4, 1, 1, 1},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf -4 -3 -2 -1\n", "", 5, 2, 7, 1, 1, 1},
      {"v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nf 1/1/1 2/1/1 3/1/1\n", "", 3, 1, 3, 4, 1, 1},
      // A stream some corners lack is left out.
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n", "", 3, 1, 3, 1, 1, 1},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m4\nf 1 2 3\nusemtl m2\nf 3 2 1\n", "", 3, 2, 6, 1, 5, 1},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl glass\nf 1 2 3\nusemtl m2\nf 3 2 1\n", "", 3, 2, 6, 1, 2, 1},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\np 1 3\n", "", 3, 1, 3, 1, 1, 2},
      {"# only points\nv 0 0 0\nv 1 0 0\n", "", 0, 0, 0, 1, 1, 1},
      {"", "", 0, 0, 0, 0, 0, 0},
      {"v 0 0\n", "t.obj:1: v takes", 0, 0, 0, 0, 0, 0},
      {"v 0 0 zero\n", "t.obj:1: \"zero\" is not a number", 0, 0, 0, 0, 0, 0},
      {"v 0 0 nan\n", "t.obj:1:", 0, 0, 0, 0, 0, 0},
      {"v 0 0 1e39\n", "t.obj:1:", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "t.obj:3: a face needs at least three corners", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 4\n", "t.obj:5: vertex index 4 is out of range", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "t.obj:4: vertex index 0", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "t.obj:4:", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2 3\n", "t.obj:4: texture index 1 is out of range", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2 3\n", "t.obj:4:", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", "t.obj:4:", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1x 2 3\n", "t.obj:4:", 0, 0, 0, 0, 0, 0},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 99999999999999999999 2 3\n", "t.obj:4:", 0, 0, 0, 0, 0, 0},
      {"vn 1 2\n", "t.obj:1: vn takes three numbers", 0, 0, 0, 0, 0, 0},
      {"vt\n", "t.obj:1: vt takes", 0, 0, 0, 0, 0, 0},
      {"usemtl\n", "t.obj:1: usemtl takes one name", 0, 0, 0, 0, 0, 0},
      {"p\n", "t.obj:1: p needs", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string error;
    Node3D* node = ParseObjText(c.Text, "t.obj", nullptr, nullptr, error);
    // A non-empty Error marks a row that must fail.
    if (*c.Error) {
      EXPECT_EQ(node, nullptr);
      // rfind with position 0 is a starts-with test: it finds the prefix only at index 0.
      EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
      // Deleting null does nothing, so this only frees a node returned by mistake.
      delete node;
      continue;
    }
    ASSERT_NE(node, nullptr) << error;
    EXPECT_EQ(node->GetType(), Node3D::NODE_Surface);
    Built built;
    Build(node, built);
    ASSERT_EQ(int(built.List.size()), c.Geometries);
    // Only the first geometry's counts are checked, the points geometry of the p row is merely
    // counted.
    if (c.Geometries) {
      const Geometry3D& g = *built.List[0];
      EXPECT_EQ(g.PrimType, c.Prim);
      EXPECT_EQ(g.NumFaces, c.Faces);
      EXPECT_EQ(g.NumIndices, c.Indices);
      EXPECT_EQ(g.Streams.Count(), c.Streams);
      EXPECT_EQ(g.NumMtls, c.Mtls);
    }
    delete node;
  }
}

TEST(ObjImport, StreamsKeepTheirOwnIndicesAndMaterialsTheirNumbers) {
  std::string error;
  // mixed.obj gives a face geometry with faces of 3, 3, 4 and 5 corners and a points geometry.
  Node3D* node = ParseObjText(ReadFile(ExampleObject("mixed.obj")), "mixed.obj", nullptr, nullptr, error);
  ASSERT_NE(node, nullptr) << error;
  Built built;
  Build(node, built);
  ASSERT_EQ(built.List.size(), 2u);
  const Geometry3D& faces = *built.List[0];
  EXPECT_EQ(faces.PrimType, Geometry3D::PRIM_Polygons);
  ASSERT_NE(faces.FaceCounts, nullptr);
  // Corners run 0-2 and 3-5 for the triangles, 6-9 for the quad and 10-14 for the pentagon, which
  // places corners 7 and 14 below.
  EXPECT_EQ(std::vector<uint32_t>(faces.FaceCounts, faces.FaceCounts + 4), (std::vector<uint32_t>{3, 3, 4, 5}));
  const Stream* pos = faces.Streams.Get(Stream::Position, 0);
  const Stream* uv = faces.Streams.Get(Stream::RenderTexCoord);
  ASSERT_NE(uv, nullptr);
  // Texture coordinates keep an index list of their own, so a corner may name a different uv than
  // position, as 3/5 does.
  EXPECT_FALSE(uv->SharesIndicesWith(pos));
  EXPECT_EQ(uv->Count(), 5);
  EXPECT_EQ(uv->Indices()[7], 4u);   // the quad's second corner: 5/5
  EXPECT_EQ(pos->Indices()[7], 4u);
  EXPECT_EQ(uv->Indices()[14], 4u);  // the pentagon's last corner: 3/5
  EXPECT_EQ(pos->Indices()[14], 2u);
  const Geometry3D& points = *built.List[1];
  EXPECT_EQ(points.PrimType, Geometry3D::PRIM_Points);
  EXPECT_EQ(points.Streams.Get(Stream::Position)->Count(), 2);
  delete node;

  // trisquads.obj carries per-face material numbers and colours written on its v lines.
  node = ParseObjText(ReadFile(ExampleObject("trisquads.obj")), "trisquads.obj", nullptr, nullptr, error);
  ASSERT_NE(node, nullptr) << error;
  Built house;
  Build(node, house);
  ASSERT_EQ(house.List.size(), 1u);
  const Geometry3D& g = *house.List[0];
  ASSERT_NE(g.MtlIDs, nullptr);
  EXPECT_EQ(g.NumMtls, 3);
  // MtlIDs holds one number per face: face 3 uses material 1, face 5 material 2.
  EXPECT_EQ((*g.MtlIDs)[3], 1u);
  EXPECT_EQ((*g.MtlIDs)[5], 2u);
  const Stream* colour = g.Streams.Get(Stream::VertexColor);
  ASSERT_NE(colour, nullptr);
  // Colours come from the v lines, so they are indexed exactly as positions are.
  EXPECT_TRUE(colour->SharesIndicesWith(g.Streams.Get(Stream::Position)));
  delete node;
}

// The seed is fixed, so every run damages the text in the same 400 ways and a failure repeats.
TEST(ObjImport, DamagedFilesNeverCrashTheReader) {
  const std::string good = ReadFile(ExampleObject("trisquads.obj")) + ReadFile(ExampleObject("mixed.obj"));
  ASSERT_FALSE(good.empty());
  std::mt19937 random(7);
  // OBJ digits, signs, separators and keyword letters, so damaged text still looks like OBJ;
  // sizeof minus one leaves out the closing NUL.
  const char alphabet[] = "0123456789-+./ \n#eEvftnpu";
  int parsed = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    // One to six edits: replace a character, erase one to eight, or insert one.
    const int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
      }
      // An emptied text would make the next random() % text.size() divide by zero.
      if (text.empty()) text = "v";
    }
    std::string error;
    Node3D* node = ParseObjText(text, "fuzz.obj", nullptr, nullptr, error);
    if (node) {
      ++parsed;
      Built built;
      Build(node, built);
      // Dumping each geometry with its elements reads every stream and index the parser made.
      for (Geometry3D* g : built.List) (void)GeometryToText(*g, true);
      delete node;
    } else {
      // A rejected file must still name itself at the start of its message.
      EXPECT_EQ(error.rfind("fuzz.obj:", 0), 0u) << error;
    }
  }
  // At least one damaged text must still parse, so the round also exercises the build and dump
  // path, not only rejection.
  EXPECT_GT(parsed, 0);
}

TEST(Import3DTool, PlacesTheFileUnderTheTransformAndWritesItBackInWorldSpace) {
  // Everything the test makes lives in the inner block, so by the final check its destructors have
  // run and Reuser must be back at its starting count.
  const int64_t blocks = Reuser::LiveBlocks();
  {
    Harness h;
    Tool import = h.CreateTool("Import3D");
    import.Input("File").Set(ExampleObject("cube.obj").c_str());
    import.Input("TranslateX").Set(2.0);
    import.Input("RotateZ").Set(90.0);
    import.Input("Scale").Set(2.0);
    Held held = h.Render(import);
    Scene3D* scene = AsScene(held);
    ASSERT_NE(scene, nullptr);
    const std::string dump = CheckedSceneText(scene);
    Node3D* root = scene->GetRootNode();
    ASSERT_EQ(root->GetType(), Node3D::NODE_Root);
    ASSERT_EQ(root->GetNumChildren(), 1);
    Node3D* transform = root->GetChild(0);
    EXPECT_EQ(transform->GetType(), Node3D::NODE_Transform);
    Node3D* surface = transform->GetChild(0);
    EXPECT_EQ(surface->GetType(), Node3D::NODE_Surface);
    EXPECT_STREQ(surface->GetName(), "cube");
    // (0.5, 0, 0) scaled by 2 is (1, 0, 0), turned to (0, 1, 0), moved to (2, 1, 0).
    float p[3];
    // GetTransformMatrixAll composes the node's transform with those above it, giving world space.
    surface->GetTransformMatrixAll().Transform(0.5f, 0.0f, 0.0f, p);
    EXPECT_NEAR(p[0], 2.0f, 1e-6);
    EXPECT_NEAR(p[1], 1.0f, 1e-6);
    EXPECT_NEAR(p[2], 0.0f, 1e-6);
    EXPECT_NE(dump.find("material ids: 0 0 0 1 1 1"), std::string::npos) << dump;
    // Worked for the corner (-0.5, -0.5, -0.5): scaled to (-1, -1, -1), turned 90 degrees about Z
    // to (1, -1, -1), moved to (3, -1, -1); the trailing 1 0 0 is its colour.
    const std::string obj = SceneToObj(scene);
    EXPECT_NE(obj.find("v 3 -1 -1 1 0 0\n"), std::string::npos) << obj;  // (-0.5, -0.5, -0.5)
    EXPECT_NE(obj.find("\nf 4//4 8//4 7//4 3//4\n"), std::string::npos) << obj;
    EXPECT_EQ(obj.find("usemtl"), std::string::npos) << obj;  // no material library to name
    // The export writes the normal as the transform carries it, so the scale of 2 leaves a normal
    // of length 2.
    EXPECT_NE(obj.find("vn 0 0 -2\n"), std::string::npos) << obj;
    // The dump without elements is what print shows.
    const std::string brief = SceneToText(scene, false);
    EXPECT_EQ(brief.find("indices: "), std::string::npos);
    EXPECT_NE(brief.find("stream 2: normal (type 1) space 0 count 6"), std::string::npos) << brief;
  }
  // Held results and the harness are gone here, so any block still counted was never returned.
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

// A failed load surfaces from Harness::Render as HarnessError, whose text names the path and the
// failure.
TEST(Import3DTool, MissingAndMalformedFilesFailTheRequest) {
  Harness h;
  Tool import = h.CreateTool("Import3D");
  import.Input("File").Set("/nonexistent/none.obj");
  try {
    h.Render(import);
    FAIL() << "no failure";
  } catch (const HarnessError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/none.obj: cannot open"), std::string::npos) << e.what();
  }
  import.Input("File").Set(testing::TempDir().c_str());
  // The temporary folder is a directory, which must fail as the file input.
  EXPECT_THROW(h.Render(import, "Output", 2.0), HarnessError);
  const std::string bad = testing::TempDir() + "/bad.obj";
  std::ofstream(bad) << "v 0 0 0\nv 1 0 0\nf 1 2 3\n";
  import.Input("File").Set(bad.c_str());
  try {
    h.Render(import);
    FAIL() << "no failure";
  } catch (const HarnessError& e) {
    EXPECT_NE(std::string(e.what()).find(bad + ":3: vertex index 3 is out of range"), std::string::npos) << e.what();
  }
}

// Merge3D keeps one child under its root for each connected scene, in input order.
TEST(Merge3DTool, PutsEveryConnectedSceneUnderOneRoot) {
  Harness h;
  Tool a = h.CreateTool("Import3D");
  a.Input("File").Set(ExampleObject("cube.obj").c_str());
  Tool b = h.CreateTool("Import3D");
  b.Input("File").Set(ExampleObject("mixed.obj").c_str());
  Tool merge = h.CreateTool("Merge3D");
  // Scene2 stays unconnected; the merged root still has exactly two children.
  h.Connect(a, "Output", merge, "Scene1");
  h.Connect(b, "Output", merge, "Scene3");
  Held held = h.Render(merge);
  Scene3D* scene = AsScene(held);
  ASSERT_NE(scene, nullptr);
  Node3D* root = scene->GetRootNode();
  ASSERT_EQ(root->GetNumChildren(), 2);
  EXPECT_STREQ(FirstSurface(root->GetChild(0))->GetName(), "cube");
  EXPECT_STREQ(FirstSurface(root->GetChild(1))->GetName(), "mixed");
  CheckedSceneText(scene);
  const std::string obj = SceneToObj(scene);
  // The second object's faces count on past the cube's eight positions.
  EXPECT_NE(obj.find("o mixed_2\n"), std::string::npos);
  // OBJ numbers are global: the cube wrote eight positions and no texture coordinates, so mixed's
  // first face corner is 9/1.
  EXPECT_NE(obj.find("f 9/1 10/2 11/3\n"), std::string::npos) << obj;
  // Points are numbered after every position written before them.
  EXPECT_NE(obj.find("p 17\np 18\n"), std::string::npos) << obj;
}

// Material names given by usemtl number in order of first use, however many there are and
// however often each comes back (a name is looked up among all before it).
TEST(ObjImport, ManyMaterialNamesNumberInOrderOfFirstUse) {
  // 3000 names give 6000 faces; for example at i = 4 name4 gets id 4 and the repeat name1 gets id
  // 1.
  const int names = 3000;
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  std::vector<uint32_t> expected;
  for (int i = 0; i < names; ++i) {
    // Each new name, then a name seen before (the one a third of the way back).
    text += "usemtl name" + std::to_string(i) + "\nf 1 2 3\n";
    expected.push_back(uint32_t(i));
    // i / 3 is never above i, so every repeat names a material already seen; at i = 0 it is name0
    // again.
    text += "usemtl name" + std::to_string(i / 3) + "\nf 1 2 3\n";
    expected.push_back(uint32_t(i / 3));
  }
  std::string error;
  Node3D* node = ParseObjText(text, "many.obj", nullptr, nullptr, error);
  ASSERT_NE(node, nullptr) << error;
  Built built;
  Build(node, built);
  ASSERT_EQ(built.List.size(), 1u);
  const Geometry3D& g = *built.List[0];
  ASSERT_NE(g.MtlIDs, nullptr);
  ASSERT_EQ(g.MtlIDs->Count(), 2 * names);
  // Repeats add faces but no materials, so the count equals the distinct names.
  EXPECT_EQ(g.NumMtls, names);
  std::vector<uint32_t> ids(size_t(g.MtlIDs->Count()));
  for (int i = 0; i < g.MtlIDs->Count(); ++i) ids[size_t(i)] = (*g.MtlIDs)[i];
  EXPECT_EQ(ids, expected);
  delete node;
}

// Import3D reads only regular files, and those only up to its size limit: a FIFO fails at once
// instead of waiting for a writer for ever, a device instead of being read until memory runs out.
TEST(Import3DTool, ReadsOnlyRegularFilesOfABoundedSize) {
  const HostTests::TempFolder folder;
  // Blocked() at the end reports whether a reader stayed waiting on this pipe.
  const HostTests::WatchedFifo fifo(folder / "pipe.obj");
  ASSERT_TRUE(fifo.Made());
  // A sparse file one byte past the limit of 256 MiB takes no room on the disk.
  const std::string huge = folder / "huge.obj";
  std::ofstream(huge) << "v 0 0 0\n";
  // (256 << 20) + 1 is 268435457 bytes, one past the 268435456 the message names.
  ASSERT_EQ(::truncate(huge.c_str(), (off_t(256) << 20) + 1), 0);
  struct Case {
    std::string Path, Says;
  };
  // The directory and /dev/zero fail as not a file; a missing file carries the system's error
  // text; the huge file fails on its size.
  const Case cases[] = {
      {folder / "pipe.obj", folder / "pipe.obj: not a file"},
      {"/dev/zero", "/dev/zero: not a file"},
      {folder.Path(), folder.Path() + ": not a file"},
      {folder / "none.obj", folder / "none.obj: cannot open: No such file or directory"},
      {huge, huge + ": larger than the 268435456 bytes such a file may have"},
  };
  Harness h;
  Tool import = h.CreateTool("Import3D");
  // Each case renders at a new time, 1, 2, 3 and so on.
  double time = 1.0;
  for (const Case& c : cases) {
    import.Input("File").Set(c.Path.c_str());
    try {
      h.Render(import, "Output", time++);
      // ADD_FAILURE rather than FAIL, so the remaining cases still run.
      ADD_FAILURE() << c.Path << ": no failure";
    } catch (const HarnessError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(fifo.Blocked());
}


namespace {

// A geometry of points at the given positions (one reference for the caller).
Geometry3D* PointsAt(const std::vector<Vec3f>& at) {
  // Points need no index list: position i is point i, and the dump shows the stream with no
  // indices.
  auto* g = new Geometry3D(nullptr, true);
  g->Init();
  g->PrimType = Geometry3D::PRIM_Points;
  auto* pos = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, int(at.size()));
  for (size_t i = 0; i < at.size(); ++i) (*pos)[int(i)] = at[i];
  g->Streams.Add(pos);
  // The geometry owns its position stream from here on; the caller holds the one reference to the
  // geometry.
  return g;
}

// Positions whose coordinates spread over many magnitudes, so that their "%.6g" texts take every
// length and both fixed and exponent forms.
std::vector<Vec3f> ScatteredPositions(int count) {
  // A fixed seed, so every run writes the same numbers.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-40, 40);
  std::vector<Vec3f> at(size_t(count), Vec3f{0, 0, 0});
  for (Vec3f& p : at) {
    // ldexp(m, e) is m times 2 to the e, so magnitudes run up to about 2^40, near 1.1e12, and far
    // below 1, and the texts switch between fixed and exponent forms; for instance ldexp(0.75, 3)
    // is 6.
    p.X = std::ldexp(mantissa(random), exponent(random));
    p.Y = std::ldexp(mantissa(random), exponent(random));
    p.Z = std::ldexp(mantissa(random), exponent(random));
  }
  return at;
}

// A scene of one surface node a name, each holding its share of the points, in order (a new
// scene for the caller).
Scene3D* CloudScene(const std::vector<Vec3f>& at, const std::vector<std::string>& names = {"cloud"}) {
  // A bare root with the surfaces directly under it, no transform nodes between.
  auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
  // Integer division drops any remainder: 20000 points over 100 names gives 200 each, and over the
  // default single name all 20000.
  const size_t share = at.size() / names.size();
  for (size_t n = 0; n < names.size(); ++n) {
    auto* data = new GeometryData3D(nullptr);
    data->Add(PointsAt(std::vector<Vec3f>(at.begin() + std::ptrdiff_t(n * share), at.begin() + std::ptrdiff_t((n + 1) * share))));
    auto* surface = new Node3D(Node3D::NODE_Surface, nullptr, 0);
    surface->SetName(names[n].c_str());
    surface->SetData(data);
    root->AddChild(surface);
  }
  auto* scene = new Scene3D(nullptr, nullptr);
  scene->SetRootNode(root);
  return scene;
}

// The reference text the writer's numbers must equal; 32 bytes hold any %.6g double, such as
// -1.23457e+308.
std::string PrintfNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// The file size limit of the process set to limit bytes for the holder's life; writes past it fail
// (with EFBIG: the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
 public:
  // Only the soft limit is lowered; the hard one stays, so an unprivileged process can raise it
  // back.
  explicit FileSizeLimit(rlim_t limit) {
    // m_Had records whether the old limit could be read; without it nothing is lowered and Set()
    // stays false.
    m_Had = getrlimit(RLIMIT_FSIZE, &m_Old) == 0;
    // Ignoring SIGXFSZ first means a write past the limit returns EFBIG instead of ending the test
    // process.
    m_Signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_Old;
    lowered.rlim_cur = limit;
    // setrlimit can fail, for instance when limit exceeds the hard limit; Set() then reports false
    // and the tests assert on it.
    m_Set = m_Had && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  // The old limit comes back only if it was changed; the signal handler always returns to what it
  // was.
  ~FileSizeLimit() {
    if (m_Set) setrlimit(RLIMIT_FSIZE, &m_Old);
    std::signal(SIGXFSZ, m_Signal);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // The tests assert this before relying on the limit.
  bool Set() const { return m_Set; }

 private:
  rlimit m_Old{};
  bool m_Had = false, m_Set = false;
  // The handler SIGXFSZ had before the constructor replaced it.
  void (*m_Signal)(int) = SIG_DFL;
};

}  // namespace

// Numbers are written as printf's "%.6g" writes them, the special values included.
TEST(SceneText, NumbersHaveSixSignificantDigitsAsPrintfWritesThem) {
  // Signed zero, NaN and infinities check that the writer's special values match printf's.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Worked: 123456.7 rounds to 123457, 1234567 needs an exponent as 1.23457e+06, and 1e-40f is
  // stored as the nearest subnormal, 9.99995e-41.
  Geometry3D* g = PointsAt({{1e-5f, 123456.7f, -0.0f},
                            {1e6f, 1234567.0f, 0.1f},
                            {nan, inf, -inf},
                            {3.14159265f, -2.5e-7f, 100000.0f},
                            {-nan, 1e-40f, 3.4e38f}});
  // The element lines hold the index, a colon and the three coordinates, six spaces in.
  EXPECT_EQ(GeometryToText(*g, true),
            "  geometry 0: type 0 faces 0 indices 0 materials 1 streams 1\n"
            "    stream 0: position (type 0) space 0 count 5 components 3 no indices\n"
            "      0: 1e-05 123457 -0\n"
            "      1: 1e+06 1.23457e+06 0.1\n"
            "      2: nan inf -inf\n"
            "      3: 3.14159 -2.5e-07 100000\n"
            "      4: -nan 9.99995e-41 3.4e+38\n");  // 1e-40 is subnormal as a float
  g->Recycle();
}

// A scene far longer than the writer's buffer, its numbers and names falling across the
// buffer's ends (one name is longer than the buffer): the file holds the same text as SceneToObj
// and SceneToText, that text holds every line as printf would have written it, and the stream
// gets the dump without elements.
TEST(SceneFiles, TheFileIsTheTextOfTheSceneHoweverLong) {
  // With 100 names each surface gets 200 points.
  const std::vector<Vec3f> at = ScatteredPositions(20000);
  std::vector<std::string> names;
  // Names of 6 to 606 characters, so names fall across the writer's buffer ends.
  for (int n = 0; n < 100; ++n) names.push_back("cloud-" + std::string(size_t(n % 7) * 100, 'n'));
  // One 70000-character name.
  names[50] = std::string(70000, 'N');
  Scene3D* scene = CloudScene(at, names);
  // Share as CloudScene computes it.
  const size_t share = at.size() / names.size();
  std::string obj = "# scene in world space\n", elements;
  for (size_t n = 0; n < names.size(); ++n) {
    obj += "o " + names[n] + "_" + std::to_string(n + 1) + "\n";
    for (size_t i = n * share; i < (n + 1) * share; ++i) {
      const std::string xyz = PrintfNumber(at[i].X) + " " + PrintfNumber(at[i].Y) + " " + PrintfNumber(at[i].Z);
      // Each vertex line carries three trailing ones after its position, and each object's name
      // gets a suffix counting from 1.
      obj += "v " + xyz + " 1 1 1\n";
      elements += "      " + std::to_string(i - n * share) + ": " + xyz + "\n";
    }
    // p lines use global 1-based numbers, continuing from earlier objects.
    for (size_t i = n * share; i < (n + 1) * share; ++i) obj += "p " + std::to_string(i + 1) + "\n";
  }
  const HostTests::TempFolder folder;
  std::string error;
  // The extension chooses the format: .obj writes the OBJ text, .txt the full dump.
  ASSERT_TRUE(WriteSceneFile(scene, folder / "cloud.obj", error)) << error;
  ASSERT_TRUE(WriteSceneFile(scene, folder / "cloud.txt", error)) << error;
  // Exactly two files: no temporary file remains beside them.
  EXPECT_EQ(folder.Count(), 2);
  const std::string objFile = HostTests::ReadBytes(folder / "cloud.obj");
  // EXPECT_TRUE on == keeps gtest from printing megabyte texts when they differ.
  EXPECT_TRUE(objFile == obj) << "the OBJ file differs from the expected text";
  EXPECT_TRUE(objFile == SceneToObj(scene)) << "the OBJ file differs from SceneToObj";
  const std::string dump = HostTests::ReadBytes(folder / "cloud.txt");
  EXPECT_TRUE(dump == SceneToText(scene, true)) << "the dump differs from SceneToText";
  std::istringstream lines(dump);
  std::string dumpElements;  // the element lines of the dump, in order
  // Element lines alone begin with six spaces.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("      ", 0) == 0) dumpElements += line + "\n";
  EXPECT_TRUE(dumpElements == elements) << "the dump's elements differ from printf's";
  EXPECT_NE(dump.find("name \"" + names[50] + "\""), std::string::npos);
  std::ostringstream streamed;
  // The stream writer without elements must match the brief dump character for character.
  WriteSceneText(streamed, scene, false);
  EXPECT_TRUE(streamed.str() == SceneToText(scene, false)) << "the streamed dump differs from SceneToText";
  scene->Recycle();
}

// A scene file that cannot be written whole fails with a message and leaves nothing half written
// under its name: a file already there stays as it was, and no temporary file stays behind, whether
// the file fails at its first bytes, at its end or after parts of it went to the disk.
TEST(SceneFiles, AFileThatCannotBeWrittenWholeFailsAndLeavesTheOldOne) {
  Harness h;
  Tool import = h.CreateTool("Import3D");
  import.Input("File").Set(ExampleObject("cube.obj").c_str());
  Held held = h.Render(import);
  Scene3D* cube = AsScene(held);
  ASSERT_NE(cube, nullptr);
  // The cube is small and the cloud large, so limits cut both short and long files.
  Scene3D* cloud = CloudScene(ScatteredPositions(20000));
  struct Case {
    const char* Name;
    Scene3D* Scene;
    rlim_t Limit;  // the largest file the process may write
  };
  // A limit of 0 fails at the first bytes, 256 near the cube's end, 200000 after parts of the
  // cloud reached the disk.
  const Case cases[] = {{"cube.obj", cube, 256}, {"cube.txt", cube, 256}, {"cube.obj", cube, 0},
                        {"cloud.obj", cloud, 200000}, {"cloud.txt", cloud, 200000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Limit));
    const bool obj = std::string(c.Name).find(".obj") != std::string::npos;
    const size_t size = obj ? SceneToObj(c.Scene).size() : SceneToText(c.Scene, true).size();
    // The whole text must exceed the limit, otherwise the limited write would succeed.
    ASSERT_GT(size, c.Limit);
    const HostTests::TempFolder folder;
    // The file already there, whose content must survive the failure.
    const std::string path = folder.Write(c.Name, "the file as it was\n");
    std::string error;
    bool written = true;
    {
      // The limit lasts only for this block, so the second write below runs without it.
      const FileSizeLimit limit(c.Limit);
      ASSERT_TRUE(limit.Set());
      written = WriteSceneFile(c.Scene, path, error);
    }
    EXPECT_FALSE(written);
    // The message starts with the path and says cannot write.
    EXPECT_EQ(error.rfind(path + ": cannot write", 0), 0u) << error;
    EXPECT_EQ(HostTests::ReadBytes(path), "the file as it was\n");
    // Only the old file: no temporary file is left.
    EXPECT_EQ(folder.Count(), 1);
    // Without the limit the same call writes the whole file.
    ASSERT_TRUE(WriteSceneFile(c.Scene, path, error)) << error;
    EXPECT_EQ(HostTests::ReadBytes(path).size(), size);
    EXPECT_EQ(folder.Count(), 1);
  }
  cloud->Recycle();
}

namespace {

// A scene tool that records its walk and moves every position up by one.
class LiftTool : public SceneGeometryOperator3D {
 public:
  using SceneGeometryOperator3D::SceneGeometryOperator3D;
  // Reports this class's own size, not the base's.
  uint32_t SizeOf() override { return sizeof(LiftTool); }
  // Records each visited node and its parent in visit order.
  bool ProcessNode(Node3D* node, Node3D* parent) override {
    Walk.push_back(node->GetType());
    Parents.push_back(parent);
    // False for a surface when SkipSurfaces is set: the test then sees no ProcessGeometry call and
    // a scene equal to its input.
    return node->GetType() != Node3D::NODE_Surface || !SkipSurfaces;
  }
  // Records which node is being worked on for every geometry handed in.
  Geometry3D* ProcessGeometry(Geometry3D* geometry) override {
    Current.push_back(GetCurrentNode());
    // The out-of-memory case: the render must fail with that message and still return every block.
    if (ThrowOutOfMemory) throw OutOfMemoryException3D();
    auto* made = new Geometry3D(GetDoc(), true);
    made->Init();
    // Takes the first position stream as three floats.
    const auto* pos = static_cast<const StreamT<VertexTraits3f>*>(geometry->Streams.Get(Stream::Position, 0));
    auto* lifted = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, pos->Count());
    // Only positions are copied, Z raised by 1; the new geometry holds no other stream.
    for (int i = 0; i < pos->Count(); ++i) (*lifted)[i] = Vec3f{(*pos)[i].X, (*pos)[i].Y, (*pos)[i].Z + 1.0f};
    made->Streams.Add(lifted);
    return made;
  }
  std::vector<int> Walk;
  std::vector<Node3D*> Parents, Current;
  bool SkipSurfaces = false;
  bool ThrowOutOfMemory = false;
};

}  // namespace

// The registry entry and the harness live inside the block, so all their blocks are back before
// the final count.
TEST(SceneOperator3D, WalksACopyParentFirstAndReplacesSurfaceGeometry) {
  const int64_t blocks = Reuser::LiveBlocks();
  {
    Registry entry;
    Enter(entry, "Test3D.Lift", CK_Tool, &SceneGeometryOperator3D::ClassID, &Make<LiftTool>);
    Harness h;
    Tool import = h.CreateTool("Import3D");
    import.Input("File").Set(ExampleObject("mixed.obj").c_str());
    Tool lift = h.CreateTool("Test3D.Lift");
    auto* op = dynamic_cast<LiftTool*>(lift.Get());
    // No scene in, none out.
    EXPECT_FALSE(h.Render(lift));
    // Only after this connection does lift get a scene to work on.
    h.Connect(import, "Output", lift, "SceneInput");
    Held held = h.Render(lift);
    Scene3D* scene = AsScene(held);
    ASSERT_NE(scene, nullptr);
    // A parent node is visited before its children.
    EXPECT_EQ(op->Walk, (std::vector<int>{Node3D::NODE_Root, Node3D::NODE_Transform, Node3D::NODE_Surface}));
    EXPECT_EQ(op->Parents[0], nullptr);
    Node3D* surface = FirstSurface(scene->GetRootNode());
    EXPECT_EQ(op->Parents[2], surface->GetParent());
    // mixed.obj yields a face geometry and a points geometry, each one call.
    ASSERT_EQ(op->Current.size(), 2u);  // faces and points
    EXPECT_EQ(op->Current[0], surface);
    // The current node is cleared once the walk is done.
    EXPECT_EQ(op->GetCurrentNode(), nullptr);
    // The surface's data is replaced by a GeometryData3D holding the returned geometries.
    EXPECT_NE(dynamic_cast<GeometryData3D*>(surface->GetData()), nullptr);
    const std::string dump = CheckedSceneText(scene);
    // Element 7 has its Z raised from 0 to 1.
    EXPECT_NE(dump.find("7: 2.5 1.5 1\n"), std::string::npos) << dump;
    // The incoming scene is untouched.
    Held original = h.Render(import);
    // Rendering import again shows the source still at Z = 0: the operator worked on a copy.
    EXPECT_NE(CheckedSceneText(AsScene(original)).find("7: 2.5 1.5 0\n"), std::string::npos);

    op->SkipSurfaces = true;
    op->Current.clear();
    // A new time, so the render runs again with the changed flag.
    Held skipped = h.Render(lift, "Output", 2.0);
    EXPECT_TRUE(op->Current.empty());
    // With surfaces skipped the output reads exactly as the input.
    EXPECT_EQ(CheckedSceneText(AsScene(skipped)), CheckedSceneText(AsScene(original)));

    op->SkipSurfaces = false;
    op->ThrowOutOfMemory = true;
    // Rendering through the document returns null and keeps the message, where Harness::Render
    // would throw.
    Parameter* failed = h.Doc().Render(lift.Get(), "Output", 3.0);
    EXPECT_EQ(failed, nullptr);
    EXPECT_NE(h.Doc().GetLastError().find("out of memory"), std::string::npos) << h.Doc().GetLastError();
  }
  // Even the failed render must leave no block behind.
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

namespace {

// An input set adding one number input, Amount with default 0.5, before the base's own, and
// counting change notices.
class CountingInputs : public Inputs3D {
 public:
  using Inputs3D::Inputs3D;
  uint32_t SizeOf() override { return sizeof(CountingInputs); }
  // Amount is added before the base call, so it comes first in the set's inputs.
  bool AddInputsTagList(const TagList& tags) override {
    AddInputTagList("Amount", "Amount", TagList{{LINK_DataType, CLSID_DataType_Number}, {INP_Default, 0.5}});
    return Inputs3D::AddInputsTagList(tags);
  }
  // Counts each notice before the base handles it.
  bool NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override {
    ++Notified;
    return Inputs3D::NotifyChanged(input, p, time, tags);
  }
  int Notified = 0;
};

// A bare operator that only hosts the sets.
class SetHolder : public Operator3D {
 public:
  using Operator3D::Operator3D;
  uint32_t SizeOf() override { return sizeof(SetHolder); }
};

}  // namespace

// Sets are made through the class registry by ID; an unknown ID or a mismatching kind gives null.
TEST(Operator3DInputSets, SetsAreMadeByIDAndHearOfTheirInputs) {
  Registry holderEntry, countingEntry;
  Enter(holderEntry, "Test3D.SetHolder", CK_Tool, &Operator3D::ClassID, &Make<SetHolder>);
  Enter(countingEntry, "Test3D.Counting", CK_InputSet3D, nullptr, &Make<CountingInputs>);
  Harness h;
  Tool tool = h.CreateTool("Test3D.SetHolder");
  auto* op = dynamic_cast<Operator3D*>(tool.Get());
  // No class is registered under this ID.
  EXPECT_EQ(op->AddSubInputsTagList(ID("Test3D.Unknown"), 0, ScriptVal(), TagList()), nullptr);
  // The class was entered as CK_InputSet3D, so asking for CK_MtlInputs is refused.
  EXPECT_EQ(op->AddSubInputsTagList(ID("Test3D.Counting"), CK_MtlInputs, ScriptVal(), TagList()), nullptr);
  // Kind 0 is accepted for this class.
  auto* set = dynamic_cast<CountingInputs*>(op->AddSubInputsTagList(ID("Test3D.Counting"), 0, ScriptVal(), TagList()));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetOperator(), op);
  EXPECT_EQ(set->GetDoc(), &h.Doc());
  // The set gets its inputs only when AddInputsTagList is called.
  set->AddInputsTagList(TagList());
  ASSERT_EQ(set->GetInputs().size(), 1u);
  const int before = set->Notified;
  // The set's input is reached through the tool by name, and changing it notifies the set once.
  tool.Input("Amount").Set(0.25);
  EXPECT_EQ(set->Notified, before + 1);
  // The refused attempts added no set.
  EXPECT_EQ(op->GetSubInputs().size(), 1u);
}

// The material input accepts a material graph or an image, and INP_Required 0 lets it stay empty.
TEST(Operator3DInputSets, StandardMaterialInputsMakeTexturedMaterialsUntilSteppedBack) {
  Registry holderEntry;
  Enter(holderEntry, "Test3D.MtlHolder", CK_Tool, &Operator3D::ClassID, &Make<SetHolder>);
  Harness h;
  Tool tool = h.CreateTool("Test3D.MtlHolder");
  auto* op = dynamic_cast<Operator3D*>(tool.Get());
  Input* bound = op->AddInputTagList("Material", "MaterialInput",
                                     TagList{{LINK_DataType, CLSID_DataType_MtlGraph3D},
                                             {LINK_DataType, CLSID_DataType_Image},
                                             {INP_Required, 0}});
  // Made by class ID with the kind these standard inputs expect.
  auto* set = dynamic_cast<MtlStdInputs*>(op->AddSubInputsTagList(CLSID_MtlStdInputs, CK_MtlInputs, ScriptVal(), TagList()));
  ASSERT_NE(set, nullptr);
  // INP_SubInputs ties the set to the Material input, whose data becomes the texture.
  set->AddInputsTagList(TagList{{INP_SubInputs, static_cast<const void*>(bound)}});
  EXPECT_EQ(set->GetBoundInput(), bound);
  // Four diffuse inputs, red through alpha.
  ASSERT_EQ(set->GetInputs().size(), 4u);
  EXPECT_STREQ(set->GetInputs()[0]->GetName(), "Diffuse Red");
  EXPECT_STREQ(set->GetInputs()[3]->GetName(), "Diffuse Alpha");
  // Default colour; the green input set right after wins over its default.
  set->SetColor(0.25f, 0.5f, 0.75f, 1.0f);
  tool.Input("DiffuseGreen").Set(0.125);

  // A request with nothing on the bound input gives a plain material.
  Request req(&h.Doc(), op, 1.0, 0, 1, 0);
  TagList tags;
  Data3D* made = set->ProcessTagList(&req, nullptr, tags);
  auto* mtl = dynamic_cast<MtlData*>(made);
  ASSERT_NE(mtl, nullptr);
  EXPECT_FLOAT_EQ(mtl->Diffuse[0], 0.25f);  // the default SetColor gave
  EXPECT_FLOAT_EQ(mtl->Diffuse[1], 0.125f);
  EXPECT_FLOAT_EQ(mtl->Diffuse[2], 0.75f);
  EXPECT_EQ(mtl->GetTexture(), nullptr);
  made->Recycle();

  // A 4 by 2 image, every pixel the same.
  Image* image = MakeImage(4, 2, [](int, int) { return Pixel{65535, 0, 0, 65535}; });
  Request textured(&h.Doc(), op, 1.0, 0, 1, 0);
  // Image data on the bound input becomes the material's texture.
  textured.SetInputData(bound, image);
  mtl = dynamic_cast<MtlData*>(set->ProcessTagList(&textured, nullptr, tags));
  ASSERT_NE(mtl, nullptr);
  // The material holds that very image, not a copy.
  EXPECT_EQ(mtl->GetTexture(), image);
  mtl->Recycle();

  // After stepping back the set makes no material, even with the image present.
  set->StepBack(true);
  EXPECT_EQ(set->ProcessTagList(&textured, nullptr, tags), nullptr);
}
