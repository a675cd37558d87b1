#pragma once
// The entries of the 3-D creators' three classes (input set, surface data, operator) and of
// Cut 3D. They are not catalogue rows: each creator's unit enters its own classes.
#include <Dovado/Registry.h>

#include <typeinfo>

// Input set (kind 0x311C00) under the host's SurfaceInputs3D.
bool KEnterCreate3DInputs(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                          const std::type_info& type, const char* className, Dovado::NewFunc factory,
                          const char* name) noexcept;
// Surface data (kind 0x300800) under the host's SurfaceData3D.
bool KEnterCreate3DData(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                        const std::type_info& type, const char* className, Dovado::NewFunc factory,
                        const char* name) noexcept;
// Operator (kind 0x80B) under Transform3DOperator, in the menu "Talvix\3D Create".
bool KEnterCreate3DOperator(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                            const std::type_info& type, const char* className, Dovado::NewFunc factory,
                            const char* name, const char* shortName, const char* help) noexcept;
