#pragma once
// The catalogue: how each tool is made known to the host. A row names the host-facing class, the
// static objects of its registration, its factory, its parent (the operator base) and the kind of
// entry; the menu texts come from the tool's algorithm class. VX_EnterTool turns a row into the
// class's registry entry.
#include <Dovado/Registry.h>

#include <typeinfo>

#include "KProcessNameType.h"

// Kinds of tool entry: they fix the class kind and the extra tags of the entry.
enum class VX_EntryKind {
  kImage,
  kImageTime,
  kSource,
  kNumber,
  kNumberTime,
  kText,
  kTextTime,
  kData,
  kShape,
  kShapeSource,
  kRegion,
  kScene3D,
  kDuplicate3D,
};

struct VX_ToolRow {
  const char* className;
  VX_EntryKind kind;
  Dovado::ID* classID;
  const Dovado::ScriptInfo* scriptInfo;
  Dovado::Registry* reg;
  Dovado::NewFunc factory;
  const std::type_info* type;
  // The operator base: its ClassID is the entry's parent, its type the base given to SetTypeInfo.
  const Dovado::ID* parentClassID;
  const std::type_info* parentType;
  const char* (*category)();
  const char* (*name)(KProcessNameType);
};

// Enters the row's class into the host's class list. An exception while the entry is built or
// entered leaves this class out and returns false; the caller goes on with the next row.
bool VX_EnterTool(const VX_ToolRow& row) noexcept;
