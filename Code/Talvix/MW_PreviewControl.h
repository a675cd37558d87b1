#pragma once
// The viewer control of the morph parameter: draws the curves over the image and edits them with
// the mouse and the viewer's menu. Every edit makes a new parameter value that goes to the host
// input at the document's current time, so edits are undoable and animatable.
//
// The current parameter is read and replaced only under the parameter lock, the drag base only
// under the drag lock; the host's SetInputs is always called with both locks released (the host
// echoes the value back through NotifyChanged, which takes the parameter lock again).
#include <Dovado/Events.h>
#include <Dovado/Memory.h>
#include <Dovado/Preview.h>

#include "KVector.h"
#include "MW_ControlInfo.h"

class MW_Parameter;

class MW_PreviewControl : public Dovado::PreviewControl {
 public:
  MW_PreviewControl(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~MW_PreviewControl() override;
  uint32_t SizeOf() override { return sizeof(MW_PreviewControl); }

  bool HandleEvent(const Dovado::ID& event, void* data, Dovado::TagList* tags) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, Dovado::TagList* tags) override;
  void GLDrawControls(Dovado::PreviewInfo* info, Dovado::TagList* tags) override;
  bool ControlDown(Dovado::PreviewInfo* info, const Dovado::PreviewPoint& point, Dovado::TagList* tags) override;
  bool ControlMove(Dovado::PreviewInfo* info, const Dovado::PreviewPoint& point, Dovado::TagList* tags) override;
  bool ControlUp(Dovado::PreviewInfo* info, const Dovado::PreviewPoint& point, Dovado::TagList* tags) override;
  bool ControlCommand(Dovado::PreviewInfo* info, int command, void* data, Dovado::TagList* tags) override;
  // Takes the watched input from INP_WatchedInput (0x10058000) when the attributes carry it.
  bool SetAttrsTagList(const Dovado::TagList& tags) override;
  bool SetAttrsTagListNumber(int number, const Dovado::TagList& tags) override;
  void GetAvailableEvents(Dovado::EventList* list, const Dovado::ID& id) override;

  // Keeps p (the caller's reference passes over) and hands it to the input at time; null does
  // nothing. Call without holding the parameter lock.
  void SetParameter(MW_Parameter* p, double time);
  // Clears the specification's edit history.
  void PropagateHistory(MW_Parameter* p, double time);

  const MW_ControlInfo& Context() const { return context; }
  Dovado::Input* WatchedInput() const { return watched; }
  // A copy of the current parameter (one reference for the caller), or null.
  MW_Parameter* CurrentCopy();

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 private:
  double Now() const;
  bool Held(const Dovado::PreviewInfo* info, int key) const;
  // Runs edit on the current parameter under the lock, then hands its result on.
  template <class Edit>
  void Apply(Edit&& edit);

  MW_Parameter* parameter = nullptr;
  Dovado::LockableObject parameterLock;
  MW_Parameter* dragBase = nullptr;
  Dovado::LockableObject dragLock;
  MW_ControlInfo context;
  Dovado::Input* watched = nullptr;
  KVector2 downAt;
  bool axisConstraint = false;
  bool ready = true;
  bool settled = true;
  bool undoOpen = false;
  int dragState = 0;
};

// The control events the morph control offers and answers.
extern Dovado::InternalEvent Event_Morph_ControlAdd;
extern Dovado::InternalEvent Event_Morph_ControlDelete;
extern Dovado::InternalEvent Event_Morph_SourceDestination;
extern Dovado::InternalEvent Event_Morph_Linear;
extern Dovado::InternalEvent Event_Morph_Smooth;
extern Dovado::InternalEvent Event_Morph_CopySource;
extern Dovado::InternalEvent Event_Morph_CopyDestination;
extern Dovado::InternalEvent Event_Morph_Links;
