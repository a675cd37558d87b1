// A scene file of 25 million vertices: a point cloud of 100,000 points shared by 250 copies under
// their own transforms, written as OBJ through WriteSceneFile, beside a plain writer of the same
// lines (std::to_chars into a buffer handed to fwrite). Both write into a temporary folder; the
// counters give the time of each, their ratio and the peak resident memory each adds.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BenchSupport.h"
#include "Dovado/Dovado.h"

using namespace Dovado;

namespace {

constexpr int kPoints = 100000, kCopies = 250;

// Builds one geometry of kPoints points with only an object-space position stream; the caller owns
// it and ends it with Recycle. For i = 1: x = sin(0.37) * 1.5 ≈ 0.54, y = cos(0.11) * 0.75 ≈ 0.75,
// z = 7919 / 997 - 0.5 ≈ 7.44. The largest product, 99999 * 7919 ≈ 7.9e8, fits in an int.
Geometry3D* PointCloud() {
  auto* g = new Geometry3D(nullptr, true);
  g->Init();
  g->PrimType = Geometry3D::PRIM_Points;
  auto* pos = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, kPoints);
  for (int i = 0; i < kPoints; ++i)
    (*pos)[i] = Vec3f{std::sin(float(i) * 0.37f) * 1.5f, std::cos(float(i) * 0.11f) * 0.75f,
                      float((i * 7919) % 1000) / 997.0f - 0.5f};
  g->Streams.Add(pos);
  return g;
}

// Root -> a transform a copy -> a surface node holding the shared cloud.
Scene3D* DuplicatedCloud(DovadoDoc* doc, Geometry3D* cloud) {
  auto* scene = new Scene3D(doc, nullptr);
  auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
  scene->SetRootNode(root);
  // Each copy is a transform node holding one surface node, and every surface refers to the same
  // cloud rather than to a copy of its points.
  for (int c = 0; c < kCopies; ++c) {
    auto* transform = new Node3D(Node3D::NODE_Transform, nullptr, c);
    // Entries 0, 1, 4 and 5 rotate about Z by c * 0.1 radians, and entries 3, 7 and 11 translate.
    // For c = 17: angle 1.7, x = 1 * 3 = 3, y = 1 * 3 = 3, z = 3 * 0.25 = 0.75. Copies fill 16
    // columns and rows 0 to 15 (249 / 16 = 15).
    Matrix4f m;
    const float angle = float(c) * 0.1f;
    m.m[0] = std::cos(angle), m.m[1] = -std::sin(angle), m.m[4] = std::sin(angle), m.m[5] = std::cos(angle);
    m.m[3] = float(c % 16) * 3.0f, m.m[7] = float(c / 16) * 3.0f, m.m[11] = float(c % 7) * 0.25f;
    transform->SetTransformMatrix(m);
    auto* surface = new Node3D(Node3D::NODE_Surface, nullptr, c);
    surface->SetName("cloud");
    auto* data = new GeometryData3D(doc);
    // Use is called once for each data block that takes the cloud, so 250 holders share the one
    // geometry.
    cloud->Use();
    data->Add(cloud);
    surface->SetData(data);
    transform->AddChild(surface);
    root->AddChild(transform);
  }
  return scene;
}

// The same lines as the scene writer's OBJ, made with nothing in between: numbers through
// std::to_chars into a fixed buffer that fwrite empties when it fills.
class PlainObjWriter {
 public:
  // The writer does not close the file. Its destructor flushes what is left, so it must be
  // destroyed before fclose; WritePlain's inner block does this.
  explicit PlainObjWriter(FILE* file) : m_File(file) {}
  ~PlainObjWriter() { Flush(); }
  void Text(const char* s) {
    while (*s) Char(*s++);
  }
  void Char(char c) {
    // A single character flushes only when the buffer is completely full.
    if (m_Used == sizeof m_Buffer) Flush();
    m_Buffer[m_Used++] = c;
  }
  void Number(double v) {
    // Room keeps at least 64 free bytes. A double in general format with precision 6 takes at most
    // 13 characters, such as -1.23457e+308, and a size_t takes at most 20 digits, so to_chars
    // always fits. Its returned ptr marks the new end of the buffer.
    Room();
    // The output is like %g: 1.5 gives "1.5" and 0.000123456789 gives "0.000123457".
    m_Used = size_t(std::to_chars(m_Buffer + m_Used, m_Buffer + sizeof m_Buffer, v, std::chars_format::general, 6).ptr - m_Buffer);
  }
  void Count(size_t n) {
    Room();
    m_Used = size_t(std::to_chars(m_Buffer + m_Used, m_Buffer + sizeof m_Buffer, n).ptr - m_Buffer);
  }

 private:
  void Room() {
    if (sizeof m_Buffer - m_Used < 64) Flush();
  }
  void Flush() {
    std::fwrite(m_Buffer, 1, m_Used, m_File);
    m_Used = 0;
  }
  FILE* m_File;
  char m_Buffer[64 << 10];
  size_t m_Used = 0;
};

// For each copy this writes an object line, the cloud's vertices moved to world space with a
// colour of 1 1 1, and then one point element per vertex. It returns false if the file can't be
// opened or closed.
bool WritePlain(const std::string& path, const Geometry3D& cloud, const std::vector<Matrix4f>& worlds) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  {
    PlainObjWriter out(file);
    out.Text("# scene in world space\n");
    // The cast relies on the position stream being the 3-float stream that PointCloud creates.
    const auto& pos = *static_cast<const StreamT<VertexTraits3f>*>(cloud.Streams.Get(Stream::Position, 0));
    size_t first = 0;
    for (size_t c = 0; c < worlds.size(); ++c) {
      out.Text("o cloud_");
      out.Count(c + 1);
      out.Char('\n');
      for (int i = 0; i < pos.Count(); ++i) {
        float p[3];
        worlds[c].Transform(pos[i].X, pos[i].Y, pos[i].Z, p);
        out.Text("v ");
        out.Number(p[0]);
        out.Char(' ');
        out.Number(p[1]);
        out.Char(' ');
        out.Number(p[2]);
        out.Text(" 1 1 1\n");
      }
      for (int i = 0; i < pos.Count(); ++i) {
        out.Text("p ");
        // OBJ indices are 1-based and count across the whole file. Copy 0 uses 1 to 100000, copy 1
        // uses 100001 to 200000, and the last index is 25,000,000.
        out.Count(first + size_t(i) + 1);
        out.Char('\n');
      }
      first += size_t(pos.Count());
    }
  }
  // Errors from the final buffered writes can appear only at fclose, so its result decides the
  // return value.
  return std::fclose(file) == 0;
}

size_t FileSize(const std::string& path) {
  std::error_code failed;
  const auto size = std::filesystem::file_size(path, failed);
  // A missing or unreadable file reports 0 bytes.
  return failed ? 0 : size_t(size);
}

void BM_SceneFileObj25M(benchmark::State& state) {
  DovadoTesting::Harness h;
  Geometry3D* cloud = PointCloud();
  Scene3D* scene = DuplicatedCloud(&h.Doc(), cloud);
  std::vector<Matrix4f> worlds;
  // The world matrix of each surface is computed once here, outside the timed writes, so the plain
  // writer does no scene walk.
  for (int c = 0; c < kCopies; ++c) worlds.push_back(scene->GetRootNode()->GetChild(c)->GetChild(0)->GetTransformMatrixAll());
  // The process id keeps concurrent runs out of each other's folder.
  const std::string folder = std::filesystem::temp_directory_path() / ("talvix-scene-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string toolPath = folder + "/scene.obj", plainPath = folder + "/plain.obj";
  double toolPeak = 0.0, plainPeak = 0.0;
  size_t toolBytes = 0, plainBytes = 0;
  std::string error;
  bool ok = true;
  BenchSupport::SideBySide(
      state,
      [&] {
        // std::max keeps the largest growth over every call SideBySide makes. The && keeps ok
        // false after a first failure, and WriteSceneFile still runs because it is evaluated
        // first.
        toolPeak = std::max(toolPeak, BenchSupport::PeakGrowthMegabytes([&] { ok = WriteSceneFile(scene, toolPath, error) && ok; }));
        toolBytes = FileSize(toolPath);
        // Each file is removed right after it is measured, so at most one 25-million-vertex file
        // exists at a time.
        std::remove(toolPath.c_str());
      },
      [&] {
        plainPeak = std::max(plainPeak, BenchSupport::PeakGrowthMegabytes([&] { ok = WritePlain(plainPath, *cloud, worlds) && ok; }));
        plainBytes = FileSize(plainPath);
        std::remove(plainPath.c_str());
      });
  std::filesystem::remove_all(folder);
  scene->Recycle();
  cloud->Recycle();
  if (!ok) state.SkipWithError(("a file was not written: " + error).c_str());
  else if (toolBytes != plainBytes) state.SkipWithError("the plain writer wrote other lines than the scene writer");
  state.counters["tool_peak_mb"] = toolPeak;
  state.counters["reference_peak_mb"] = plainPeak;
  state.counters["file_mb"] = double(toolBytes) / 1048576.0;
  state.counters["vertices"] = double(kPoints) * kCopies;
}
BENCHMARK(BM_SceneFileObj25M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
