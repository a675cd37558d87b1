// The program's commands with memory running out at every allocation in turn: `run` builds,
// connects, renders and writes a small flow of each kind of value (image, shape, data, region,
// scene), and `render` one tool on an image file, while the k-th allocation fails, for every k up
// to the command's count. Each run must end either as
// the run without failures did (the same files and printed text) or with status 1, a message about
// memory and no file written; never with an abort. The sanitizer build's leak checker reports
// anything a failed run left behind when this program ends.
// A program of its own, because it replaces the global operator new (WatchedAllocator) to fail a
// chosen request.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Commands.h"
#include "DovadoTesting/Harness.h"
#include "Loader.h"
#include "WatchedAllocator.h"

namespace {

namespace fs = std::filesystem;
using namespace Dovado;

// What a command writes to std::cout or std::cerr, kept in a fixed buffer: capturing it allocates
// nothing, so it cannot be what runs out of memory.
class FixedCapture : public std::streambuf {
 public:
  FixedCapture(std::ostream& stream) : m_Stream(stream), m_Old(stream.rdbuf(this)) {}
  ~FixedCapture() override { m_Stream.rdbuf(m_Old); }
  FixedCapture(const FixedCapture&) = delete;
  FixedCapture& operator=(const FixedCapture&) = delete;

  std::string Text() const { return std::string(m_Text, m_Size) + (m_Cut ? "[...]" : ""); }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = char(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) {
      if (m_Size == sizeof m_Text) {
        m_Cut = true;
        break;
      }
      m_Text[m_Size++] = s[i];
    }
    return n;
  }

 private:
  std::ostream& m_Stream;
  std::streambuf* m_Old;
  char m_Text[1 << 16];
  size_t m_Size = 0;
  bool m_Cut = false;
};

struct RunResult {
  int Status = 0;
  std::string Out, Err;
  std::vector<std::pair<std::string, std::string>> Files;  // name, bytes; hidden (temporary) files too
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs the program's command with the failAt-th allocation failing (WatchedAllocator::kNever:
// none); what it printed, with counted set to the allocations it made.
RunResult RunArmed(const std::vector<std::string>& args, long failAt, long* counted) {
  RunResult result;
  FixedCapture out(std::cout), err(std::cerr);
  WatchedAllocator::Arm(failAt);
  result.Status = DovadoApp::RunCommand(args);
  WatchedAllocator::Disarm();
  if (counted) *counted = WatchedAllocator::Counted();
  result.Out = out.Text();
  result.Err = err.Text();
  return result;
}

// The plug-in and the inspection module stay loaded for the whole program: the flows carry no
// plugin lines, so that the count of a run's allocations is that of its own work.
class ProgramAllocation : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    Loader::Enter();
    for (const char* name : {"Talvix", "Inspect"}) {
      std::string error;
      PluginModule* module = LoadPlugin(DovadoTesting::PluginPath(name).c_str(), &error);
      ASSERT_NE(module, nullptr) << error;
      s_Modules.push_back(module);
    }
    SetWorkerCount(1);  // the same allocations, in the same order, at every run
  }
  static void TearDownTestSuite() {
    for (auto it = s_Modules.rbegin(); it != s_Modules.rend(); ++it) UnloadPlugin(*it);
    s_Modules.clear();
  }

  void SetUp() override {
    m_Folder = fs::temp_directory_path() /
               ("talvix-program-alloc-" + std::to_string(getpid()) + "-" + std::string(GetParam()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "out");
    m_Flow = m_Folder / (std::string(GetParam()) + ".flow");
    std::ofstream(m_Flow) << FlowText(GetParam());
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  static std::string FlowText(const std::string& kind) {
    const std::string examples = std::string(TALVIX_SOURCE_DIR) + "/Examples/";
    if (kind == "Image")
      return "format 16 12\n"
             "tool src Loader File=" + examples + "images/swatch.png\n"
             "tool inv VessikLantry.VX_Invert Alpha=0\n"
             "connect src -> inv\n"
             "render inv.Output file=image.png\n"
             "render inv.Output file=image.exr\n"
             "render inv.Output file=image.txt\n";
    if (kind == "Shape")
      return "format 24 16\n"
             "tool star VessikLantry.VX_ShapePrimitiveCreate Type=3 SizeX=0.4 SizeY=0.2 Steps=5\n"
             "tool rings VessikLantry.VX_ShapeOffset Number=2 Offset=0.02\n"
             "connect star.Output -> rings.Shape\n"
             "tool draw VessikLantry.VX_ShapeRender\n"
             "connect rings.Output -> draw.Shape\n"
             "render draw.Output file=shape.png\n"
             "print rings.Output\n";
    if (kind == "Data")
      return "format 16 12\n"
             "tool grid VessikLantry.VX_DataPatternCreate GridNumberX=3 GridNumberY=2\n"
             "tool math VessikLantry.VX_DataMath Value1Add=0.5\n"
             "connect grid.Output -> math.Data\n"
             "tool pick VessikLantry.VX_DataSelect\n"
             "connect math.Output -> pick.Data\n"
             "print pick.Output\n";
    if (kind == "Region")
      return "format 16 12\n"
             "tool ball VessikLantry.VX_Region3DSphere SoftnessX=0.6\n"
             "tool move VessikLantry.VX_Region3DTransform TransformPositionX=0.5\n"
             "connect ball.Output -> move.Region\n"
             "print move.Output\n";
    // Scene
    return "format 16 12\n"
           "tool cube Import3D File=" + examples + "objects/cube.obj\n"
           "tool grid VessikLantry.VX_DataPatternCreate GridNumberX=2 GridNumberY=2\n"
           "tool dups VessikLantry.VX_DataDuplicate3D\n"
           "connect cube.Output -> dups.SceneInput\n"
           "connect grid.Output -> dups.Data\n"
           "render dups.Data3D file=scene.obj\n"
           "render dups.Data3D file=scene.txt\n"
           "print dups.Data3D\n";
  }

  // Every kind runs its flow, but for "Render": the render command on one tool and an image file.
  std::vector<std::string> Arguments(const std::string& kind) const {
    const std::string out = (m_Folder / "out").string();
    if (kind != "Render") return {"run", m_Flow.string(), "--out", out};
    return {"render", "VessikLantry.VX_Invert", "--in", "Image=" + std::string(TALVIX_SOURCE_DIR) + "/Examples/images/swatch.png",
            "--set", "Alpha=0", "--out", out + "/render.png"};
  }

  RunResult Run(long failAt, long* counted = nullptr) {
    RunResult result = RunArmed(Arguments(GetParam()), failAt, counted);
    for (const auto& entry : fs::directory_iterator(m_Folder / "out")) {
      result.Files.emplace_back(entry.path().filename().string(), ReadWhole(entry.path()));
      fs::remove(entry.path());
    }
    std::sort(result.Files.begin(), result.Files.end());
    return result;
  }

  fs::path m_Folder, m_Flow;
  static std::vector<PluginModule*> s_Modules;
};

std::vector<PluginModule*> ProgramAllocation::s_Modules;

std::string Names(const RunResult& r) {
  std::string names;
  for (const auto& file : r.Files) names += " " + file.first;
  return names;
}

std::string Difference(const RunResult& expected, const RunResult& got) {
  if (got.Out != expected.Out) return "printed\n" + got.Out + "\ninstead of\n" + expected.Out;
  if (Names(got) != Names(expected)) return "files" + Names(got) + " instead of" + Names(expected);
  for (size_t i = 0; i < got.Files.size(); ++i)
    if (got.Files[i] != expected.Files[i]) return "another " + got.Files[i].first;
  return "nothing";
}

bool SaysMemory(const std::string& err) {
  return err.find("out of memory") != std::string::npos || err.find("not enough memory") != std::string::npos;
}

TEST_P(ProgramAllocation, EveryFailedAllocationEndsTheRunWithAMessageOrNotAtAll) {
  long count = 0;
  const RunResult whole = Run(WatchedAllocator::kNever, &count);
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  ASSERT_FALSE(whole.Files.empty() && whole.Out.empty());
  ASSERT_GT(count, 0);
  int failed = 0, faults = 0;
  for (long k = 1; k <= count + 1 && faults < 10; ++k) {
    long counted = 0;
    const RunResult run = Run(k, &counted);
    const std::string what = "allocation " + std::to_string(k) + " of " + std::to_string(count) + ": ";
    if (run.Status == 0) {
      // The failure was absorbed (or came after the last allocation): the result must be whole.
      const bool same = run.Files == whole.Files && run.Out == whole.Out;
      EXPECT_TRUE(same) << what << "succeeded with another result: " << Difference(whole, run) << "\n" << run.Err;
      faults += !same;
    } else {
      ++failed;
      const bool clean = run.Status == 1 && SaysMemory(run.Err) && run.Files.empty();
      EXPECT_TRUE(clean) << what << "status " << run.Status << ", files left:" << Names(run) << ", said:\n"
                         << run.Err;
      faults += !clean;
    }
    if (counted < k) break;  // the run never reached the failing allocation: every k is done
  }
  EXPECT_GT(failed, 0);
  std::cout << GetParam() << ": " << count << " allocations, " << failed << " runs ended for want of memory\n";
}

// A flow's plugin statement while the k-th allocation fails, for every k: the run ends as the run
// without failures did or with status 1 and a message about memory, and leaves the class registry
// as it was; a failure inside the load names the line and the plug-in. The test plug-in is
// unmapped when closed, so every run loads it anew.
TEST(PluginStatementAllocation, MemoryRunningShortWhileLoadingNamesTheLineAndThePlugIn) {
  const fs::path folder = fs::temp_directory_path() / ("talvix-plugin-alloc-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path flow = folder / "load.flow";
  const std::string plugin = DovadoTesting::PluginPath("LoadMemoryProbe");
  std::ofstream(flow) << "plugin " << plugin << "\nformat 16 12\n";
  const std::vector<std::string> args = {"run", flow.string()};
  const std::string loadFailed =
      "dovado: " + flow.string() + ":1: not enough memory to load plug-in \"" + plugin + "\"\n";
  long count = 0;
  const RunResult whole = RunArmed(args, WatchedAllocator::kNever, &count);
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  const size_t entries = ClassRegistry.Entries().size();  // the host's, and the Loader the run entered
  int named = 0, faults = 0;
  for (long k = 1; k <= count + 1 && faults < 10; ++k) {
    long counted = 0;
    const RunResult run = RunArmed(args, k, &counted);
    const bool good = run.Status == 0 ? run.Out == whole.Out && run.Err == whole.Err
                                      : run.Status == 1 && SaysMemory(run.Err);
    EXPECT_TRUE(good) << "allocation " << k << " of " << count << ": status " << run.Status << ", said:\n" << run.Err;
    EXPECT_EQ(ClassRegistry.Entries().size(), entries) << "allocation " << k;
    faults += !good;
    named += run.Err == loadFailed;
    if (counted < k) break;
  }
  EXPECT_GT(named, 0) << "no run said: " << loadFailed;
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramAllocation, ::testing::Values("Image", "Shape", "Data", "Region", "Scene", "Render"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
