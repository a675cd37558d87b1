// Data sets ("VessikLantry.VX_DataParameter"): the set's kind and channel count, then per channel
// its KData::GetInfo line and its elements, one a line (channels that store nothing list none and
// say so after the line, with their type).
#include <cstdio>
#include <string>

#include "InspectRegistration.h"
#include "KData.h"
#include "KDataParameter.h"

namespace {

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string ElementText(const KDataChannel& c, int i) {
  std::string text;
  for (int k = 0; k < c.intStride; ++k) text += (k ? " " : "") + std::to_string(c.intValues[size_t(i) * size_t(c.intStride) + size_t(k)]);
  for (int k = 0; k < c.floatStride; ++k)
    text += (k ? " " : "") + Number(c.floatValues[size_t(i) * size_t(c.floatStride) + size_t(k)]);
  if (size_t(i) < c.textValues.size()) text += (text.empty() ? "\"" : " \"") + c.textValues[size_t(i)] + "\"";
  return text;
}

std::string StoredNothing(KParameterType type) {
  switch (type) {
    case KPT_Text: return "Text, no values stored";
    case KPT_Transformation: return "Transformation, no values stored";
    default: return "type " + std::to_string(int(type)) + ", no values stored";
  }
}

std::string DataSetText(Dovado::Parameter* value) {
  // The formatter is entered for this type only, so the value is a data set's parameter.
  const KData* data = static_cast<KDataParameter*>(value)->data;
  if (!data) return "data set (none)";
  std::string text = "data set, kind " + std::to_string(data->kind) + ", " + std::to_string(data->channels.size()) +
                     (data->channels.size() == 1 ? " channel" : " channels");
  for (const KDataChannel* c : data->channels) {
    text += "\n";
    text += c->GetInfo().str();
    // Channels that store nothing (Text, Transformation; the header row or column a comma-separated
    // file gives) have a count but no elements: the line says so, as GetInfo names no type for them.
    if (c->intStride == 0 && c->floatStride == 0 && c->textValues.empty()) {
      text += StoredNothing(c->type);
      continue;
    }
    for (int i = 0; i < c->count; ++i) text += "\n  " + std::to_string(i) + ": " + ElementText(*c, i);
  }
  return text;
}

const Inspect::Registration dataSets("VessikLantry.VX_DataParameter", &DataSetText);

}  // namespace
