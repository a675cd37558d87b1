#include "KEffectDataFrame.h"

#include "KParameterType.h"

void KEffectDataFrame::AddFrame(const char* chapter, Dovado::StringT<char>* filter, const char* filterLabel,
                               const char* defaultFilter) {
  parameters.AddData(reinterpret_cast<void**>(&input), "Data", 1, 0x8);
  parameters.AddChapter(chapter);
  if (filter) {
    *filter = defaultFilter;
    parameters.AddText(filter, defaultFilter, filterLabel, KId("CNam"), 0x0, 1);
  }
}

void KEffectDataFrame::AddModeButtons(int* mode) {
  parameters.AddButtons(mode, 0, "Type", KId("Type"), 0x1, "Replace", "Add", "Multiply", "[end]");
}
