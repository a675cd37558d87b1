#pragma once
// An editable on-screen control: a list item with a selection flag and the operations a viewer
// control calls on it. The void* argument of every operation is the editing context
// (MW_ControlInfo); bit 0 of the flags marks a selected control.
#include <Dovado/ScriptVal.h>

#include "KList.h"
#include "KVector.h"

class DrawHost;
class KFrustum;

class KControl : public KListItem {
 public:
  unsigned int flags = 0;

  KControl() = default;
  // Reads "Flags" when it is a number.
  explicit KControl(const Dovado::ScriptVal& table);
  KControl(const KControl& other) : KListItem(), flags(other.flags) {}
  KControl& operator=(const KControl&) = delete;
  ~KControl() override = default;

  // Writes "Flags".
  virtual void Save(Dovado::ScriptVal& table);
  // New controls the caller owns.
  virtual KControl* Copy() = 0;
  virtual KControl* InterpolateWith(KControl* other, float t) = 0;
  virtual bool HitTest(void* info, KVector2& p, float distance, bool& wasSelected) = 0;
  virtual bool InBox(void* info, KVector2& low, KVector2& high) = 0;
  virtual bool InFrustum(void* info, KFrustum& frustum) = 0;
  virtual bool Select(void* info);
  virtual bool Select(void* info, KVector2& p, float distance);
  virtual bool Select(void* info, KVector2& low, KVector2& high);
  virtual bool Select(void* info, KFrustum& frustum);
  virtual bool Deselect(void* info);
  virtual bool Deselect(void* info, KVector2& low, KVector2& high);
  virtual bool Deselect(void* info, KFrustum& frustum);
  virtual void Move(void* info, KVector2& delta) = 0;
  virtual void Rotate(void* info, KVector2& center, KVector2& amount) = 0;
  virtual void Size(void* info, KVector2& center, KVector2& amount) = 0;
  virtual bool Constrain(void* info, KVector2& delta) = 0;
  // Copies one side of a pair onto the other (0 source, 1 destination); nothing here.
  virtual void Copy(void* info, int from, int to);
  virtual void Draw(void* info, DrawHost* host) = 0;

  bool Selected() const { return (flags & 1u) != 0; }
};

// Reads a saved number: absent, of another kind or not finite gives def.
double KControlNumber(const Dovado::ScriptVal& table, const char* key, double def);
