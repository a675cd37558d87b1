// Every menu tool of the plug-in, one menu category at a time: built through its entry in exactly
// SizeOf() bytes, rendered once at frame 1 with its defaults (image inputs fed a small 16-bit
// image, then a float one; 3-D inputs a cube; other inputs unset), and deleted, leaving the
// allocator where it was.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Link.h>
#include <Dovado/Memory.h>
#include <Dovado/Operator.h>
#include <Dovado/Registry.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "MenuCategories.h"

using namespace Dovado;

namespace {

std::string Cube() { return std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/cube.obj"; }

// The plug-in's menu tools of exactly this category (the test program's own entries left out),
// each once: a copy of the plug-in that another test left loaded enters the same IDs again.
std::vector<std::string> MenuToolsOf(const std::string& category) {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Registry* entry : ClassRegistry.Entries()) {
    const std::string id = entry->GetID().Text();
    if (!entry->IsMenuEntry() || category != entry->GetCategory()) continue;
    if (id.rfind("TalvixTest.", 0) == 0 || id.rfind("RegistryTest.", 0) == 0) continue;
    if (seen.insert(id).second) ids.push_back(id);
  }
  return ids;
}

// Feeds every image input the image and every 3-D input the cube, then renders the main output.
void RenderOnce(const std::string& id, bool floatImage) {
  DovadoTesting::Harness h(16, 12, floatImage ? DEPTH_Float32 : DEPTH_Int16);
  Image* image = floatImage ? DovadoTesting::MakeFloatImage(16, 12, [](int x, int y) {
    return FltPixel{x / 16.0f, y / 12.0f, 0.25f, 1.0f};
  })
                            : DovadoTesting::MakeImage(16, 12, [](int x, int y) {
                                return Pixel{uint32_t(x * 4000), uint32_t(y * 5000), 16384, 65535};
                              });
  const DovadoTesting::Tool source = h.Source(image);
  image->Recycle();
  const DovadoTesting::Tool cube = h.CreateTool("Import3D");
  cube.Input("File").Set(Cube().c_str());

  const DovadoTesting::Tool tool = h.CreateTool(id.c_str());
  EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(tool.Get())), tool->SizeOf());
  const std::vector<Input*> inputs = tool->GetInputs();
  for (Input* input : inputs) {
    if (input->GetConnected()) continue;
    const ID type = input->GetDataType();
    if (type == CLSID_DataType_Image)
      h.Doc().Connect(source.Output(), input);
    else if (type == CLSID_DataType_3D)
      h.Doc().Connect(cube.Output(), input);
  }
  Output* output = tool->FindMainOutput(1);
  ASSERT_NE(output, nullptr);
  Parameter* result = h.Doc().Render(tool.Get(), output, 1.0);
  // With these defaults every menu tool gives a value.
  EXPECT_NE(result, nullptr) << h.Doc().GetLastError();
  if (result) result->Recycle();
}

class MenuToolsSmoke : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(MenuToolsSmoke, BuildRenderAndDeleteEachToolOfTheCategory) {
  const std::vector<std::string> ids = MenuToolsOf(GetParam().first);
  EXPECT_EQ(int(ids.size()), GetParam().second);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    for (const bool floatImage : {false, true}) {
      const int64_t blocks = Reuser::LiveBlocks(), bytes = Reuser::LiveBytes();
      RenderOnce(id, floatImage);
      EXPECT_EQ(Reuser::LiveBlocks(), blocks) << (floatImage ? "float" : "16-bit");
      EXPECT_EQ(Reuser::LiveBytes(), bytes) << (floatImage ? "float" : "16-bit");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MenuCategories, MenuToolsSmoke, MenuCategories::All(), MenuCategories::Name);

}  // namespace
