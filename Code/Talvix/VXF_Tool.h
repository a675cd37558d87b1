#pragma once
// The second base of every tool's host-facing class, next to the host operator base. When the
// tool is made, AddEffectInputs turns the effect's declared parameters into host inputs in the
// declared pages and nests, adds the page "Talvix Controls" with the standard inputs the effect's
// kind calls for, and makes the main image input and the outputs. Every input that belongs to a
// parameter is recorded, so that the parameter can later be found by its id.
//
// Building runs on the thread that creates the tool and shares nothing between tools.
#include <Dovado/ID.h>
#include <Dovado/TagList.h>

#include <cstdint>
#include <vector>

#include "KInputList.h"
#include "KParameterType.h"
#include "KProcessImageData.h"
#include "KString.h"
#include "KVector.h"

namespace Dovado {
class Input;
class Inputs3D;
class Output;
class Parameter;
class Request;
class ThreadedOperator;
}  // namespace Dovado

class KEffect;
class KImage;
class KNameList;
class KParameter;
class KProcessImage;

class KTool {
 public:
  // Frees what a request left in the effect's image, curve, data, shape and region targets. The
  // host-facing class calls it from its destructor, while the effect those targets belong to is
  // still alive (the effect is destroyed before the KTool part).
  void FreeObjectTargets();
  // The value that asks a standard input for its own default.
  static constexpr float kOwnDefault = -123456.0f;

  bool controlPageAdded = false;
  Dovado::ThreadedOperator* hostOperator = nullptr;
  Dovado::Inputs3D* hostInputs = nullptr;
  Dovado::Input* mainInput = nullptr;
  Dovado::Input* sourceWidthInput = nullptr;
  Dovado::Input* sourceHeightInput = nullptr;

  // The standard inputs, null until added.
  Dovado::Input* colorSpaceInput = nullptr;
  Dovado::Input* redInput = nullptr;
  Dovado::Input* greenInput = nullptr;
  Dovado::Input* blueInput = nullptr;
  Dovado::Input* alphaInput = nullptr;
  Dovado::Input* underSampleInput = nullptr;
  // Shared by "Sub-pixel sampling" and "Filtering": whichever comes first.
  Dovado::Input* filteringInput = nullptr;
  Dovado::Input* superSamplingInput = nullptr;
  Dovado::Input* superSamplingFilterSizeInput = nullptr;
  Dovado::Input* edgesInput = nullptr;
  Dovado::Input* preDivideInput = nullptr;
  Dovado::Input* trailsInput = nullptr;
  Dovado::Input* fadeInput = nullptr;
  Dovado::Input* resetInput = nullptr;
  Dovado::Input* multiThreadingInput = nullptr;
  Dovado::Input* warpMaskInput = nullptr;

  // The ID the next input takes instead of its label's script form, then cleared: tools that
  // declare their own inputs name them.
  const char* nextInputID = nullptr;
  // The latest 2-D point input: later viewer controls centre on it.
  Dovado::Input* lastPointInput = nullptr;
  int rectangleGroup = 1;
  KInputList inputs;
  Dovado::Output* mainOutput = nullptr;
  // The host main-output number the next output takes.
  int outputCounter = 1;

  // Request state.
  KImage* sourceImage = nullptr;
  KImage* destinationImage = nullptr;
  KEffect* effect = nullptr;
  bool timeFlag = false;
  bool shapeFlag = false;
  KProcessImageData settings;
  KProcessImage* runner = nullptr;
  int pass = 0;
  // Source settings, filled by the source operator before each request.
  int fieldMode = 0;
  int fieldNumber = 0;
  float proxyScale = 1.0f;
  float pixelAspectX = 1.0f;
  float pixelAspectY = 1.0f;

  KTool() = default;
  KTool(const KTool&) = delete;
  KTool& operator=(const KTool&) = delete;

  void AddEffectInputs(Dovado::ThreadedOperator* op, KEffect* effect);
  void AddEffectInputs(Dovado::Inputs3D* set, KEffect* effect);
  void AddEffectInputs(KEffect* effect);

  void AddControlPageVX();
  // Adds one standard input unless its slot is filled, and returns the slot's input.
  Dovado::Input* AddInputVX(KParameterStandard code, float value);
  Dovado::Input* AddGroupStart(KString& label, uint32_t id, uint32_t flags);
  void AddGroupEnd();
  void AddInput_Flags(Dovado::Input* input, uint32_t flags);
  // One host input named by the label, with the label made script-safe as its ID.
  Dovado::Input* AddInput_Basic(const KString& label, const Dovado::TagList& tags);

  Dovado::Input* AddInput_Angle(const KString& label, uint32_t flags, float defaultValue);
  Dovado::Input* AddInput_Button(const KString& label, uint32_t flags);
  Dovado::Input* AddInput_Buttons(const KString& label, uint32_t flags, float defaultValue,
                                  const std::vector<const char*>& names);
  Dovado::Input* AddInput_Checkbox(const KString& label, uint32_t flags, bool defaultValue, float columns);
  // Slots: red, green, blue, alpha.
  void AddInput_Color(const KParameter& p, Dovado::Input* slots[4]);
  Dovado::Input* AddInput_Curve(const KString& label, uint32_t flags, int group);
  Dovado::Input* AddInput_Data(const KString& label, uint32_t flags, uint32_t id);
  Dovado::Input* AddInput_Filename(const KString& label, uint32_t flags, const char* defaultText);
  Dovado::Input* AddInput_Image(const KString& label, uint32_t flags, uint32_t id);
  Dovado::Input* AddInput_Label(const KString& label, uint32_t flags);
  Dovado::Input* AddInput_List(const KString& label, uint32_t flags, float defaultValue,
                               const std::vector<const char*>& names);
  Dovado::Input* AddInput_Matte(const KString& label, uint32_t flags);
  Dovado::Input* AddInput_Point(const KString& label, uint32_t flags, const KVector2& defaultValue);
  // Slots: x, y, z.
  void AddInput_Point3D(const KParameter& p, Dovado::Input* slots[3]);
  // Slots: lower end, upper end.
  void AddInput_Range(const KParameter& p, Dovado::Input* slots[2]);
  Dovado::Input* AddInput_Region3D(const KString& label, uint32_t flags, uint32_t id);
  Dovado::Input* AddInput_Screw(const KString& label, uint32_t flags, float defaultValue, float minimum, float maximum);
  Dovado::Input* AddInput_ScrewInt(const KString& label, uint32_t flags, int defaultValue, int minimum, int maximum);
  Dovado::Input* AddInput_Shape(const KString& label, uint32_t flags, uint32_t id);
  Dovado::Input* AddInput_Slider(const KString& label, uint32_t flags, float defaultValue, float minimum,
                                 float maximum);
  Dovado::Input* AddInput_SliderInt(const KString& label, uint32_t flags, int defaultValue, int minimum, int maximum);
  Dovado::Input* AddInput_Text(const KString& label, uint32_t flags, const char* defaultText, int lines);
  // One slot a part, indexed by the part number (0 to 10).
  static constexpr int kTransformationParts = 11;
  void AddInput_Transformation(const KParameter& p, Dovado::Input* slots[kTransformationParts]);

  Dovado::Output* AddOutput_Image();
  Dovado::Output* AddOutput_Data(KString& name, uint32_t id, uint32_t flags);
  Dovado::Output* AddOutput_Float(KString& name, uint32_t id, uint32_t flags);
  Dovado::Output* AddOutput_Region3D(KString& name, uint32_t id, uint32_t flags);
  Dovado::Output* AddOutput_Shape(KString& name, uint32_t id, uint32_t flags);
  Dovado::Output* AddOutput_Text(KString& name, uint32_t id, uint32_t flags);

  // Shows or hides every recorded input.
  void ShowInputs(bool show);

  // ---- request processing (VXF_ToolRequest.cpp), in the framework's slot order
  virtual ~KTool();
  virtual void StartProcess();
  virtual void PreCalcProcess(Dovado::Request* request);
  virtual void PreProcess(Dovado::Request* request);
  virtual void ProcessInputs(Dovado::Request* request, bool all);
  virtual void ProcessInputs_AdaptToImage(bool all);
  virtual void ProcessSetData(Dovado::ThreadedOperator* op, Dovado::Request* request, int proxy, bool field,
                              int field_number, float aspectX, float aspectY);
  virtual void ProcessCleanUp();
  virtual void ProcessDo(Dovado::ThreadedOperator* op, Dovado::Request* request, bool cleanUp);
  virtual void Notify(Dovado::Input* input, Dovado::Parameter* parameter, float time);

 private:
  void AddParameterInputs(KParameter& p);
  void AddChapter(const KString& label);
  void Record(Dovado::Input* input, KParameter* p, int component);
  void AddKindInputs();
  void AddStandardParameters();
  void AddImageOutputs();
  void AddDeclaredOutputs();

  void ReadStandardInputs(Dovado::Request* request);
  void ReadBufferImages(Dovado::Request* request);
  void CreateDestination(Dovado::ThreadedOperator* op, Dovado::Request* request, int proxy, bool field,
                         int field_number, float aspectX, float aspectY);
  void FailImageOfSize(Dovado::ThreadedOperator* op, Dovado::Request* request, int width, int height);
  void CreateSourceImage(Dovado::ThreadedOperator* op, Dovado::Request* request, int proxy, bool field,
                         int field_number, float aspectX, float aspectY);
  bool DeclaresImage() const;
  KImage* TrailsSource();
  KProcessImage* MakeRunner(KImage* source);
  void RunImageStep(Dovado::ThreadedOperator* op, Dovado::Request* request);
  void HandOverOutputs(Dovado::Request* request);
  void NotifyStandard(Dovado::Input* input, Dovado::Parameter* parameter);
  void NotifyEffect(Dovado::Input* input, Dovado::Parameter* parameter, float time);

  Dovado::Input* AddMainImageInput(float value);
  void AddChannelInputs(bool alpha, float value);
  void AddTrailsInputs(float value);
  Dovado::Input* AddMultiThreadingInput(float value);
  Dovado::Input* AddObjectInput(const KString& label, uint32_t flags, uint32_t id, const Dovado::ID& type,
                                const Dovado::ID& control);
  Dovado::Input* AddNumberInput(const KString& label, uint32_t flags, const Dovado::ID& control, float defaultValue,
                                float minimum, float maximum, bool integer);
  void AddViewerControl(Dovado::TagList& tags, const Dovado::ID& control, bool centred);
  Dovado::Output* AddOutput(const char* name, const Dovado::ID& id, const Dovado::ID& type);
};
