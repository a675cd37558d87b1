/*
 * Declares a KList of KParameter nodes with one public Add method per kind of input, each
 * returning the parameter it adds. Private helpers cover the shapes several kinds share: choices
 * from a list of names, pointer-slot objects, float and int numbers, and the final Append.
 * AddButtons and AddList are written out here and reach AddChoice directly. TakeControlGroup
 * counts up from the public nextControlGroup, so numbers stay distinct within a list unless that
 * field is lowered.
 */
#pragma once
// The parameters an effect declares in its constructor, in declaration order. Each declaration
// appends one KParameter; where a target and a default are given, the default is also written
// into the target at once (texts and file names excepted: their default only reaches the host
// input). Null targets are allowed and left alone.
#include <Dovado/StringT.h>

#include <cstdint>

#include "KColor.h"
#include "KList.h"
#include "KParameter.h"
#include "KParameterType.h"
#include "KRange.h"
#include "KVector.h"

// Only a pointer to a pointer of it appears (AddCurve's target), so a forward declaration
// suffices.
class KLookUpTable;

class KParameterList : public KList {
 public:
  // The last control group handed out; the first parameter that takes one gets 11.
  int nextControlGroup = 10;

  // The cast holds only while every node of the list is a KParameter; Append, the one appending
  // member declared here, takes nothing else.
  KParameter* First() const { return static_cast<KParameter*>(first); }

  KParameter* GroupStart(const char* label, uint32_t id, uint32_t flags);
  KParameter* GroupEnd();
  KParameter* AddChapter(const char* label);
  // No label or id: the standard code picks the input, as AddSceneInputs does with KPS_Filtering
  // and KPS_Edges.
  KParameter* AddStandard(int* target, int defaultValue, KParameterStandard code, uint32_t flags);
  KParameter* AddAngle(float* target, float defaultValue, const char* label, uint32_t id, uint32_t flags,
                       KAngleType angleType);
  KParameter* AddButton(const char* label, uint32_t id, uint32_t flags);
  // The names end with the item "[end]", which is not stored; names after it are ignored.
  template <class... Names>
  KParameter* AddButtons(int* target, int defaultValue, const char* label, uint32_t id, uint32_t flags,
                         const char* name, Names... more) {
    // Names are taken by value, so string literals decay to const char* and any other type fails
    // to initialise the array. The count includes "[end]" as passed: AddSceneInputs gives six
    // orders plus "[end]", so 1 + 6 = 7 reaches AddChoice.
    const char* const names[] = {name, more...};
    return AddChoice(KCT_Buttons, target, defaultValue, label, id, flags, names, 1 + int(sizeof...(more)));
  }
  KParameter* AddButtonsChannel(int* target, int defaultValue, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddCheckbox(bool* target, bool defaultValue, const char* label, uint32_t id, uint32_t flags,
                          int columns);
  KParameter* AddColor(KColor* target, const KColor& defaultValue, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddCurve(KLookUpTable** target, const char* label, uint32_t id, uint32_t flags, const KColor& colour);
  // Like AddImage, AddMatte, AddRegion3D and AddShape, this takes a void** slot and no default;
  // the private AddObject has the same arguments plus a value kind and a control kind.
  KParameter* AddData(void** target, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddFilename(Dovado::StringT<char>* target, const Dovado::StringT<char>& defaultValue,
                          const char* label, uint32_t id, uint32_t flags, const char* filter);
  KParameter* AddImage(void** target, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddLabel(const char* label, uint32_t id, uint32_t flags);
  template <class... Names>
  KParameter* AddList(int* target, int defaultValue, const char* label, uint32_t id, uint32_t flags,
                      const char* name, Names... more) {
    // The same gathering as AddButtons, handed on with KCT_List instead of KCT_Buttons.
    const char* const names[] = {name, more...};
    return AddChoice(KCT_List, target, defaultValue, label, id, flags, names, 1 + int(sizeof...(more)));
  }
  KParameter* AddMatte(void** target, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddPoint(KVector2* target, const KVector2& defaultValue, const char* label, uint32_t id,
                       uint32_t flags, KPointType pointType);
  KParameter* AddPoint3D(KVector3* target, const KVector3& defaultValue, const char* label, uint32_t id,
                         uint32_t flags);
  KParameter* AddRange(KRange* target, KRange defaultValue, const char* label, const char* upperLabel, uint32_t id,
                       uint32_t upperId, uint32_t flags, double minimum, double maximum);
  KParameter* AddRegion3D(void** target, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddShape(void** target, const char* label, uint32_t id, uint32_t flags);
  // AddSlider and AddScrew take the same arguments, as do AddSliderInt and AddScrewInt; the
  // private AddNumber and AddNumberInt take those plus a control kind. The float forms take double
  // limits, the int forms int ones.
  KParameter* AddSlider(float* target, float defaultValue, const char* label, uint32_t id, uint32_t flags,
                        double minimum, double maximum);
  KParameter* AddSliderInt(int* target, int defaultValue, const char* label, uint32_t id, uint32_t flags,
                           int minimum, int maximum);
  KParameter* AddSliderSeed(int* target, const char* label, uint32_t id, uint32_t flags);
  KParameter* AddScrew(float* target, float defaultValue, const char* label, uint32_t id, uint32_t flags,
                       double minimum, double maximum);
  KParameter* AddScrewInt(int* target, int defaultValue, const char* label, uint32_t id, uint32_t flags,
                          int minimum, int maximum);
  KParameter* AddText(Dovado::StringT<char>* target, const Dovado::StringT<char>& defaultValue, const char* label,
                      uint32_t id, uint32_t flags, int lines);
  KParameter* AddTransformation(KTransformation* target, const KTransformation& defaultValue, const char* label,
                                uint32_t id, uint32_t flags, KTransformationType transformationType);

 private:
  KParameter* Append(KParameter* parameter);
  // Pre-increment returns the stepped value, so successive calls from the initial 10 give 11, 12,
  // 13.
  int TakeControlGroup() { return ++nextControlGroup; }
  // names points at count entries, counted as the variadic members pass them, "[end]" included.
  KParameter* AddChoice(KControlType control, int* target, int defaultValue, const char* label, uint32_t id,
                        uint32_t flags, const char* const* names, int count);
  KParameter* AddObject(KParameterType type, KControlType control, void** target, const char* label, uint32_t id,
                        uint32_t flags);
  KParameter* AddNumber(KControlType control, float* target, float defaultValue, const char* label, uint32_t id,
                        uint32_t flags, double minimum, double maximum);
  KParameter* AddNumberInt(KControlType control, int* target, int defaultValue, const char* label, uint32_t id,
                           uint32_t flags, int minimum, int maximum);
};
