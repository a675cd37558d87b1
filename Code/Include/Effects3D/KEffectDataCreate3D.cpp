#include "Effects3D/KEffectDataCreate3D.h"

#include "KParameter.h"

KEffectDataCreate3D::KEffectDataCreate3D() {
  parameters.AddButtons(&block.type, 0, "Type", KId("Type"), 0x0, "Pointscloud", "[end]");
  parameters.AddData(reinterpret_cast<void**>(&block.data), "Data", 3, KPFL_MainInput);
  // Both names carry the id "CNPo"; the host keeps the two inputs apart by their labels.
  parameters.AddText(&block.positionName, "position", "Channel Name Position (3f out)", KId("CNPo"), 0x0, 1);
  parameters.AddText(&block.colorName, "color", "Channel Name Color (3f out)", KId("CNPo"), 0x0, 1);
}
