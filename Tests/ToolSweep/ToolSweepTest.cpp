// Every menu tool of the plug-in with its main inputs wired by kind (a textured image, a cube
// scene, a data pattern, a primitive shape, a sphere region) and each of its number and point
// inputs in turn set to a hostile value: NaN (as a keyframe), the infinities, ±1e308, ±2^31,
// ±1e9 and 0. Every render must end with a result or with a failure message, and no single
// allocation may ask for more than the limit below (such a request fails as when memory runs
// out, so a tool that asked for it must also fail cleanly). The sanitizer build turns any memory
// fault or undefined behaviour into a failed test.
//
// The work of a render stays small because every amount a typed value sets is bounded, not
// because of a timeout. The whole sweep runs with TALVIX_SWEEP=full (scripts/test --full); by
// default each run takes a few dozen cases of each tool, chosen by a seed that changes daily
// (TALVIX_SWEEP_SEED=N picks one; the seed is printed, so a failure names a run that can be
// repeated).
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Link.h>
#include <Dovado/Operator.h>
#include <Dovado/Registry.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <set>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "WatchedAllocator.h"

#ifndef TALVIX_SOURCE_DIR
#define TALVIX_SOURCE_DIR "."
#endif

namespace {

// No tool on a frame of this sweep's size needs a single block anywhere near this; a larger
// request fails as when memory runs out (WatchedAllocator replaces this program's operator new).
constexpr size_t kAllocationLimit = size_t(1) << 30;
using WatchedAllocator::Largest;

}  // namespace

namespace {

using namespace Dovado;
using DovadoTesting::Harness;
using DovadoTesting::Tool;

constexpr int kWidth = 24, kHeight = 16;

// The hostile values; NaN is given as a keyframe, the others as static values.
struct Hostile {
  const char* name;
  double value;
  bool keyed;
};

const std::vector<Hostile>& HostileValues() {
  static const std::vector<Hostile> values = {
      {"nan", std::numeric_limits<double>::quiet_NaN(), true},
      {"inf", std::numeric_limits<double>::infinity(), false},
      {"-inf", -std::numeric_limits<double>::infinity(), false},
      {"1e308", 1e308, false},
      {"-1e308", -1e308, false},
      {"2^31", 2147483648.0, false},
      {"-2^31", -2147483648.0, false},
      {"1e9", 1e9, false},
      {"-1e9", -1e9, false},
      {"0", 0.0, false}};
  return values;
}

// The menu tools of the plug-in (the test programs' own entries left out), each once.
std::vector<std::string> SweptTools() {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Registry* entry : ClassRegistry.Entries()) {
    const std::string id = entry->GetID().Text();
    const std::string category = entry->GetCategory();
    if (!entry->IsMenuEntry() || category.rfind("Talvix", 0) != 0) continue;
    if (seen.insert(id).second) ids.push_back(id);
  }
  return ids;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Which of the cases this run takes: all of them, or at most kCasesPerRun of each tool, chosen
// by the seed.
struct Selection {
  static constexpr size_t kCasesPerRun = 48;
  bool full = false;
  uint64_t seed = 0;

  static Selection FromEnvironment() {
    Selection s;
    const char* sweep = std::getenv("TALVIX_SWEEP");
    s.full = sweep && std::string(sweep) == "full";
    const char* seed = std::getenv("TALVIX_SWEEP_SEED");
    if (seed && *seed) {
      s.seed = std::strtoull(seed, nullptr, 10);
    } else {
      const auto hours = std::chrono::duration_cast<std::chrono::hours>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
      s.seed = uint64_t(hours / 24);
    }
    return s;
  }

  // The cases (input index, value index) of a tool with this many inputs, in the order to run.
  std::vector<std::pair<size_t, size_t>> Cases(const std::string& tool, size_t inputs, size_t values) const {
    std::vector<std::pair<size_t, size_t>> cases;
    for (size_t i = 0; i < inputs; ++i)
      for (size_t v = 0; v < values; ++v) cases.emplace_back(i, v);
    if (full || cases.size() <= kCasesPerRun) return cases;
    // A seeded shuffle (FNV-1a of the tool's ID, then SplitMix64): the same choice on every platform.
    uint64_t state = seed ^ 0xCBF29CE484222325ull;
    for (const char c : tool) state = (state ^ uint8_t(c)) * 0x100000001B3ull;
    const auto next = [&state] {
      uint64_t z = (state += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
    };
    for (size_t i = cases.size() - 1; i > 0; --i) std::swap(cases[i], cases[size_t(next() % (i + 1))]);
    cases.resize(kCasesPerRun);
    std::sort(cases.begin(), cases.end());
    return cases;
  }
};

// A document holding the tool under test and one source of each kind wired to its inputs.
class SweepScene {
 public:
  explicit SweepScene(const std::string& id) : m_Harness(kWidth, kHeight), m_Tool(m_Harness.CreateTool(id.c_str())) {
    Image* image = DovadoTesting::MakeImage(kWidth, kHeight, [](int x, int y) {
      const bool check = ((x / 4) + (y / 4)) % 2 != 0;
      return Pixel{uint32_t(x * 2700), uint32_t(y * 4000), check ? 52000u : 9000u,
                   uint32_t(x < 3 && y < 3 ? 0 : 65535)};
    });
    const Tool source = m_Harness.Source(image);
    image->Recycle();
    const Tool cube = m_Harness.CreateTool("Import3D");
    cube.Input("File").Set((std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/cube.obj").c_str());
    const Tool data = m_Harness.CreateTool("VessikLantry.VX_DataPatternCreate");
    const Tool shape = m_Harness.CreateTool("VessikLantry.VX_ShapePrimitiveCreate");
    const Tool region = m_Harness.CreateTool("VessikLantry.VX_Region3DSphere");
    const std::vector<Output*> sources = {source.Output(), cube.Output(), data.Output(), shape.Output(),
                                          region.Output()};
    // Each input that takes one of the sources' kinds gets it; a connection an input refuses
    // leaves it unset.
    for (Input* input : m_Tool->GetInputs()) {
      if (input->IsNest() || input->GetConnected()) continue;
      for (Output* output : sources) {
        if (!input->AcceptsType(output->GetDataType())) continue;
        std::string ignored;
        if (m_Harness.Doc().Connect(output, input, &ignored)) break;
      }
    }
  }

  // The unconnected number and point inputs, by ID: one may show, hide or replace another, so
  // each case looks its input up again.
  std::vector<std::string> SweptInputs() const {
    std::vector<std::string> ids;
    for (Input* input : m_Tool->GetInputs()) {
      if (input->IsNest() || input->GetConnected()) continue;
      const ID type = input->GetDataType();
      if (type == CLSID_DataType_Number || type == CLSID_DataType_Point) ids.push_back(input->GetID().Text());
    }
    return ids;
  }

  // Sets the input to the value, renders the main output at frame 1 and puts the input back.
  // Gives a description of what went wrong, or an empty text.
  std::string RenderWith(const std::string& inputID, const Hostile& hostile) {
    Input* input = m_Tool->FindInput(inputID.c_str());
    if (!input) return "";  // a change before removed it
    Parameter* before = input->GetValueAt(1.0);
    Parameter* value = input->GetDataType() == CLSID_DataType_Point
                           ? static_cast<Parameter*>(new Point(hostile.value, -hostile.value))
                           : new Number(hostile.value);
    if (hostile.keyed)
      input->SetKey(value, 1.0);
    else
      input->SetValue(value, TIME_UNDEFINED);
    value->Recycle();

    std::string problem;
    Output* output = m_Tool->FindMainOutput(1);
    if (output) {
      m_Harness.Doc().Invalidate(m_Tool.Get());
      try {
        Parameter* result = m_Harness.Doc().Render(m_Tool.Get(), output, 1.0);
        if (result)
          result->Recycle();
        else if (m_Harness.Doc().GetLastError().empty())
          problem = "no result and no message";
      } catch (const std::exception& e) {
        problem = std::string("the render threw: ") + e.what();
      }
    }
    input->RemoveKeys();
    if (before) {
      input->SetValue(before, TIME_UNDEFINED);
      before->Recycle();
    }
    return problem;
  }

 private:
  Harness m_Harness;
  Tool m_Tool;
};

class ToolSweep : public testing::TestWithParam<std::string> {};

TEST_P(ToolSweep, HostileNumbersEndInAResultOrAMessage) {
  WatchedAllocator::FailAbove = kAllocationLimit;
  const Selection selection = Selection::FromEnvironment();
  if (!selection.full) std::cout << "sweep seed " << selection.seed << " (TALVIX_SWEEP_SEED)\n";
  const std::string& id = GetParam();
  SweepScene scene(id);
  const std::vector<std::string> inputs = scene.SweptInputs();
  const std::vector<Hostile>& values = HostileValues();
  // A sanitizer report ends the program: TALVIX_SWEEP_TRACE=1 names each case before it runs.
  const bool trace = std::getenv("TALVIX_SWEEP_TRACE") != nullptr;
  for (const auto& c : selection.Cases(id, inputs.size(), values.size())) {
    const std::string& input = inputs[c.first];
    const Hostile& hostile = values[c.second];
    if (trace) std::cout << input << " = " << hostile.name << std::endl;
    Largest = 0;
    const std::string problem = scene.RenderWith(input, hostile);
    const size_t largest = Largest;
    EXPECT_EQ(problem, "") << input << " = " << hostile.name;
    EXPECT_LE(largest, kAllocationLimit) << input << " = " << hostile.name << " asked for " << largest
                                         << " bytes at once";
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolSweep, testing::ValuesIn(SweptTools()), TestName);

}  // namespace
