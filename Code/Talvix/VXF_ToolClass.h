#pragma once
// The class form of a tool: from one catalogue row (host-facing class, operator base, algorithm
// class, registration ID, kind of entry) come the class, its factory, its statics and its table
// row for VX_EnterTool. The plug-in's catalogue uses it for every tool; test executables use it
// to enter tools of their own under "TalvixTest." IDs.
#include <Dovado/Registry.h>
#include <Dovado/Types.h>

#include <typeinfo>

#include "KRegistration.h"
#include "VXF_Talvix.h"
#include "VXF_ThreadedOperator.h"

// The host-facing class joins its operator base and one algorithm object and adds nothing else:
// the object is built after the base and handed to Initialise, which makes the host inputs.
#define VX_DECLARE_TOOL(Class, Base, Effect, IDText, Kind)                                                \
  class Class : public Base {                                                                             \
   public:                                                                                                \
    Class(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)       \
        : Base(reg, table, tags) {                                                                        \
      Initialise(&effect, reg, table, tags);                                                              \
    }                                                                                                     \
    ~Class() override { FreeObjectTargets(); }                                                            \
    uint32_t SizeOf() override { return sizeof(Class); }                                                  \
    Effect effect;                                                                                        \
    static Dovado::ID ClassID;                                                                            \
    static Dovado::Registry Reg;                                                                          \
  };                                                                                                      \
  static Dovado::Object* Class##_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table,    \
                                         const Dovado::TagList& tags) {                                   \
    return KNewObject<Class>(reg, table, tags);                                                           \
  }

// Per class, in this order: its ID, its script info, its entry (entered below), so that unloading
// destroys them in reverse.
#define VX_DEFINE_TOOL_STATICS(Class, Base, Effect, IDText, Kind)                                    \
  Dovado::ID Class::ClassID(IDText, true);                                                           \
  static Dovado::ScriptInfoT<Class> __ScriptInfo_##Class(1, Class::ClassID.Text(), "", "");          \
  Dovado::Registry Class::Reg;

#define VX_TOOL_ROW(Class, Base, Effect, IDText, Kind)                                                       \
  {#Class,           VX_EntryKind::Kind, &Class::ClassID, &__ScriptInfo_##Class, &Class::Reg, &Class##_newfunc, \
   &typeid(Class),   &Base::ClassID,     &typeid(Base),   &Effect::Category,     &Effect::Name},

