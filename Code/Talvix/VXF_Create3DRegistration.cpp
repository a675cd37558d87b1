/*
 * Enters the three classes of a 3-D creator into the host registry. Each function ties the C++
 * type to a host base class, fills a KRegPairs list with that base's head entries, the factory and
 * the display name, and enters the list under the given ID. The work runs inside KRegisterGuarded,
 * keyed by the ID's text, and its result is the function's result. The operator entry also carries
 * the menu category, short name, help text, an empty string and two flags.
 */
#include "VXF_Create3DRegistration.h"

#include <Dovado/Operator3D.h>
#include <Dovado/Scene3D.h>

#include "KRegistration.h"

bool KEnterCreate3DInputs(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                          const std::type_info& type, const char* className, Dovado::NewFunc factory,
                          const char* name) noexcept {
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(type, typeid(Dovado::SurfaceInputs3D));
    KRegPairs pairs;
    // The head of an input set uses SurfaceInputs3D's own RegInit and RegCleanup together with its
    // class ID and kind.
    KAddHead(pairs, &Dovado::SurfaceInputs3D::RegInit, &Dovado::SurfaceInputs3D::RegCleanup, Dovado::CK_InputSet3D,
             &Dovado::SurfaceInputs3D::ClassID, &scriptInfo, className);
    pairs.AddFunc(RegTag_Factory, factory);
    pairs.AddText(RegTag_Name, name);
    pairs.Enter(reg, id);
  });
}

bool KEnterCreate3DData(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                        const std::type_info& type, const char* className, Dovado::NewFunc factory,
                        const char* name) noexcept {
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(type, typeid(Dovado::SurfaceData3D));
    KRegPairs pairs;
    // Surface data takes Object's RegInit and RegCleanup but SurfaceData3D's class ID, unlike the
    // input set above, which uses its base's own pair.
    KAddHead(pairs, &Dovado::Object::RegInit, &Dovado::Object::RegCleanup, Dovado::CK_SurfaceData3D,
             &Dovado::SurfaceData3D::ClassID, &scriptInfo, className);
    pairs.AddFunc(RegTag_Factory, factory);
    pairs.AddText(RegTag_Name, name);
    pairs.Enter(reg, id);
  });
}

bool KEnterCreate3DOperator(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                            const std::type_info& type, const char* className, Dovado::NewFunc factory,
                            const char* name, const char* shortName, const char* help) noexcept {
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(type, typeid(Dovado::Transform3DOperator));
    KRegPairs pairs;
    KAddHead(pairs, &Dovado::Transform3DOperator::RegInit, &Dovado::Transform3DOperator::RegCleanup,
             Dovado::CK_Creator3D, &Dovado::Transform3DOperator::ClassID, &scriptInfo, className);
    pairs.AddFunc(RegTag_Factory, factory);
    // The name comes before the category here, and there is no company or web address.
    pairs.AddText(RegTag_Name, name);
    // Every operator entered here gets the same category; the doubled backslash yields a single
    // one, "Talvix\3D Create".
    pairs.AddText(RegTag_Category, "Talvix\\3D Create");
    pairs.AddText(RegTag_ShortName, shortName);
    pairs.AddText(RegTag_Help, help);
    pairs.AddText(RegTag_String0C, "");
    pairs.Add(RegTag_Flag03, 1);
    pairs.Add(RegTag_Flag19, 1);
    pairs.Enter(reg, id);
  });
}
