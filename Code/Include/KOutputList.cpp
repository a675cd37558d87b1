/*
 * Declares an effect's outputs: each typed Add method records the kind that matches its target's
 * type and appends a new KOutput with AddLast, returning it to the caller; Count walks the list
 * from First.
 */
#include "KOutputList.h"

// The target is stored as an untyped pointer; the kind recorded with it tells how to read it.
KOutput* KOutputList::Append(KParameterType kind, void* target, const char* name, uint32_t id, uint32_t flags) {
  auto* output = new KOutput(kind, target, name, id, flags);
  AddLast(output);
  return output;
}

KOutput* KOutputList::AddImage(void** target, const char* name, uint32_t id, uint32_t flags) {
  return Append(KPT_Image, target, name, id, flags);
}

KOutput* KOutputList::AddFloat(float* target, const char* name, uint32_t id, uint32_t flags) {
  return Append(KPT_Float, target, name, id, flags);
}

KOutput* KOutputList::AddRegion3D(void** target, const char* name, uint32_t id, uint32_t flags) {
  return Append(KPT_Region3D, target, name, id, flags);
}

KOutput* KOutputList::AddData(void** target, const char* name, uint32_t id, uint32_t flags) {
  return Append(KPT_Data, target, name, id, flags);
}

KOutput* KOutputList::AddShape(void** target, const char* name, uint32_t id, uint32_t flags) {
  return Append(KPT_Shape, target, name, id, flags);
}

KOutput* KOutputList::AddText(Dovado::StringT<char>* target, const char* name, uint32_t id, uint32_t flags) {
  return Append(KPT_Text, target, name, id, flags);
}

// With two float outputs and one image, Count(KPT_Float) gives 2 and Count(KPT_None) gives 3.
int KOutputList::Count(KParameterType kind) const {
  int n = 0;
  for (const KOutput* o = First(); o; o = o->Next())
    if (kind == KPT_None || o->kind == kind) ++n;
  return n;
}
