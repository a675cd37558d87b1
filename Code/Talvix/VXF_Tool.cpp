/*
 * Builds a host operator's controls and outputs from the parameters and outputs that a KEffect
 * declares. AddEffectInputs is the entry point: it stores the host target (an operator or a 3D
 * input set), walks the parameters in declaration order and sends each to an AddInput_* builder by
 * control kind. Each builder fills a TagList and passes it to AddInput_Basic, which registers it
 * with whichever host is set. Record keeps every created input with its parameter and component
 * index, so ShowInputs can reach them later. Standard inputs are created at most once and cached
 * in member pointers, and builders share lastPointInput, rectangleGroup, nextInputID and
 * outputCounter, so call order decides centring, grouping and output numbering.
 */
#include "VXF_Tool.h"

#include <Dovado/Link.h>
#include <Dovado/Operator.h>
#include <Dovado/Operator3D.h>
#include <Dovado/Parameter.h>
#include <Dovado/Tags.h>

#include <cmath>

#include "KEffect.h"
#include "KParameter.h"

using Dovado::ID;
using Dovado::Input;
using Dovado::Output;
using Dovado::TagList;

namespace {

// Input attributes that the host headers leave unnamed; their values are passed as given.
constexpr uint32_t kInpConnection = 0x10030004;
constexpr uint32_t kInpNotifyRefresh = 0x1003000E;
constexpr uint32_t kInpPassive = 0x10030000;
constexpr uint32_t kInpMultiButtonShow = 0x1005000C;
constexpr uint32_t kInpLines = 0x10050000;
constexpr uint32_t kInpOption1 = 0x10050002;
constexpr uint32_t kInpOption2 = 0x10050004;
constexpr uint32_t kInpAngleSteps = 0x10040003;
constexpr uint32_t kInpColumnWidth = 0x20040007;

// Data types for the object links. AddObjectInput and AddOutput use the same IDs, so an input and
// an output of one kind carry the same type.
constexpr ID kDataType{"VessikLantry.VX_DataParameter"};
constexpr ID kShapeType{"VessikLantry.VX_ShapeParameter"};
constexpr ID kRegionType{"VessikLantry.VX_Region3DParameter"};

// Time argument that AddMultiThreadingInput passes to SetValue when a later declaration overrides
// the multi-threading default.
constexpr double kUnsetTime = -2000000000.0;

// Every input's tag list starts with its data type. A null control adds no control tag, so
// AddObjectInput and AddInput_Matte can add one only under their own conditions.
TagList Typed(const ID& type, const ID& control) {
  TagList tags{{Dovado::LINK_DataType, type}};
  if (!control.IsNull()) tags.Add(Dovado::INP_InputControl, control);
  return tags;
}

// Each name becomes one item, in order, so item i stands for value i. That is why callers set
// MaxAllowed to the count minus one; three names allow 0 to 2.
void AddItems(TagList& tags, const std::vector<const char*>& names) {
  for (const char* name : names) tags.Add(Dovado::INP_ItemName, name);
}

// A name with no text becomes an empty string rather than being dropped, so item positions stay
// lined up with the values they select.
std::vector<const char*> Names(const KNameList& list) {
  std::vector<const char*> names;
  for (const KName* n = list.First(); n; n = KNameList::Next(n)) names.push_back(n->name.Get() ? n->name.Get() : "");
  return names;
}

// The label of one component: the parameter's label followed by a suffix.
KString Suffixed(const KString& label, const char* suffix) {
  // A null label gives only the suffix. "Centre" with " X" gives "Centre X"; the colour suffixes
  // have no leading space, so "Tint" gives "TintRed".
  KString text;
  text.Concatenate(label.Get() ? label.Get() : "", suffix);
  return text;
}

// kOwnDefault means no value was given, and only then do Own and OwnSwitch use the caller's
// default. OwnSwitch reads any given value above 0.5 as on: 1.0 is true, 0.3 is false.
bool IsOwn(float value) { return value == KTool::kOwnDefault; }
float Own(float value, float own) { return IsOwn(value) ? own : value; }
bool OwnSwitch(float value, bool own) { return IsOwn(value) ? own : value > 0.5f; }

// Transformation parts: which types make them.
bool MakesPart(int type, int part) {
  // Parts 0–2 are position, 3 the rotation order, 4–6 the rotation angles, 7 the scale lock and
  // 8–10 the scale axes. For example KTT_Scale makes part 8 but not part 4, and any unlisted type
  // makes no part.
  const bool position = part <= 2, rotation = part >= 3 && part <= 6, scale = part >= 7;
  switch (type) {
    case KTT_All:
    case KTT_AllToo:
      return true;
    case KTT_PositionRotation:
      return position || rotation;
    case KTT_Scale:
      return scale;
    case KTT_Rotation:
      return rotation;
    default:
      return false;
  }
}

// Entry i is item i of the rotation-order buttons and is paired with kRotationIcons[i].
const char* const kRotationOrders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
// Icon names live in the input's attributes by pointer, so they must be static.
const char* const kRotationIcons[6][2] = {
    {"Icons.Rotation.XYZ.1", "Icons.Rotation.XYZ.2"}, {"Icons.Rotation.XZY.1", "Icons.Rotation.XZY.2"},
    {"Icons.Rotation.YXZ.1", "Icons.Rotation.YXZ.2"}, {"Icons.Rotation.YZX.1", "Icons.Rotation.YZX.2"},
    {"Icons.Rotation.ZXY.1", "Icons.Rotation.ZXY.2"}, {"Icons.Rotation.ZYX.1", "Icons.Rotation.ZYX.2"}};
// Indexed by part number, in the same layout that MakesPart tests.
const char* const kTransformationSuffixes[KTool::kTransformationParts] = {
    " Position X", " Position Y", " Position Z", " Rotation Order", " Rotation X", " Rotation Y",
    " Rotation Z", " Scale Lock", " Scale X",    " Scale Y",        " Scale Z"};

}  // namespace

// ---------------------------------------------------------------- walking the declarations

void KTool::AddEffectInputs(Dovado::ThreadedOperator* op, KEffect* e) {
  // Sets the operator route before the walk. Each helper tries hostOperator first and only then
  // hostInputs.
  hostOperator = op;
  AddEffectInputs(e);
}

// The input-set route; the main image input and every output need hostOperator, so they are not
// made on this route.
void KTool::AddEffectInputs(Dovado::Inputs3D* set, KEffect* e) {
  hostInputs = set;
  AddEffectInputs(e);
}

// A null effect adds nothing and leaves the stored effect unchanged. Declared parameters come
// first, then the VX page, then fixed inputs: channels unless resizing, the kind-specific inputs,
// trails only when the effect neither is a source nor resizes, and multi-threading. The effect's
// own standard parameters come after these. Standard inputs are cached, so a declared one made
// here already reuses that input, and for multi-threading it replaces the default. Outputs come
// last.
void KTool::AddEffectInputs(KEffect* e) {
  if (!e) return;
  effect = e;
  for (KParameter* p = effect->FirstParameter(); p; p = p->Next()) AddParameterInputs(*p);
  AddControlPageVX();
  const bool source = effect->GetFlag(KPF_Source);
  const bool resize = effect->GetFlag(KPF_Resize);
  if (!resize) AddInputVX(KPS_RGBA, kOwnDefault);
  AddKindInputs();
  if (!source && !resize) AddInputVX(KPS_Trails, kOwnDefault);
  AddInputVX(KPS_MultiThreading, kOwnDefault);
  AddStandardParameters();
  AddImageOutputs();
  AddDeclaredOutputs();
  // Only process type 11 sets shapeFlag; nothing here clears it.
  if (effect->ProcessType() == 11) shapeFlag = true;
}

// Single-input kinds are recorded as component 0. Colour, range, 3D point and transformation
// record each slot with its index. Chapters and group ends make no input and are not recorded.
void KTool::AddParameterInputs(KParameter& p) {
  const KString& label = p.label;
  switch (p.control) {
    case KCT_Chapter:
      AddChapter(label);
      break;
    case KCT_GroupStart:
      // The nest input is recorded like any other, so ShowInputs also shows or hides the group
      // itself.
      Record(AddGroupStart(p.label, p.Id(), p.flags), &p, 0);
      break;
    case KCT_GroupEnd:
      AddGroupEnd();
      break;
    case KCT_Angle:
      Record(AddInput_Angle(label, p.flags, p.defaultValue), &p, 0);
      break;
    case KCT_Button:
      Record(AddInput_Button(label, p.flags), &p, 0);
      break;
    case KCT_Buttons:
      Record(AddInput_Buttons(label, p.flags, p.defaultValue, Names(p.names)), &p, 0);
      break;
    case KCT_Checkbox:
      Record(AddInput_Checkbox(label, p.flags, p.defaultValue > 0.5f, p.columns), &p, 0);
      break;
    case KCT_Curve:
      Record(AddInput_Curve(label, p.flags, p.controlGroup), &p, 0);
      break;
    case KCT_Data:
      Record(AddInput_Data(label, p.flags, p.Id()), &p, 0);
      break;
    case KCT_Filename:
      Record(AddInput_Filename(label, p.flags, p.defaultText.c_str()), &p, 0);
      break;
    case KCT_Image:
      Record(AddInput_Image(label, p.flags, p.Id()), &p, 0);
      break;
    case KCT_Label:
      Record(AddInput_Label(label, p.flags), &p, 0);
      break;
    case KCT_List:
      Record(AddInput_List(label, p.flags, p.defaultValue, Names(p.names)), &p, 0);
      break;
    case KCT_Matte:
      Record(AddInput_Matte(label, p.flags), &p, 0);
      break;
    case KCT_Point:
      Record(AddInput_Point(label, p.flags, p.defaultPoint), &p, 0);
      break;
    case KCT_Region3D:
      Record(AddInput_Region3D(label, p.flags, p.Id()), &p, 0);
      break;
    case KCT_Shape:
      Record(AddInput_Shape(label, p.flags, p.Id()), &p, 0);
      break;
    case KCT_Text:
      Record(AddInput_Text(label, p.flags, p.defaultText.c_str(), p.controlGroup), &p, 0);
      break;
    case KCT_Slider:
    case KCT_Screw: {
      const bool screw = p.control == KCT_Screw;
      // The int conversions cut toward zero, so 2.7 becomes 2 and -0.5 becomes 0. A slider or
      // screw whose type is neither Int nor Float gets no input.
      const int def = int(p.defaultValue), lo = int(p.minimum), hi = int(p.maximum);
      if (p.type == KPT_Int)
        Record(screw ? AddInput_ScrewInt(label, p.flags, def, lo, hi) : AddInput_SliderInt(label, p.flags, def, lo, hi),
               &p, 0);
      else if (p.type == KPT_Float)
        Record(screw ? AddInput_Screw(label, p.flags, p.defaultValue, p.minimum, p.maximum)
                     : AddInput_Slider(label, p.flags, p.defaultValue, p.minimum, p.maximum),
               &p, 0);
      break;
    }
    case KCT_Color: {
      // Slots start null, so components the helper skips, such as alpha on a three-channel colour,
      // are dropped by Record.
      Input* slots[4] = {};
      AddInput_Color(p, slots);
      for (int c = 0; c < 4; ++c) Record(slots[c], &p, c);
      break;
    }
    case KCT_Range: {
      Input* slots[2] = {};
      AddInput_Range(p, slots);
      for (int c = 0; c < 2; ++c) Record(slots[c], &p, c);
      break;
    }
    case KCT_Point3D: {
      Input* slots[3] = {};
      AddInput_Point3D(p, slots);
      for (int c = 0; c < 3; ++c) Record(slots[c], &p, c);
      break;
    }
    case KCT_Transformation: {
      // Only the parts MakesPart allows for the parameter's type are filled; the other slots stay
      // null and Record drops them.
      Input* slots[kTransformationParts] = {};
      AddInput_Transformation(p, slots);
      for (int part = 0; part < kTransformationParts; ++part) Record(slots[part], &p, part);
      break;
    }
    default:
      // Standard inputs come after the control page; unknown kinds are skipped.
      break;
  }
}

// A null input, which happens when no host is set, is dropped. Otherwise the new entry goes at the
// end, so the list keeps creation order.
void KTool::Record(Input* input, KParameter* p, int component) {
  if (input) inputs.AddLast(new KInput(input, p, component));
}

// The chapter's page ID comes from its label and is sent to whichever host route is set.
void KTool::AddChapter(const KString& label) {
  const TagList empty;
  TagList tags{{Dovado::PAGE_ChapterID, ID(label.Get())}};
  tags.Chain(&empty);
  if (hostOperator)
    hostOperator->AddControlPageTagList(label.Get(), tags);
  else if (hostInputs)
    hostInputs->AddControlPageTagList(label.Get(), tags);
}

// Process types 5 and 0 add super-sampling, type 0 also its filter size, and both add pre-divide
// only for non-source effects. Type 2 adds under-sampling, filtering, edges and the warp mask. Any
// other type adds nothing.
void KTool::AddKindInputs() {
  const bool source = effect->GetFlag(KPF_Source);
  switch (effect->ProcessType()) {
    case 5:
      AddInputVX(KPS_SuperSampling, effect->Default(KPS_SuperSampling));
      if (!source) AddInputVX(KPS_PreDivide, effect->Default(KPS_PreDivide));
      break;
    case 0:
      AddInputVX(KPS_SuperSampling, effect->Default(KPS_SuperSampling));
      AddInputVX(KPS_SuperSamplingFilterSize, effect->Default(KPS_SuperSamplingFilterSize));
      if (!source) AddInputVX(KPS_PreDivide, effect->Default(KPS_PreDivide));
      break;
    case 2:
      AddInputVX(KPS_UnderSample, kOwnDefault);
      AddInputVX(KPS_Filtering, effect->Default(KPS_Filtering));
      AddInputVX(KPS_Edges, effect->Default(KPS_Edges));
      AddInputVX(KPS_WarpMask, kOwnDefault);
      break;
    default:
      break;
  }
}

// A second pass that takes only the KCT_Standard parameters. The page call does nothing after the
// first time. Because AddInputVX returns cached inputs, a standard made earlier is recorded again
// against this parameter instead of being created a second time.
void KTool::AddStandardParameters() {
  for (KParameter* p = effect->FirstParameter(); p; p = p->Next()) {
    if (p->control != KCT_Standard) continue;
    AddControlPageVX();
    Record(AddInputVX(KParameterStandard(p->standard), p->defaultValue), p, 0);
  }
}

// Runs only when the effect declares at least one image output.
void KTool::AddImageOutputs() {
  if (effect->OutputCount(KPT_Image) <= 0) return;
  if (effect->GetFlag(KPF_Source)) {
    // The source operator has an image output of its own.
    ++outputCounter;
    return;
  }
  // An optional image passes 1.0, which AddMainImageInput treats as a given value and so marks the
  // input as not required.
  AddInputVX(KPS_Image, effect->GetFlag(KPF_ImageOptional) ? 1.0f : kOwnDefault);
  mainOutput = AddOutput_Image();
}

void KTool::AddDeclaredOutputs() {
  // Each host output is stored back into its KOutput. Kinds without a case, image among them, are
  // left untouched.
  for (KOutput* o = effect->FirstOutput(); o; o = o->Next()) {
    switch (o->kind) {
      case KPT_Data:
        o->output = AddOutput_Data(o->name, o->id, o->flags);
        break;
      case KPT_Float:
        o->output = AddOutput_Float(o->name, o->id, o->flags);
        break;
      case KPT_Region3D:
        o->output = AddOutput_Region3D(o->name, o->id, o->flags);
        break;
      case KPT_Shape:
        o->output = AddOutput_Shape(o->name, o->id, o->flags);
        break;
      case KPT_Text:
        o->output = AddOutput_Text(o->name, o->id, o->flags);
        break;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------- pages, nests, flags

void KTool::AddControlPageVX() {
  // Makes the page only once per tool, however many times it is called from AddEffectInputs and
  // AddStandardParameters.
  if (controlPageAdded) return;
  const TagList page{{Dovado::PAGE_Title, "Talvix Controls"}, {Dovado::PAGE_ID, "VX"}, {Dovado::PAGE_Priority, 1}};
  TagList tags{{Dovado::PAGE_ChapterID, ID("VX")}};
  tags.Chain(&page);
  if (hostOperator)
    hostOperator->AddControlPageTagList("VX", tags);
  else if (hostInputs)
    hostInputs->AddControlPageTagList("VX", tags);
  controlPageAdded = true;
}

Input* KTool::AddGroupStart(KString& label, uint32_t, uint32_t flags) {
  // A string of this call's own: tools may be built on several threads at once.
  KString id;
  // The nest's ID is the label made script-safe, in the same way AddInput_Basic names inputs.
  id.Scriptify(label.Get());
  Input* nest = nullptr;
  if (hostOperator)
    nest = hostOperator->BeginControlNest(ID(label.Get()), ID(id.Get()), false);
  else if (hostInputs)
    nest = hostInputs->BeginControlNest(ID(label.Get()), ID(id.Get()), false);
  // Hidden, Notify and the other flags reach the nest just as they reach an input. A null nest is
  // ignored by AddInput_Flags.
  AddInput_Flags(nest, flags);
  return nest;
}

void KTool::AddGroupEnd() {
  if (hostOperator)
    hostOperator->EndControlNest();
  else if (hostInputs)
    hostInputs->EndControlNest();
}

// Each flag sets its attributes in a separate call. A null input returns before TimeDependent can
// set timeFlag, so timeFlag is only raised by an input that was really made.
void KTool::AddInput_Flags(Input* input, uint32_t flags) {
  if (!input) return;
  if (flags & KPFL_Notify) input->SetAttrsTagList(TagList{{Dovado::INP_DoNotifyChanged, 1}, {kInpNotifyRefresh, 1}});
  if (flags & KPFL_Hidden) input->SetAttrsTagList(TagList{{Dovado::INP_Visible, 0}});
  if (flags & KPFL_Passive) input->SetAttrsTagList(TagList{{kInpPassive, 0}});
  if (flags & KPFL_TimeDependent) {
    timeFlag = true;
    input->SetAttrsTagList(TagList{{kInpConnection, -1}, {Dovado::INP_Required, 0}});
  }
}

Input* KTool::AddInput_Basic(const KString& label, const TagList& tags) {
  // A string of this call's own: tools may be built on several threads at once.
  KString id;
  // nextInputID, when set, overrides the script-safe label as the ID for this one input.
  if (nextInputID)
    id.Set(nextInputID);
  else
    id.Scriptify(label.Get());
  // The override is cleared before the host call, whether or not an input results, so it never
  // carries over to the next input.
  nextInputID = nullptr;
  if (hostOperator) return hostOperator->AddInputTagList(label.Get(), ID(id.Get()), tags);
  if (hostInputs) return hostInputs->AddInputTagList(label.Get(), ID(id.Get()), tags);
  // Neither host route is set, so there is no input.
  return nullptr;
}

// ---------------------------------------------------------------- one input a kind

void KTool::AddViewerControl(TagList& tags, const ID& control, bool centred) {
  // The centre link is added only when asked for and when a point input already exists, so a
  // centred control works only if a point is declared before it.
  tags.Add(Dovado::INP_PreviewControl, control);
  if (centred && lastPointInput) tags.Add(Dovado::INP_CenterInput, static_cast<const void*>(lastPointInput));
}

Input* KTool::AddInput_Angle(const KString& label, uint32_t flags, float defaultValue) {
  TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Screw);
  tags.Add(Dovado::INP_Default, double(defaultValue));
  // 0–360 is set as the display scale, not as allowed limits, so values outside it stay possible.
  tags.Add(Dovado::INP_MinScale, 0.0);
  tags.Add(Dovado::INP_MaxScale, 360.0);
  tags.Add(kInpAngleSteps, 3601);
  tags.Add(kInpLines, 451);
  if (flags & KPFL_Viewer) AddViewerControl(tags, Dovado::CLSID_PreviewControl_Angle, (flags & KPFL_CentredAngle) != 0);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Button(const KString& label, uint32_t flags) {
  Input* input = AddInput_Basic(label, Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Button));
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Buttons(const KString& label, uint32_t flags, float defaultValue,
                               const std::vector<const char*>& names) {
  TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_MultiButton);
  tags.Add(kInpMultiButtonShow, 1);
  // The default is cut to a whole item, so 2.9 selects item 2.
  tags.Add(Dovado::INP_Default, std::trunc(double(defaultValue)));
  tags.Add(Dovado::INP_MinAllowed, 0.0);
  AddItems(tags, names);
  tags.Add(Dovado::INP_MaxAllowed, double(names.size()) - 1.0);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_List(const KString& label, uint32_t flags, float defaultValue,
                            const std::vector<const char*>& names) {
  TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Combo);
  // Same as AddInput_Buttons, except that the default is passed as given, without cutting.
  tags.Add(Dovado::INP_Default, double(defaultValue));
  tags.Add(Dovado::INP_MinAllowed, 0.0);
  AddItems(tags, names);
  tags.Add(Dovado::INP_MaxAllowed, double(names.size()) - 1.0);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Checkbox(const KString& label, uint32_t flags, bool defaultValue, float columns) {
  TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Checkbox);
  tags.Add(Dovado::INP_MinAllowed, 0.0);
  tags.Add(Dovado::INP_MaxAllowed, 1.0);
  tags.Add(Dovado::INP_Default, defaultValue ? 1.0 : 0.0);
  // With two or more columns each checkbox takes a share of the row, for example 4 columns gives
  // 0.25. Below 2 no width tag is added.
  if (columns >= 2.0f) tags.Add(kInpColumnWidth, 1.0 / double(columns));
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

void KTool::AddInput_Color(const KParameter& p, Input* slots[4]) {
  static const char* const suffixes[4] = {"Red", "Green", "Blue", "Alpha"};
  const float channels[4] = {p.defaultColor.r, p.defaultColor.g, p.defaultColor.b, p.defaultColor.a};
  // Alpha is made only when the fourth component has a non-zero id; otherwise three inputs, and
  // slot 3 stays null.
  const int count = p.ids[3] != 0 ? 4 : 3;
  for (int c = 0; c < count; ++c) {
    TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Color);
    tags.Add(Dovado::INP_ControlGroup, p.controlGroup);
    tags.Add(Dovado::INP_ControlIndex, c);
    tags.Add(Dovado::INP_MinAllowed, 0.0);
    tags.Add(Dovado::INP_MaxAllowed, 1.0);
    tags.Add(Dovado::INP_Default, double(channels[c]));
    // All channels share one control group with index c, and only the first carries the plain
    // label as the group's name.
    if (c == 0) tags.Add(Dovado::INP_Name, p.label.Get() ? p.label.Get() : "");
    slots[c] = AddInput_Basic(Suffixed(p.label, suffixes[c]), tags);
  }
}

Input* KTool::AddInput_Curve(const KString& label, uint32_t flags, int group) {
  // Both the allowed range and the display scale are 0 to 255.
  TagList tags = Typed(Dovado::CLSID_DataType_LookUpTable, Dovado::CLSID_InputControl_Spline);
  tags.Add(Dovado::INP_CurveClass, Dovado::CLSID_LUT_Bezier);
  tags.Add(Dovado::INP_ControlGroup, group);
  tags.Add(Dovado::INP_ControlIndex, 0);
  tags.Add(kInpOption1, 1);
  tags.Add(Dovado::INP_MinAllowed, 0.0);
  tags.Add(Dovado::INP_MaxAllowed, 255.0);
  tags.Add(Dovado::INP_MinScale, 0.0);
  tags.Add(Dovado::INP_MaxScale, 255.0);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddObjectInput(const KString& label, uint32_t flags, uint32_t id, const ID& type, const ID& control) {
  // The object link is optional. The control is added only for viewer parameters, and a main-input
  // parameter is linked as main with its own id.
  TagList tags = Typed(type, Dovado::NOID);
  tags.Add(Dovado::INP_Required, 0);
  tags.Add(kInpConnection, -1);
  if (flags & KPFL_Viewer) tags.Add(Dovado::INP_InputControl, control);
  if (flags & KPFL_MainInput) tags.Add(Dovado::LINK_Main, id);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Data(const KString& label, uint32_t flags, uint32_t id) {
  return AddObjectInput(label, flags, id, kDataType, Dovado::CLSID_InputControl_Label);
}

Input* KTool::AddInput_Shape(const KString& label, uint32_t flags, uint32_t id) {
  return AddObjectInput(label, flags, id, kShapeType, Dovado::CLSID_InputControl_Label);
}

Input* KTool::AddInput_Region3D(const KString& label, uint32_t flags, uint32_t id) {
  return AddObjectInput(label, flags, id, kRegionType, Dovado::CLSID_InputControl_Label);
}

Input* KTool::AddInput_Image(const KString& label, uint32_t flags, uint32_t id) {
  return AddObjectInput(label, flags, id, Dovado::CLSID_DataType_Image, Dovado::CLSID_InputControl_Image);
}

Input* KTool::AddInput_Matte(const KString& label, uint32_t flags) {
  TagList tags = Typed(Dovado::CLSID_DataType_Mask, Dovado::NOID);
  // Like AddObjectInput, the matte is optional and its control is left out.
  tags.Add(kInpConnection, -1000);
  tags.Add(Dovado::INP_Required, 0);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Filename(const KString& label, uint32_t flags, const char* defaultText) {
  TagList tags = Typed(Dovado::CLSID_DataType_Text, Dovado::CLSID_InputControl_File);
  tags.Add(Dovado::INP_DefaultText, defaultText);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Label(const KString& label, uint32_t flags) {
  TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Label);
  // Sets the same passive attribute that KPFL_Passive sets.
  tags.Add(kInpPassive, 0);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Text(const KString& label, uint32_t flags, const char* defaultText, int lines) {
  TagList tags = Typed(Dovado::CLSID_DataType_Text, Dovado::CLSID_InputControl_TextEdit);
  // AddParameterInputs passes the parameter's controlGroup as the line count.
  tags.Add(kInpLines, lines);
  tags.Add(Dovado::INP_DefaultText, defaultText);
  if (flags & KPFL_TextOption1) tags.Add(kInpOption1, 1);
  if (flags & KPFL_TextOption2) tags.Add(kInpOption2, 1);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Point(const KString& label, uint32_t flags, const KVector2& defaultValue) {
  TagList tags = Typed(Dovado::CLSID_DataType_Point, Dovado::CLSID_InputControl_Offset);
  tags.Add(Dovado::INP_DefaultX, double(defaultValue.x));
  tags.Add(Dovado::INP_DefaultY, double(defaultValue.y));
  if (flags & KPFL_Viewer) {
    // A relative point is centred on the previous point input; without one it falls back to a
    // plain crosshair.
    if ((flags & KPFL_RelativePoint) && lastPointInput)
      AddViewerControl(tags, Dovado::CLSID_PreviewControl_Point, true);
    else
      AddViewerControl(tags, Dovado::CLSID_PreviewControl_Crosshair, false);
  }
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  // Set even when the input is null, which leaves later viewer controls with no centre.
  lastPointInput = input;
  return input;
}

// Each axis is a screw with a display scale of -10 to 10. For viewer parameters X, Y and Z take
// preview roles 2, 3 and 4 in the parameter's transform group. The flags go on every axis.
void KTool::AddInput_Point3D(const KParameter& p, Input* slots[3]) {
  static const char* const suffixes[3] = {" X", " Y", " Z"};
  const float coordinates[3] = {p.defaultPoint3D.x, p.defaultPoint3D.y, p.defaultPoint3D.z};
  for (int c = 0; c < 3; ++c) {
    TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Screw);
    tags.Add(Dovado::INP_MinScale, -10.0);
    tags.Add(Dovado::INP_MaxScale, 10.0);
    tags.Add(Dovado::INP_Default, double(coordinates[c]));
    if (p.Has(KPFL_Viewer)) {
      tags.Add(Dovado::INP_PreviewControl, Dovado::CLSID_PreviewControl_Transform);
      tags.Add(Dovado::INP_PreviewGroup, p.controlGroup);
      tags.Add(Dovado::INP_PreviewRole, 2 + c);
      tags.Add(Dovado::INP_DoNotifyChanged, 1);
    }
    slots[c] = AddInput_Basic(Suffixed(p.label, suffixes[c]), tags);
    AddInput_Flags(slots[c], p.flags);
  }
}

void KTool::AddInput_Range(const KParameter& p, Input* slots[2]) {
  // The low end uses the parameter's label and the high end the first name in its list, or an
  // empty label when the list is empty. Both share one group and one allowed range, with indices 0
  // and 1, and no flags are applied.
  const KName* upper = p.names.First();
  const KString upperLabel(upper ? upper->name.Get() : nullptr);
  const float ends[2] = {p.defaultRange.low, p.defaultRange.high};
  for (int c = 0; c < 2; ++c) {
    TagList tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Range);
    tags.Add(Dovado::INP_ControlGroup, p.controlGroup);
    tags.Add(Dovado::INP_ControlIndex, c);
    tags.Add(Dovado::INP_MinAllowed, double(p.minimum));
    tags.Add(Dovado::INP_MaxAllowed, double(p.maximum));
    tags.Add(Dovado::INP_Default, double(ends[c]));
    slots[c] = AddInput_Basic(c == 0 ? p.label : upperLabel, tags);
  }
}

// The soft flags turn each limit into a display scale instead of a hard bound. A viewer control
// needs an earlier point input, and the ellipse is checked before the rectangle. Rectangles apply
// only to screws: a width takes role 0 and a height role 1, then the group moves on. So width,
// height, width, height fall in groups g, g, g+1, g+1.
Input* KTool::AddNumberInput(const KString& label, uint32_t flags, const ID& control, float defaultValue, float minimum,
                             float maximum, bool integer) {
  TagList tags = Typed(Dovado::CLSID_DataType_Number, control);
  tags.Add(Dovado::INP_Default, double(defaultValue));
  tags.Add(flags & KPFL_SoftMinimum ? Dovado::INP_MinScale : Dovado::INP_MinAllowed, double(minimum));
  tags.Add(flags & KPFL_SoftMaximum ? Dovado::INP_MaxScale : Dovado::INP_MaxAllowed, double(maximum));
  const bool viewer = (flags & KPFL_Viewer) && lastPointInput;
  const bool screw = control == Dovado::CLSID_InputControl_Screw;
  if (viewer && (flags & KPFL_Ellipse)) {
    AddViewerControl(tags, Dovado::CLSID_PreviewControl_Ellipse, true);
  } else if (viewer && screw && (flags & (KPFL_RectangleWidth | KPFL_RectangleHeight))) {
    AddViewerControl(tags, Dovado::CLSID_PreviewControl_Rectangle, true);
    tags.Add(Dovado::INP_PreviewGroup, rectangleGroup);
    tags.Add(Dovado::INP_PreviewRole, flags & KPFL_RectangleWidth ? 0 : 1);
    // The height closes one rectangle; the next width and height form another.
    if (!(flags & KPFL_RectangleWidth)) ++rectangleGroup;
  }
  if (integer) tags.Add(Dovado::INP_IntegerOnly, 1);
  Input* input = AddInput_Basic(label, tags);
  AddInput_Flags(input, flags);
  return input;
}

Input* KTool::AddInput_Slider(const KString& label, uint32_t flags, float defaultValue, float minimum, float maximum) {
  return AddNumberInput(label, flags, Dovado::CLSID_InputControl_Slider, defaultValue, minimum, maximum, false);
}

Input* KTool::AddInput_SliderInt(const KString& label, uint32_t flags, int defaultValue, int minimum, int maximum) {
  return AddNumberInput(label, flags, Dovado::CLSID_InputControl_Slider, float(defaultValue), float(minimum),
                        float(maximum), true);
}

Input* KTool::AddInput_Screw(const KString& label, uint32_t flags, float defaultValue, float minimum, float maximum) {
  return AddNumberInput(label, flags, Dovado::CLSID_InputControl_Screw, defaultValue, minimum, maximum, false);
}

Input* KTool::AddInput_ScrewInt(const KString& label, uint32_t flags, int defaultValue, int minimum, int maximum) {
  return AddNumberInput(label, flags, Dovado::CLSID_InputControl_Screw, float(defaultValue), float(minimum),
                        float(maximum), true);
}

void KTool::AddInput_Transformation(const KParameter& p, Input* slots[kTransformationParts]) {
  const KTransformation& t = p.defaultTransformation;
  const float position[3] = {t.position3D.x, t.position3D.y, t.position3D.z};
  const float rotation[3] = {t.rotation.x, t.rotation.y, t.rotation.z};
  const float scale[3] = {t.scale.x, t.scale.y, t.scale.z};
  // Position parts are screws with a display scale of -10 to 10, rotation angles -180 to 180, and
  // scale axes sliders from 0 to 5. The lock is a checkbox that is on by default.
  for (int part = 0; part < kTransformationParts; ++part) {
    if (!MakesPart(p.transformationType, part)) continue;
    TagList tags;
    if (part <= 2) {
      tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Screw);
      tags.Add(Dovado::INP_MinScale, -10.0);
      tags.Add(Dovado::INP_MaxScale, 10.0);
      tags.Add(Dovado::INP_Default, double(position[part]));
    } else if (part == 3) {
      tags = Typed(Dovado::CLSID_DataType_ID, Dovado::CLSID_InputControl_MultiButtonID);
      for (int i = 0; i < 6; ++i) {
        tags.Add(Dovado::INP_ItemName, kRotationOrders[i]);
        tags.Add(Dovado::INP_IconName1, static_cast<const void*>(kRotationIcons[i][0]));
        tags.Add(Dovado::INP_IconName3, static_cast<const void*>(kRotationIcons[i][1]));
      }
      // The default rotation order is XYZ, whatever the parameter's default transformation holds.
      tags.Add(Dovado::INP_DefaultID, Dovado::ROID_XYZ);
    } else if (part <= 6) {
      tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Screw);
      tags.Add(Dovado::INP_Default, double(rotation[part - 4]));
      tags.Add(Dovado::INP_MinScale, -180.0);
      tags.Add(Dovado::INP_MaxScale, 180.0);
      tags.Add(kInpAngleSteps, part == 6 ? 360 : 3601);
      tags.Add(kInpLines, 450);
      tags.Add(Dovado::INP_DoNotifyChanged, 1);
    } else if (part == 7) {
      tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Checkbox);
      tags.Add(Dovado::INP_Default, 1.0);
      tags.Add(Dovado::INP_DoNotifyChanged, 1);
    } else {
      tags = Typed(Dovado::CLSID_DataType_Number, Dovado::CLSID_InputControl_Slider);
      tags.Add(Dovado::INP_Default, double(scale[part - 8]));
      tags.Add(Dovado::INP_MinScale, 0.0);
      tags.Add(Dovado::INP_MaxScale, 5.0);
      tags.Add(Dovado::INP_DoNotifyChanged, 1);
    }
    if (p.Has(KPFL_Viewer)) {
      tags.Add(Dovado::INP_PreviewControl, Dovado::CLSID_PreviewControl_Transform);
      tags.Add(Dovado::INP_PreviewGroup, p.controlGroup);
      // The preview role is the part number, except that the rotation order uses 15.
      tags.Add(Dovado::INP_PreviewRole, part == 3 ? 15 : part);
      tags.Add(Dovado::INP_DoNotifyChanged, 1);
    }
    slots[part] = AddInput_Basic(Suffixed(p.label, kTransformationSuffixes[part]), tags);
    // Flags are applied only to the position parts.
    if (part <= 2) AddInput_Flags(slots[part], p.flags);
  }
}

// ---------------------------------------------------------------- standard inputs

Input* KTool::AddInputVX(KParameterStandard code, float value) {
  // Each standard input is made once and cached, and a later call returns the cached input with
  // its value ignored. Multi-threading is the only one whose value is applied again. Unknown codes
  // give null.
  const bool own = IsOwn(value);
  switch (code) {
    case KPS_Image:
      return AddMainImageInput(value);
    case KPS_ColorSpace:
      if (!colorSpaceInput)
        colorSpaceInput = AddInput_Buttons("Color space", KPFL_Notify, Own(value, 0.0f),
                                           {"RGB", "HLS", "YUV", "YIQ", "CMY", "HSV", "XYZ", "LAB"});
      return colorSpaceInput;
    case KPS_RGB:
    case KPS_RGBA:
      AddChannelInputs(code == KPS_RGBA, value);
      return redInput;
    case KPS_UnderSample:
      if (!underSampleInput)
        underSampleInput =
            AddInput_SliderInt("Under-sample resolution", KPFL_SoftMaximum, own ? 1 : int(std::trunc(value)), 1, 16);
      return underSampleInput;
    case KPS_SuperSampling:
      if (!superSamplingInput)
        superSamplingInput = AddInput_Buttons("Super-sampling", 0, Own(value, 0.0f),
                                              {"1x1", "2x2", "3x3", "4x4", "5x5", "8x8", "16x16"});
      return superSamplingInput;
    case KPS_SuperSamplingFilterSize:
      if (!superSamplingFilterSizeInput)
        superSamplingFilterSizeInput = AddInput_Slider("Super-sampling filter size", 0, Own(value, 1.0f), 0.1f, 5.0f);
      return superSamplingFilterSizeInput;
    case KPS_SubPixelSampling:
      if (!filteringInput) filteringInput = AddInput_Checkbox("Sub-pixel sampling", 0, OwnSwitch(value, true), 1.0f);
      return filteringInput;
    case KPS_Filtering:
      if (!filteringInput)
        filteringInput = AddInput_Buttons("Filtering", 0, Own(value, 1.0f), {"None", "Pixel", "Area"});
      return filteringInput;
    case KPS_Edges:
      if (!edgesInput) edgesInput = AddInput_Buttons("Edges", 0, Own(value, 0.0f), {"Black", "Wrap", "Duplicate"});
      return edgesInput;
    case KPS_PreDivide:
      if (!preDivideInput)
        preDivideInput = AddInput_Checkbox("Pre-Divide / Post-Multiply", 0, OwnSwitch(value, false), 1.0f);
      return preDivideInput;
    case KPS_Trails:
      AddTrailsInputs(value);
      return trailsInput;
    case KPS_MultiThreading:
      return AddMultiThreadingInput(value);
    case KPS_WarpMask:
      if (!warpMaskInput) warpMaskInput = AddInput_Matte("Warp Mask", 0);
      return warpMaskInput;
    default:
      return nullptr;
  }
}

// The input is cached. The frame count comes from the effect, or is 1 when there is no effect. Two
// or more frames make a time tool: the input is named "Input", is not required, carries the frame
// count and sets timeFlag. A given value also makes the input not required.
Input* KTool::AddMainImageInput(float value) {
  // The main image belongs to the operator; an input set has none.
  if (!hostOperator) return nullptr;
  if (mainInput) return mainInput;
  const int frames = effect ? effect->GetInputTimes(0, 0.0f, nullptr) : 1;
  const bool timeTool = frames >= 2;
  TagList tags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Image}, {Dovado::LINK_Main, 1}, {kInpConnection, -1}};
  if (timeTool || !IsOwn(value)) tags.Add(Dovado::INP_Required, 0);
  if (timeTool) {
    tags.Add(Dovado::INP_FrameCount, frames);
    timeFlag = true;
  }
  mainInput = AddInput_Basic(timeTool ? "Input" : "Image", tags);
  return mainInput;
}

void KTool::AddChannelInputs(bool alpha, float value) {
  // Each channel is cached on its own. A later RGBA call after RGB adds only alpha, and the three
  // earlier boxes keep their three-column width.
  const bool on = OwnSwitch(value, true);
  const float columns = alpha ? 4.0f : 3.0f;
  if (!redInput) redInput = AddInput_Checkbox("Red", KPFL_MainInput, on, columns);
  if (!greenInput) greenInput = AddInput_Checkbox("Green", KPFL_MainInput, on, columns);
  if (!blueInput) blueInput = AddInput_Checkbox("Blue", KPFL_MainInput, on, columns);
  if (alpha && !alphaInput) alphaInput = AddInput_Checkbox("Alpha", KPFL_MainInput, on, columns);
}

void KTool::AddTrailsInputs(float value) {
  // One value drives both the switch and the fade. With no value given, trails are off and fade is
  // 0.95. A value of 0.8 turns trails on (it is above 0.5) and sets fade to 0.8.
  if (!trailsInput)
    trailsInput = AddInput_Checkbox("Trails (Experimental)", KPFL_Notify, OwnSwitch(value, false), 1.0f);
  if (!fadeInput) fadeInput = AddInput_Slider("Fade", 0, Own(value, 0.95f), 0.0f, 1.0f);
  if (!resetInput) resetInput = AddInput_Button("Reset", KPFL_Notify);
}

Input* KTool::AddMultiThreadingInput(float value) {
  if (!multiThreadingInput) {
    multiThreadingInput = AddInput_Checkbox("Do multi-threading", 0, OwnSwitch(value, true), 1.0f);
  } else {
    // A later declaration wins, so that an effect can switch multi-threading off by default.
    Dovado::AutoNumber number(IsOwn(value) ? 1.0 : double(value));
    // A value not given is read as on (1.0).
    multiThreadingInput->SetValue(number, kUnsetTime);
  }
  return multiThreadingInput;
}

// ---------------------------------------------------------------- outputs

Output* KTool::AddOutput(const char* name, const ID& id, const ID& type) {
  // Outputs exist only on an operator. Each successful output takes the current counter as its
  // LINK_Main number and moves it on; a failure leaves it unchanged, so the numbers stay
  // consecutive.
  if (!hostOperator) return nullptr;
  Output* output = hostOperator->AddOutputTagList(
      name, id, TagList{{Dovado::LINK_DataType, type}, {Dovado::LINK_Main, outputCounter}});
  if (output) ++outputCounter;
  return output;
}

Output* KTool::AddOutput_Image() { return AddOutput("Output", ID("Output"), Dovado::CLSID_DataType_Image); }

// Data, region and shape outputs all use the name and ID "Output", whatever their declared name.
Output* KTool::AddOutput_Data(KString&, uint32_t, uint32_t) { return AddOutput("Output", ID("Output"), kDataType); }

Output* KTool::AddOutput_Region3D(KString&, uint32_t, uint32_t) {
  return AddOutput("Output", ID("Output"), kRegionType);
}

Output* KTool::AddOutput_Shape(KString&, uint32_t, uint32_t) { return AddOutput("Output", ID("Output"), kShapeType); }

Output* KTool::AddOutput_Float(KString& name, uint32_t, uint32_t) {
  KString id;
  // Number and text outputs are named after their declaration and take its script-safe form as
  // their ID. The id and flags arguments are not used.
  id.Scriptify(name.Get());
  return AddOutput(name.Get(), ID(id.Get()), Dovado::CLSID_DataType_Number);
}

Output* KTool::AddOutput_Text(KString& name, uint32_t, uint32_t) {
  KString id;
  id.Scriptify(name.Get());
  return AddOutput(name.Get(), ID(id.Get()), Dovado::CLSID_DataType_Text);
}

void KTool::ShowInputs(bool show) {
  // Covers every recorded input, group nests included, and skips entries without a host input.
  for (KInput* k = inputs.First(); k; k = k->Next()) {
    if (!k->input) continue;
    if (show)
      k->input->Show(1);
    else
      k->input->Hide(1);
  }
}
