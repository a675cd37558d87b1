/*
 * Builds the parameter declarations of an effect: each Add method makes a KParameter with its
 * value type and control, fills the defaults and extra fields that control needs, writes the
 * default into the effect's variable where one is given, and appends the parameter with AddLast.
 * Slider and screw methods only pick the control for the shared number builders, and image, matte,
 * data, shape and 3-D region inputs go through AddObject. Text and file-name declarations keep
 * their default text without writing it to the variable.
 */
#include "KParameterList.h"

#include <cstring>
#include <memory>

namespace {

// Leaves a null target alone, so a declaration without an effect variable keeps its default only
// in the parameter.
template <class T>
void WriteDefault(T* target, const T& value) {
  if (target) *target = value;
}

}  // namespace

// Parameters are built under a unique_ptr and appended last: one whose making runs out of memory
// half-way is freed, and one appended belongs to the list.
KParameter* KParameterList::Append(KParameter* parameter) {
  // Returns the same parameter so callers can set further fields on it after it is in the list.
  AddLast(parameter);
  return parameter;
}

// Group starts and ends, chapters, buttons and labels carry no value type and no target, so
// nothing is written for them.
KParameter* KParameterList::GroupStart(const char* label, uint32_t id, uint32_t flags) {
  return Append(new KParameter(label, id, flags, KPT_None, KCT_GroupStart, nullptr));
}

KParameter* KParameterList::GroupEnd() { return Append(new KParameter("", 0, 0, KPT_None, KCT_GroupEnd, nullptr)); }

KParameter* KParameterList::AddChapter(const char* label) {
  return Append(new KParameter(label, 0, 0, KPT_None, KCT_Chapter, nullptr));
}

// The label is empty and the id 0, so the standard code alone tells this parameter apart;
// defaultValue holds the int as a float.
KParameter* KParameterList::AddStandard(int* target, int defaultValue, KParameterStandard code, uint32_t flags) {
  auto p = std::make_unique<KParameter>("", 0, flags, KPT_Standard, KCT_Standard, target);
  p->defaultValue = float(defaultValue);
  p->standard = code;
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

// The angle type enum is stored as a plain int next to the float default.
KParameter* KParameterList::AddAngle(float* target, float defaultValue, const char* label, uint32_t id,
                                     uint32_t flags, KAngleType angleType) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Float, KCT_Angle, target);
  p->defaultValue = defaultValue;
  p->angleType = angleType;
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddButton(const char* label, uint32_t id, uint32_t flags) {
  return Append(new KParameter(label, id, flags, KPT_None, KCT_Button, nullptr));
}

// Names are taken from the array until count is reached, a null entry or the "[end]" marker,
// whichever comes first: {"Low", "High", "[end]", "X"} with count 4 gives two names. The control
// comes from the caller, so one name list serves different choice controls.
KParameter* KParameterList::AddChoice(KControlType control, int* target, int defaultValue, const char* label,
                                      uint32_t id, uint32_t flags, const char* const* names, int count) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Int, control, target);
  p->defaultValue = float(defaultValue);
  for (int i = 0; i < count && names[i] && std::strcmp(names[i], "[end]") != 0; ++i)
    p->names.AddLast(new KName(names[i]));
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddButtonsChannel(int* target, int defaultValue, const char* label, uint32_t id,
                                              uint32_t flags) {
  // Five channel names, closed by the "[end]" marker.
  return AddButtons(target, defaultValue, label, id, flags, "Red", "Green", "Blue", "Alpha", "Lumin.", "[end]");
}

// Stores 1 or 0 as the float default, and the column count as a float.
KParameter* KParameterList::AddCheckbox(bool* target, bool defaultValue, const char* label, uint32_t id,
                                        uint32_t flags, int columns) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Bool, KCT_Checkbox, target);
  p->defaultValue = defaultValue ? 1.0f : 0.0f;
  p->columns = float(columns);
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddColor(KColor* target, const KColor& defaultValue, const char* label, uint32_t id,
                                     uint32_t flags) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Color, KCT_Color, target);
  // An id ending in "R" gives the green, blue and alpha ids ending in "G", "B" and "A".
  p->ids[1] = id - 11;
  // With a red id of 100 this gives green 89, blue 84 and alpha 83.
  p->ids[2] = id - 16;
  p->ids[3] = id - 17;
  p->defaultColor = defaultValue;
  // Colours, curves, 3-D points, ranges and transformations each call TakeControlGroup; text
  // parameters use the same field for a line count instead.
  p->controlGroup = TakeControlGroup();
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddCurve(KLookUpTable** target, const char* label, uint32_t id, uint32_t flags,
                                     const KColor& colour) {
  // The colour argument goes into defaultColor, and the effect's table pointer is set to null at
  // declaration.
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Curve, KCT_Curve, target);
  p->defaultColor = colour;
  p->controlGroup = TakeControlGroup();
  WriteDefault<KLookUpTable*>(target, nullptr);
  return Append(p.release());
}

// The variable is nulled before the parameter is made, so it is null even when making the
// parameter throws.
KParameter* KParameterList::AddObject(KParameterType type, KControlType control, void** target, const char* label,
                                      uint32_t id, uint32_t flags) {
  WriteDefault<void*>(target, nullptr);
  return Append(new KParameter(label, id, flags, type, control, target));
}

KParameter* KParameterList::AddData(void** target, const char* label, uint32_t id, uint32_t flags) {
  return AddObject(KPT_Data, KCT_Data, target, label, id, flags);
}

// The default text stays in the declaration and the variable is not written; a null filter adds no
// name, otherwise the filter is the parameter's only name.
KParameter* KParameterList::AddFilename(Dovado::StringT<char>* target, const Dovado::StringT<char>& defaultValue,
                                        const char* label, uint32_t id, uint32_t flags, const char* filter) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Text, KCT_Filename, target);
  p->defaultText = defaultValue;
  if (filter) p->names.AddLast(new KName(filter));
  return Append(p.release());
}

KParameter* KParameterList::AddImage(void** target, const char* label, uint32_t id, uint32_t flags) {
  return AddObject(KPT_Image, KCT_Image, target, label, id, flags);
}

KParameter* KParameterList::AddLabel(const char* label, uint32_t id, uint32_t flags) {
  return Append(new KParameter(label, id, flags, KPT_None, KCT_Label, nullptr));
}

// A matte declares an image value with the matte control.
KParameter* KParameterList::AddMatte(void** target, const char* label, uint32_t id, uint32_t flags) {
  return AddObject(KPT_Image, KCT_Matte, target, label, id, flags);
}

// The point type is kept as an int beside the two-component default.
KParameter* KParameterList::AddPoint(KVector2* target, const KVector2& defaultValue, const char* label, uint32_t id,
                                     uint32_t flags, KPointType pointType) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Point, KCT_Point, target);
  p->defaultPoint = defaultValue;
  p->pointType = pointType;
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddPoint3D(KVector3* target, const KVector3& defaultValue, const char* label,
                                       uint32_t id, uint32_t flags) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Point3D, KCT_Point3D, target);
  p->defaultPoint3D = defaultValue;
  p->controlGroup = TakeControlGroup();
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

// The upper end's id goes to ids[1] and its label becomes the parameter's only name; the bounds
// arrive as double and are kept as float.
KParameter* KParameterList::AddRange(KRange* target, KRange defaultValue, const char* label, const char* upperLabel,
                                     uint32_t id, uint32_t upperId, uint32_t flags, double minimum, double maximum) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Range, KCT_Range, target);
  p->ids[1] = upperId;
  p->defaultRange = defaultValue;
  p->controlGroup = TakeControlGroup();
  p->minimum = float(minimum);
  p->maximum = float(maximum);
  p->names.AddLast(new KName(upperLabel));
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddRegion3D(void** target, const char* label, uint32_t id, uint32_t flags) {
  return AddObject(KPT_Region3D, KCT_Region3D, target, label, id, flags);
}

KParameter* KParameterList::AddShape(void** target, const char* label, uint32_t id, uint32_t flags) {
  return AddObject(KPT_Shape, KCT_Shape, target, label, id, flags);
}

// Shared by sliders and screws: the caller picks the control, and the double bounds are narrowed
// to float, so 0.1 keeps only float precision.
KParameter* KParameterList::AddNumber(KControlType control, float* target, float defaultValue, const char* label,
                                      uint32_t id, uint32_t flags, double minimum, double maximum) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Float, control, target);
  p->defaultValue = defaultValue;
  p->minimum = float(minimum);
  p->maximum = float(maximum);
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

// The int default and bounds are held as float, exact only up to 16777216 in magnitude: a bound of
// 16777217 is stored as 16777216.
KParameter* KParameterList::AddNumberInt(KControlType control, int* target, int defaultValue, const char* label,
                                         uint32_t id, uint32_t flags, int minimum, int maximum) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Int, control, target);
  p->defaultValue = float(defaultValue);
  p->minimum = float(minimum);
  p->maximum = float(maximum);
  WriteDefault(target, defaultValue);
  return Append(p.release());
}

KParameter* KParameterList::AddSlider(float* target, float defaultValue, const char* label, uint32_t id,
                                      uint32_t flags, double minimum, double maximum) {
  return AddNumber(KCT_Slider, target, defaultValue, label, id, flags, minimum, maximum);
}

KParameter* KParameterList::AddSliderInt(int* target, int defaultValue, const char* label, uint32_t id,
                                         uint32_t flags, int minimum, int maximum) {
  return AddNumberInt(KCT_Slider, target, defaultValue, label, id, flags, minimum, maximum);
}

// Seeds start at 0 and run from 0 to 32768 on an int slider.
KParameter* KParameterList::AddSliderSeed(int* target, const char* label, uint32_t id, uint32_t flags) {
  return AddNumberInt(KCT_Slider, target, 0, label, id, flags, 0, 32768);
}

// The screw control, with the same float storage as a slider.
KParameter* KParameterList::AddScrew(float* target, float defaultValue, const char* label, uint32_t id,
                                     uint32_t flags, double minimum, double maximum) {
  return AddNumber(KCT_Screw, target, defaultValue, label, id, flags, minimum, maximum);
}

KParameter* KParameterList::AddScrewInt(int* target, int defaultValue, const char* label, uint32_t id,
                                        uint32_t flags, int minimum, int maximum) {
  return AddNumberInt(KCT_Screw, target, defaultValue, label, id, flags, minimum, maximum);
}

// The line count goes into controlGroup instead of a group from TakeControlGroup, and the default
// text is not written to the variable.
KParameter* KParameterList::AddText(Dovado::StringT<char>* target, const Dovado::StringT<char>& defaultValue,
                                    const char* label, uint32_t id, uint32_t flags, int lines) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Text, KCT_Text, target);
  p->defaultText = defaultValue;
  p->controlGroup = lines;
  return Append(p.release());
}

// Keeps the transformation type and default, takes a control group, and writes the default to the
// variable.
KParameter* KParameterList::AddTransformation(KTransformation* target, const KTransformation& defaultValue,
                                              const char* label, uint32_t id, uint32_t flags,
                                              KTransformationType transformationType) {
  auto p = std::make_unique<KParameter>(label, id, flags, KPT_Transformation, KCT_Transformation, target);
  p->defaultTransformation = defaultValue;
  p->transformationType = transformationType;
  p->controlGroup = TakeControlGroup();
  WriteDefault(target, defaultValue);
  return Append(p.release());
}
