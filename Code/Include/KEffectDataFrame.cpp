/*
 * Parameter builders shared by the data tools. AddFrame registers the data input, a chapter and an
 * optional channel filter text. AddModeButtons adds the Replace/Add/Multiply choice.
 * AddRangeGroups adds five min/max groups. Each builder binds its parameters to fields that the
 * caller passes by pointer.
 */
#include "KEffectDataFrame.h"

#include "KDataRecords.h"
#include "KParameterType.h"

void KEffectDataFrame::AddFrame(const char* chapter, Dovado::StringT<char>* filter, const char* filterLabel,
                               const char* defaultFilter) {
  // The data input is registered first, with id 1, before the chapter.
  parameters.AddData(reinterpret_cast<void**>(&input), "Data", 1, 0x8);
  parameters.AddChapter(chapter);
  if (filter) {
    *filter = defaultFilter;
    parameters.AddText(filter, defaultFilter, filterLabel, KId("CNam"), 0x0, 1);
  }
}

void KEffectDataFrame::AddModeButtons(int* mode) {
  parameters.AddButtons(mode, 0, "Type", KId("Type"), 0x1, "Replace", "Add", "Multiply", "[end]");
}

void KEffectDataFrame::AddRangeGroups(KDataEffectRangeData* range, unsigned vector3MinId, unsigned vector3MaxId) {
  // Each group keeps its minimum and maximum together; the defaults are 0 to 10 for integers and 0
  // to 1 for the other types.
  parameters.GroupStart("Integer", KId("Inte"), 0x0);
  parameters.AddSliderInt(&range->intMin, 0, "Integer Minimum", KId("InMi"), 0xc00, 1, 100);
  parameters.AddSliderInt(&range->intMax, 10, "Integer Maximum", KId("InMa"), 0xc00, 1, 100);
  parameters.GroupEnd();
  parameters.GroupStart("Float", KId("Floa"), 0x0);
  parameters.AddSlider(&range->floatMin, 0.0f, "Float Minimum", KId("FlMi"), 0xc00, 0, 10);
  parameters.AddSlider(&range->floatMax, 1.0f, "Float Maximum", KId("FlMa"), 0xc00, 0, 10);
  parameters.GroupEnd();
  parameters.GroupStart("Vector 2", KId("Vec2"), 0x0);
  parameters.AddPoint(&range->vector2Min, KVector2(0, 0), "Vector2 Minimum", KId("V2Mi"), 0x0, KPOT_Frame);
  parameters.AddPoint(&range->vector2Max, KVector2(1, 1), "Vector2 Maximum", KId("V2Ma"), 0x0, KPOT_Frame);
  parameters.GroupEnd();
  parameters.GroupStart("Vector 3", KId("Vec3"), 0x0);
  // Only the Vector 3 ends take ids from the caller; the ids of every other group are fixed here.
  parameters.AddPoint3D(&range->vector3Min, KVector3(0, 0, 0), "Vector3 Minimum", vector3MinId, 0x0);
  parameters.AddPoint3D(&range->vector3Max, KVector3(1, 1, 1), "Vector3 Maximum", vector3MaxId, 0x0);
  parameters.GroupEnd();
  parameters.GroupStart("Color", KId("Colo"), 0x0);
  parameters.AddColor(&range->colorMin, KColor(0, 0, 0, 0), "Color Minimum", KId("CoMi"), 0x0);
  parameters.AddColor(&range->colorMax, KColor(1, 1, 1, 1), "Color Maximum", KId("CoMa"), 0x0);
  parameters.GroupEnd();
}
