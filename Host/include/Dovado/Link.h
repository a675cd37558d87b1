#pragma once
// Inputs and outputs of operators. The operator owns its links; a link lives as long as its
// operator. Inputs hold a static value or keyframes, attributes (tags) and at most one connection
// to an output of another operator.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ID.h"
#include "TagList.h"
#include "Tags.h"

namespace Dovado {

class DovadoDoc;
class Input;
class Operator;
class Output;
class Parameter;
class PreviewControl;

class Link {
 public:
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  virtual ~Link();

  // The display name (changed by INP_Name) and the script-safe ID the link was made with.
  const char* GetName() const { return m_Name.c_str(); }
  ID GetID() const { return m_ID; }
  Operator* GetOwner() const { return m_Owner; }
  // Outputs: their data type; inputs: the first accepted type (NOID for a nest).
  ID GetDataType() const;
  // Every LINK_DataType value, in order.
  std::vector<ID> GetDataTypes() const;
  // Main input or output number (LINK_Main), 0 when it has none.
  int GetMainNumber() const { return int(m_Attrs.GetInt(LINK_Main, 0)); }

  const TagList& GetAttrs() const { return m_Attrs; }
  virtual bool IsInput() const = 0;

 protected:
  Link(Operator* owner, const char* name, const ID& id, const TagList& tags);
  // Stores each pair: a repeatable tag adds a value, any other tag replaces its value.
  void MergeAttrs(const TagList& tags);

  Operator* m_Owner;
  std::string m_Name;
  ID m_ID;  // interned
  TagList m_Attrs;
};

class Output : public Link {
 public:
  Output(Operator* owner, const char* name, const ID& id, const TagList& tags);
  ~Output() override;
  bool IsInput() const override { return false; }
  // The inputs of other operators this output feeds, in the order they were connected.
  const std::vector<Input*>& GetTargets() const { return m_Targets; }

 private:
  friend class Input;
  std::vector<Input*> m_Targets;
};

class Input : public Link {
 public:
  Input(Operator* owner, const char* name, const ID& id, const TagList& tags, bool nest = false);
  ~Input() override;
  bool IsInput() const override { return true; }

  // Adds or changes attributes: INP_Visible shows and hides, INP_Name renames, limits and defaults
  // take effect for later values. Recorded in the journal.
  bool SetAttrsTagList(const TagList& tags);
  void Show(int how);
  void Hide(int how);
  bool IsVisible() const { return m_Attrs.GetInt(INP_Visible, 1) != 0; }

  // Sets the value at time. At TIME_UNDEFINED, or on an input without keyframes, this sets the
  // static value; otherwise it sets or replaces the keyframe at that time. The input takes a
  // reference of its own; the caller keeps its own. Numbers are clamped to INP_MinAllowed and
  // INP_MaxAllowed. A value of a type the input does not accept is refused. The owner is notified.
  void SetValue(Parameter* p, double time);
  // Adds or replaces the keyframe at time (same reference and clamping rules as SetValue).
  void SetKey(Parameter* p, double time);
  void RemoveKeys();
  bool IsAnimated() const { return !m_Keys.empty(); }
  int GetKeyCount() const { return int(m_Keys.size()); }
  // The value at time (keyframes interpolated, else the static value, else the default the
  // attributes give); one new reference for the caller, or null (images, nests, no default).
  Parameter* GetValueAt(double time);
  // The value at time as the input would receive it in a request: the upstream result when the
  // input is connected, otherwise GetValueAt. One new reference for the caller, or null.
  Parameter* GetSourceTagList(double time, uint32_t flags, TagList* tags);

  // True when p may be this input's value (or output type t may feed it): an accepted data type,
  // or an image for a mask input.
  bool Accepts(const Parameter* p) const;
  bool AcceptsType(const ID& type) const;

  Output* GetConnected() const { return m_Connected; }
  bool IsNest() const { return m_Nest; }
  // The nest this input was added inside, or null; the page and group it belongs to.
  Input* GetParentNest() const { return m_ParentNest; }
  int GetPageIndex() const { return m_Page; }
  int GetGroupIndex() const { return m_Group; }
  // False when INP_Required is 0.
  bool IsRequired() const { return m_Attrs.GetInt(INP_Required, 1) != 0; }

  // Viewer controls attached to this input.
  void AddPreviewControl(PreviewControl* control);
  void RemovePreviewControl(PreviewControl* control);
  const std::vector<PreviewControl*>& GetPreviewControls() const { return m_Controls; }

  // Host side: links this input to an output (or unlinks it with null) without any callback.
  // DovadoDoc::Connect and Disconnect are the calls that check the rules and notify.
  void SetConnection(Output* output);
  // Host side: where the operator's panel model put this input.
  void Place(int page, int group, Input* parentNest) {
    m_Page = page;
    m_Group = group;
    m_ParentNest = parentNest;
  }
  // Host side: drops every held value (static, keys) whose type is gone with an unloaded module.
  void DropValuesOfModule(void* module);

 private:
  Parameter* Prepare(Parameter* p) const;  // clamped or referenced value to keep
  double Clamp(double v) const;            // to the hard limits, when the input has them
  Parameter* MakeDefault() const;
  void Changed(Parameter* p);

  bool m_Nest;
  Parameter* m_Static = nullptr;
  std::map<double, Parameter*> m_Keys;
  Output* m_Connected = nullptr;
  Input* m_ParentNest = nullptr;
  int m_Page = 0;
  int m_Group = -1;
  std::vector<PreviewControl*> m_Controls;
};

}  // namespace Dovado
