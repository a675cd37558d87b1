// Scene checks for tests: geometry built again and from copies gives the same text.
#include "Dovado/Scene3DTools.h"
#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

using namespace Dovado;

namespace {

std::string BuiltText(SurfaceData3D& data) {
  std::vector<Geometry3D*> list;
  TagList tags;
  data.CreateGeometryTagList(list, tags);
  std::string text;
  for (Geometry3D* g : list) {
    // A null entry leaves a marker, so two builds with different numbers of nulls still differ in
    // text. Each geometry is recycled once its text is taken.
    text += g ? GeometryToText(*g, true) : std::string("(null geometry)\n");
    if (g) g->Recycle();
  }
  return text;
}

void CheckNode(Node3D* node, const std::string& where) {
  if (auto* data = dynamic_cast<SurfaceData3D*>(node->GetData())) {
    const std::string first = BuiltText(*data);
    // Both builds run on the same data, so a build that changes the data or depends on an earlier
    // build shows up here.
    if (BuiltText(*data) != first) throw HarnessError(where + ": a second build gives other geometry");
    TagList tags;
    Data3D* copy = data->CopyTagList(tags);
    auto* surfaceCopy = dynamic_cast<SurfaceData3D*>(copy);
    if (!surfaceCopy) {
      // A copy of the wrong type is released before the throw.
      if (copy) copy->Recycle();
      throw HarnessError(where + ": the surface data gives no copy");
    }
    const std::string copied = BuiltText(*surfaceCopy);
    copy->Recycle();
    if (copied != first) throw HarnessError(where + ": a copy of the data builds other geometry");
  }
  for (int i = 0; i < node->GetNumChildren(); ++i)
    CheckNode(node->GetChild(i), where + "/" + std::to_string(i));
}

}  // namespace

std::string CheckedSceneText(Scene3D* scene) {
  if (!scene) throw HarnessError("no scene");
  // A scene with no root node skips the checks and is dumped as it is.
  if (scene->GetRootNode()) CheckNode(scene->GetRootNode(), "root");
  return SceneToText(scene, true);
}

}  // namespace DovadoTesting
