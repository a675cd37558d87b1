// Every registered tool of the plug-in, fed a textured frame of either depth into each of its image
// inputs, gives the same pixels on one worker as on eight, and the same pixels as the checksums
// recorded in ToolChecksums.txt. The tools are taken from the registry, so a tool registered later
// is covered at once by the worker comparison; its checksum joins the file when the file is
// recorded again (TALVIX_RECORD_CHECKSUMS=path adds every line to that path).
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "ToolSceneSupport.h"

#ifndef TALVIX_SOURCE_DIR
#define TALVIX_SOURCE_DIR "."
#endif

using namespace Dovado;
using DovadoTesting::Harness;
using DovadoTesting::Held;
using DovadoTesting::Tool;

namespace {

constexpr int kWidth = 53, kHeight = 31;
constexpr const char* kChecksumFile = TALVIX_SOURCE_DIR "/Tests/Code/Talvix/ToolChecksums.txt";

// Gradients, a checker, a soft disc of alpha and a few fully transparent pixels: every branch
// that depends on colour, alpha or position sees more than one case.
FltPixel Texture(int x, int y) {
  const float fx = float(x) / (kWidth - 1), fy = float(y) / (kHeight - 1);
  const float dx = fx - 0.45f, dy = fy - 0.55f;
  const float disc = std::max(0.0f, std::min(1.0f, 1.6f - 3.2f * std::sqrt(dx * dx + dy * dy)));
  FltPixel p;
  p.A = (x % 11 == 3 && y % 7 == 2) ? 0.0f : 0.15f + 0.85f * disc;
  p.R = p.A * fx;
  p.G = p.A * (((x / 4 + y / 4) & 1) ? 0.8f : 0.2f);
  p.B = p.A * (0.5f + 0.5f * std::sin(float(x * 0.37 + y * 0.61)));
  return p;
}

// FNV-1a over the bytes of every pixel (padding after a row's last pixel left out).
uint64_t Checksum(const Image& image) {
  uint64_t hash = 1469598103934665603ull;
  const size_t rowBytes = size_t(image.Width) * size_t(image.PixelStride());
  for (int y = 0; y < image.Height; ++y) {
    const uint8_t* row = image.GetRowPtr(y);
    for (size_t i = 0; i < rowBytes; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  return hash;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// What one render gave, as one line of text: the image's size, depth and checksum; a scene's dump
// checksum; the type of any other value; or the failure.
std::string Outcome(Harness& harness, const Tool& tool, const char* output, double time) {
  try {
    const Held result = harness.Render(tool, output, time);
    if (const Image* image = result.AsImage()) {
      std::ostringstream line;
      line << image->Width << "x" << image->Height << " d" << image->Depth << " " << Hex(Checksum(*image));
      return line.str();
    }
    if (Scene3D* scene = DovadoTesting::AsScene(result)) {
      const std::string text = DovadoTesting::CheckedSceneText(scene);
      uint64_t hash = 1469598103934665603ull;
      for (const char c : text) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
      return "scene " + Hex(hash);
    }
    if (!result) return "nothing";
    return std::string("value ") + result.Get()->GetDataType().Text();
  } catch (const std::exception& failure) {
    return std::string("failed: ") + failure.what();
  }
}

// The tools of the plug-in compiled into this program, by ID.
std::vector<std::string> RegisteredTools() {
  std::vector<std::string> ids;
  for (const Registry* entry : ClassRegistry.Entries()) {
    const std::string id = entry->GetID().Text();
    if (id.rfind("VessikLantry.", 0) != 0 || !entry->IsMenuEntry() || !entry->IsReady()) continue;
    if (!entry->IsKindOf(Operator::ClassID)) continue;
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// One tool on the frame of one depth, rendered on eight workers and on one; the first outcome,
// after checking that the second agrees.
std::string RenderedOnBothCounts(const std::string& id, bool floatFrame) {
  Harness harness(kWidth, kHeight, floatFrame ? DEPTH_Float32 : DEPTH_Int16);
  Image* frame = ToolScenes::ImageOf(kWidth, kHeight, Texture, floatFrame);
  const Tool source = harness.Source(frame);
  frame->Recycle();
  const Tool tool = harness.CreateTool(id.c_str());
  for (Input* input : tool->GetInputs())
    if (input->AcceptsType(CLSID_DataType_Image)) harness.Connect(source, "Output", tool, input->GetID().Text());
  const Output* main = tool->FindMainOutput(1);
  if (!main) return "no main output";
  const char* output = main->GetID().Text();
  std::string eight, one;
  {
    const ToolScenes::Workers workers(8);
    eight = Outcome(harness, tool, output, 1.0);
  }
  {
    // A time of its own: the cache does not know the worker count.
    const ToolScenes::Workers workers(1);
    one = Outcome(harness, tool, output, 2.0);
  }
  EXPECT_EQ(eight, one) << id << (floatFrame ? " float" : " 16-bit") << ": one worker differs from eight";
  return eight;
}

std::map<std::string, std::string> RecordedChecksums() {
  std::map<std::string, std::string> recorded;
  std::ifstream in(kChecksumFile);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    recorded[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return recorded;
}

// The tools are split into shares by their place in the sorted list, each depth and share a test
// of its own, so that no single test runs long under the sanitizers.
constexpr int kShares = 4;

class ToolChecksums : public testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(ToolChecksums, EveryToolGivesTheRecordedPixelsOnOneAndEightWorkers) {
  const bool floatFrame = std::get<0>(GetParam());
  const int share = std::get<1>(GetParam());
  const std::vector<std::string> tools = RegisteredTools();
  ASSERT_FALSE(tools.empty());
  const std::map<std::string, std::string> recorded = RecordedChecksums();
  const char* recordPath = std::getenv("TALVIX_RECORD_CHECKSUMS");
  if (!recordPath) {
    ASSERT_FALSE(recorded.empty()) << "no checksums in " << kChecksumFile;
  }
  std::ostringstream record;
  int compared = 0;
  for (size_t i = size_t(share); i < tools.size(); i += kShares) {
    const std::string key = tools[i] + (floatFrame ? " float" : " int16");
    const std::string outcome = RenderedOnBothCounts(tools[i], floatFrame);
    record << key << "\t" << outcome << "\n";
    const auto found = recorded.find(key);
    if (found == recorded.end()) continue;  // registered after the file was recorded
    EXPECT_EQ(outcome, found->second) << key;
    ++compared;
  }
  if (recordPath) {
    // Every test adds its lines: remove the file before recording it anew.
    std::ofstream out(recordPath, std::ios::app);
    out << record.str();
  } else {
    EXPECT_GT(compared, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndShares, ToolChecksums,
                         testing::Combine(testing::Bool(), testing::Range(0, kShares)),
                         [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
                           return std::string(std::get<0>(info.param) ? "Float" : "Int16") + "Share" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
