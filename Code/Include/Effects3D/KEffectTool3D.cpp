/*
 * Applies weld, normal smoothing and normal flipping to each incoming mesh. ProcessGeometry lends
 * the mesh to data.input and builds a K3ObjectTool from data. The constructor copies the mesh in,
 * then runs each checked operation in a fixed order. The input pointer is cleared afterwards so
 * data does not keep the mesh between calls.
 */
#include "Effects3D/KEffectTool3D.h"

#include "KCore.h"

K3ObjectTool::K3ObjectTool(K3ObjectToolData& data) {
  // Runs before the mesh is added, so the data is prepared before any operation reads it.
  data.PreProces();
  // With no input the object stays empty, and the enabled operations then run on an empty mesh.
  if (data.input) Add(data.input);
  // The order is fixed: weld, then smooth, then flip, each acting on the mesh the previous step
  // left.
  if (data.weld) VerticesWeld(data.weldDistance, data.weldMeasure);
  if (data.smooth) NormalsSmooth(data.smoothAngle, data.smoothAmount);
  if (data.flip) NormalsFlip();
}

KEffectTool3D::KEffectTool3D() {
  parameters.AddRegion3D(reinterpret_cast<void**>(&data.region), "Region", 2, KPFL_MainInput);
  parameters.AddChapter("Tool");
  parameters.AddCheckbox(&data.weld, false, "Do Weld", KId("Weld"), 0, 1);
  parameters.AddButtons(&data.weldMeasure, 0, "Weld Measure", KId("WMea"), KPFL_Notify, "World Space", "Local Space",
                        "[end]");
  parameters.AddSlider(&data.weldDistance, 0.0001f, "Weld Distance", KId("WDis"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddCheckbox(&data.smooth, false, "Do Smooth", KId("Smoo"), 0, 1);
  parameters.AddSlider(&data.smoothAngle, 10.0f, "Smooth Angle", KId("SAng"), 0, 0.0, 180.0);
  parameters.AddSlider(&data.smoothAmount, 1.0f, "Smooth Amount", KId("SAmo"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&data.flip, false, "Do Flip Normals", KId("Flip"), 0, 1);
}

const char* KEffectTool3D::Category() { return "Talvix\\3D"; }

const char* KEffectTool3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3Tool";
    case KPN_Help: return "Tools to manipulate an object";
    default: return "Tool 3D";
  }
}

K3Object* KEffectTool3D::ProcessGeometry(K3Object* mesh) {
  // The mesh is only lent for the build: it is set right before the constructor and reset to
  // nullptr right after.
  data.input = mesh;
  K3Object* result = new K3ObjectTool(data);
  data.input = nullptr;
  return result;
}
