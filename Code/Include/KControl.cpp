/*
 * Loads and saves a control's flags through a script table and supplies the default selection
 * behaviour. The positional Select overloads test the control with its own HitTest, InBox or
 * InFrustum, then set bit 0 through Select(info). The positional Deselect overloads change nothing
 * and report false.
 */
#include "KControl.h"

#include <cmath>

double KControlNumber(const Dovado::ScriptVal& table, const char* key, double def) {
  if (!table.IsTable()) return def;
  const Dovado::ScriptVal& v = table.FindKey(key);
  if (!v.IsNumber()) return def;
  const double d = v.GetNumber(def);
  return std::isfinite(d) ? d : def;
}

KControl::KControl(const Dovado::ScriptVal& table) {
  const double f = KControlNumber(table, "Flags", 0.0);
  // A value outside the unsigned range gives 0 rather than wrapping, since converting such a
  // double is undefined: 3.7 becomes 3, while -1 or 5e9 become 0.
  flags = f >= 0.0 && f <= 4294967295.0 ? unsigned(f) : 0u;
}

void KControl::Save(Dovado::ScriptVal& table) { table.FindKey("Flags") = Dovado::ScriptVal(flags); }

bool KControl::Select(void*) {
  flags |= 1u;
  return true;
}

bool KControl::Select(void* info, KVector2& p, float distance) {
  bool wasSelected = false;
  if (!HitTest(info, p, distance, wasSelected)) return false;
  return Select(info);
}

bool KControl::Select(void* info, KVector2& low, KVector2& high) {
  if (!InBox(info, low, high)) return false;
  return Select(info);
}

bool KControl::Select(void* info, KFrustum& frustum) {
  if (!InFrustum(info, frustum)) return false;
  return Select(info);
}

bool KControl::Deselect(void*) {
  flags &= ~1u;
  return true;
}

bool KControl::Deselect(void*, KVector2&, KVector2&) { return false; }
bool KControl::Deselect(void*, KFrustum&) { return false; }
void KControl::Copy(void*, int, int) {}
