#pragma once
// The outputs an effect declares in its constructor. Declaring leaves the target alone.
#include <Dovado/StringT.h>

#include <cstdint>

#include "KList.h"
#include "KOutput.h"

class KOutputList : public KList {
 public:
  KOutput* First() const { return static_cast<KOutput*>(first); }

  KOutput* AddImage(void** target, const char* name, uint32_t id, uint32_t flags);
  KOutput* AddFloat(float* target, const char* name, uint32_t id, uint32_t flags);
  KOutput* AddRegion3D(void** target, const char* name, uint32_t id, uint32_t flags);
  KOutput* AddData(void** target, const char* name, uint32_t id, uint32_t flags);
  KOutput* AddShape(void** target, const char* name, uint32_t id, uint32_t flags);
  KOutput* AddText(Dovado::StringT<char>* target, const char* name, uint32_t id, uint32_t flags);

  // The outputs of one kind; KPT_None counts them all.
  int Count(KParameterType kind) const;

 private:
  KOutput* Append(KParameterType kind, void* target, const char* name, uint32_t id, uint32_t flags);
};
