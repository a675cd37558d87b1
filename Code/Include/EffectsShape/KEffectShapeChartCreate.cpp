/*
 * Builds chart shapes from a data set. FShape gathers the float channels named by the eight value
 * names as series. It looks up the fill and pen colour channels, then lays the series out as bars
 * or rings centred on the origin. Each shape may take override colours from the first four floats
 * of a colour channel element.
 */
#include "EffectsShape/KEffectShapeChartCreate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "KData.h"
#include "KDataChannel.h"
#include "KMessage.h"
#include "KShapeGroup.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// Element j starts at j times the channel's float stride; only its first float is read.
float ValueOf(const KDataChannel& channel, int j) {
  return channel.floatValues[size_t(j) * size_t(channel.floatStride)];
}

// The colour channel when it exists and holds an element.
const KDataChannel* UsableColour(const KDataChannel* channel) {
  return channel && channel->count >= 1 ? channel : nullptr;
}

// A null channel leaves that colour and its override flag as the shape had them.
void Paint(KShape& shape, const KDataChannel* fill, int fillIndex, const KDataChannel* pen, int penIndex) {
  if (fill) {
    const float* v = &fill->floatValues[size_t(fillIndex) * size_t(fill->floatStride)];
    shape.fillOverride = true;
    shape.fillColor = KColor(v[0], v[1], v[2], v[3]);
  }
  if (pen) {
    const float* v = &pen->floatValues[size_t(penIndex) * size_t(pen->floatStride)];
    shape.penOverride = true;
    shape.penColor = KColor(v[0], v[1], v[2], v[3]);
  }
}

}  // namespace

KEffectShapeChartCreate::KEffectShapeChartCreate() {
  parameters.AddChapter("Shape Chart Create");
  parameters.AddList(&chartType, 0, "Type", KId("Type"), 1, "Bar", "Pie", "[end]");
  parameters.AddSlider(&scale, 0.9f, "Scale", KId("Scal"), 0xC00, 0.0, 1.0);
  parameters.AddSlider(&align, -1.0f, "Align", KId("Alig"), 0xC00, -1.0, 1.0);
  parameters.AddSlider(&radiusInner, 0.0f, "Radius Inner", KId("RaIn"), 0x800, 0.0, 1.0);
  parameters.AddSlider(&radiusOuter, 0.0f, "Radius Outer", KId("RaOu"), 0x800, 0.0, 1.0);
  // "Spacing" and "Sub Spacing " (with its trailing blank) share one id.
  parameters.AddSlider(&spacing, 0.05f, "Spacing", KId("Spac"), 0, 0.0, 1.0);
  parameters.AddSlider(&subSpacing, 0.05f, "Sub Spacing ", KId("Spac"), 0, 0.0, 1.0);
  parameters.AddSliderInt(&curvePrecision, 8, "Curve Precision", KId("Prec"), 0x800, 2, 16);
  parameters.AddChapter("Data");
  parameters.AddData(reinterpret_cast<void**>(&data), "Data", 2, 8);
  parameters.AddCheckbox(&dataEnable, true, "Data Enable", KId("DEna"), 0, 1);
  for (int i = 0; i < kValueNames; ++i) {
    // The labels count from 0, the ids and the default names from 1.
    const std::string label = "Channel Name Value " + std::to_string(i) + " (1f in)";
    valueLabels[i].Set(label.c_str());
    const std::string name = "value" + std::to_string(i + 1);
    parameters.AddText(&valueNames[i], name.c_str(), valueLabels[i].Get(), KId("DNV1") + uint32_t(i), 0, 1);
  }
  // The colour and offset names share one id.
  parameters.AddText(&nameFill, "color", "Channel Name Color (4f in)", KId("DNCo"), 0, 1);
  parameters.AddText(&namePen, "colorpen", "Channel Name Color Pen (4f in)", KId("DNCo"), 0, 1);
  parameters.AddText(&nameOffset, "offset", "Channel Name Offset (1f in)", KId("DNCo"), 0, 1);
  ParametersAddTransform();
  ParametersAddShading();
}

// Type 0 shows Scale and Align, and type 1 shows the two radii.
KMessageList* KEffectShapeChartCreate::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectShape::AffectInputs(id, value);
  if (id == KId("Type")) {
    const bool bar = value.number == 0, pie = value.number == 1;
    messages->AddLast(new KMessage(KMT_Visible, KId("Scal"), bar ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("Alig"), bar ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("RaIn"), pie ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("RaOu"), pie ? 1.0f : 0.0f));
  }
  return messages;
}

void KEffectShapeChartCreate::AddBars(KShapeList& list, const std::vector<KDataChannel*>& series,
                                      const Colours& colours) const {
  int m = 0;
  for (const KDataChannel* s : series) m = std::max(m, s->count);
  // Every series empty gives no bars.
  if (m == 0) return;
  const float n = float(series.size());
  // Each of the m element slots has width w = 1/m and is split into n series columns. With m = 2,
  // n = 2 and both spacings at 0.05: w = 0.5, bw = 0.2375 and barW = 0.225625.
  const float w = 1.0f / float(m), bw = (1.0f - spacing) * w / n, barW = (1.0f - subSpacing) * bw;
  // This centres the whole chart on 0. In the example x0 = -0.36875, so bar (0,0) centres at
  // -0.36875 and bar (1,1) at 0.36875.
  const float x0 = -(n - 1.0f) / 2.0f * bw - float(m - 1) / 2.0f * w;
  for (size_t k = 0; k < series.size(); ++k) {
    const KDataChannel& s = *series[k];
    for (int j = 0; j < s.count; ++j) {
      const float left = float(j) * w + x0 + float(k) * bw - barW / 2.0f, right = left + barW;
      const float h = ValueOf(s, j) * scale;
      // Align -1 puts the bar on 0 and rising to h, align 1 hangs it below 0, and align 0 centres
      // it; a negative value turns the bar downward.
      const float bottom = -(align + 1.0f) / 2.0f * h, top = bottom + h;
      auto* shape = new KShape();
      shape->AddRectangle(left, right, top, bottom, 0.0f, 8);
      // Bars take their colours by series.
      Paint(*shape, colours.fill, colours.fill ? int(k) % colours.fill->count : 0, colours.pen,
            colours.pen ? int(k) % colours.pen->count : 0);
      list.AddLast(shape);
    }
  }
}

void KEffectShapeChartCreate::AddRings(KShapeList& list, const std::vector<KDataChannel*>& series,
                                       const Colours& colours) const {
  const float n = float(series.size());
  // The series count is at least 1 here, because FShape returns earlier for none. With radii 0.2
  // to 0.6 and two series, the rings span 0.2 to 0.4 and 0.4 to 0.6.
  const float rstep = (radiusOuter - radiusInner) / n;
  // The spacing is a fraction of a full turn; the half gap ha shrinks with the ring's mid radius
  // times 100. Spacing 0.05 gives a gap near 0.314 rad, which becomes about 0.0105 rad at mid
  // radius 0.3.
  const float gap = float(double(spacing) * kTwoPi);
  const float sub = subSpacing * rstep;
  float r = radiusInner;
  for (const KDataChannel* s : series) {
    if (s->count > 0) {
      float total = s->GetFloatSum();
      // A zero sum counts as 1, so slices are then sized by the raw values in whole turns.
      if (total == 0.0f) total = 1.0f;
      const float divisor = 100.0f * (r + rstep / 2.0f);
      const float ha = divisor != 0.0f ? gap / divisor : gap;
      double a = 0.0;
      for (int j = 0; j < s->count; ++j) {
        const double next = a + double(ValueOf(*s, j)) * kTwoPi / double(total);
        // A slice no wider than the two half gaps is skipped, but the angle still advances, so the
        // later slices keep their places.
        if (next - a > 2.0 * double(ha)) {
          auto* shape = new KShape();
          shape->AddSegment(float(a + ha), float(next - ha), r + rstep - sub, r + sub, curvePrecision);
          // Slices take their colours by element, the last colour serving the elements beyond.
          Paint(*shape, colours.fill, colours.fill ? std::min(j, colours.fill->count - 1) : 0, colours.pen,
                colours.pen ? std::min(j, colours.pen->count - 1) : 0);
          list.AddLast(shape);
        }
        a = next;
      }
    }
    r += rstep;
  }
}

KShapeGroup* KEffectShapeChartCreate::FShape() {
  // Missing, disabled or empty data gives an empty group rather than null.
  if (!dataEnable || !data || data->channels.empty()) return new KShapeGroup();
  std::vector<KDataChannel*> series;
  // Series follow the order of the value names.
  for (const auto& name : valueNames) data->GetChannels(series, name, KPT_Float);
  if (series.empty()) return new KShapeGroup();
  const Colours colours{UsableColour(data->GetChannel(nameFill, KPT_Color)),
                        UsableColour(data->GetChannel(namePen, KPT_Color))};
  auto* list = new KShapeList();
  // Any other chart type leaves the list empty.
  if (chartType == 0) AddBars(*list, series, colours);
  else if (chartType == 1) AddRings(*list, series, colours);
  return new KShapeGroup(list, false);
}
