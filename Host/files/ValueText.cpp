// Input values from text, and values as text.
#include "ValueText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <strings.h>

#include "Dovado/Image.h"
#include "Dovado/Scene3DTools.h"
#include "Dovado/ScriptVal.h"
#include "Dovado/Tags.h"
#include "Dovado/ValueFormat.h"

namespace Dovado {

namespace {

// Ten significant digits keep typed values such as 0.1 readable while showing more precision than
// ShortNumberText's six; messages and ValueToText print numbers this way.
std::string FormatNumber(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// True when the limit is a float's value and v, as a float, is that value. Plug-ins give their
// limits as floats, so a typed 0.001 names the limit stored as 0.001000000047 and lies within it.
bool RoundsToFloatLimit(double v, double limit) {
  constexpr double kMostFloat = double(std::numeric_limits<float>::max());
  // Beyond the float range the conversions would be undefined; such values are no float limits.
  if (!(std::fabs(limit) <= kMostFloat) || !(std::fabs(v) <= kMostFloat)) return false;
  // A limit given as a double that no float holds, such as 0.3, fails the first test because
  // double(float(0.3)) differs from 0.3, so the caller's exact comparison then decides.
  const float asFloat = float(limit);
  return double(asFloat) == limit && float(v) == asFloat;
}

// A choice item by name (exact first, then ignoring case) or by index; -1 when none fits.
int ChoiceIndex(const std::vector<std::string>& items, const std::string& text) {
  // The exact pass runs before the case-blind one, so with items "a" and "A" the text "A" gives 1,
  // not 0.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return int(i);
  for (size_t i = 0; i < items.size(); ++i)
    if (strcasecmp(items[i].c_str(), text.c_str()) == 0) return int(i);
  // Names are tried before indexes, so an item named "2" wins by name. An index must be whole and
  // in range: with three items, "1.5" and "3" both give -1.
  double index = 0.0;
  if (NumberFromText(text, index) && index >= 0.0 && index < double(items.size()) && index == std::floor(index))
    return int(index);
  return -1;
}

// A choice input takes only item names or indexes and stores the item's index as the number, so
// "7" with three items yields null rather than 7.
Parameter* NumberValue(const Input& input, const std::string& text) {
  const std::vector<std::string> items = ChoiceItems(input);
  if (!items.empty()) {
    const int index = ChoiceIndex(items, text);
    return index < 0 ? nullptr : new Number(double(index));
  }
  double value = 0.0;
  return NumberFromText(text, value) ? new Number(value) : nullptr;
}

Parameter* PointValue(const std::string& text) {
  double x = 0.0, y = 0.0;
  return PointFromText(text, x, y) ? new Point(x, y) : nullptr;
}

// The points are joined by spaces as "x,y" pairs, for example "0,0 1,1"; a curve with no points
// reads "identity".
std::string CurveText(const LookUpTable& curve) {
  std::string text;
  for (const LookUpTable::ControlPoint& p : curve.GetPoints())
    text += (text.empty() ? "" : " ") + FormatNumber(p.X) + "," + FormatNumber(p.Y);
  return text.empty() ? "identity" : text;
}

// For example, a 1920 by 1080 integer image with extra channel 3 reads "image 1920x1080 16-bit
// +3".
std::string ImageText(const Image& image) {
  std::string text = "image " + std::to_string(image.Width) + "x" + std::to_string(image.Height) +
                     (image.IsFloat() ? " float" : " 16-bit");
  for (const int channel : image.GetExtraChannels()) text += " +" + std::to_string(channel);
  return text;
}

}  // namespace

// Values other than numbers never warn.
std::string ClampWarning(const Input& input, const Parameter* value) {
  const auto* number = dynamic_cast<const Number*>(value);
  if (!number) return std::string();
  // As the input clamps what it keeps.
  const TagList& tags = input.GetAttrs();
  double kept = number->Value;
  // The negated test sends a NaN value to the minimum, since NaN >= min is false. The maximum is
  // tested on the already clamped value, so when min exceeds max, max wins.
  if (tags.Has(INP_MinAllowed) && !(kept >= tags.GetDouble(INP_MinAllowed))) kept = tags.GetDouble(INP_MinAllowed);
  if (tags.Has(INP_MaxAllowed) && kept > tags.GetDouble(INP_MaxAllowed)) kept = tags.GetDouble(INP_MaxAllowed);
  // A kept value that differs is the limit crossed; one only as far off as the limit's own
  // precision is no news to the user.
  if (kept == number->Value || RoundsToFloatLimit(number->Value, kept)) return std::string();
  // A missing limit leaves its side of ".." empty, giving "0.." when there is only a minimum of 0.
  const std::string low = tags.Has(INP_MinAllowed) ? ShortNumberText(tags.GetDouble(INP_MinAllowed)) : "";
  const std::string high = tags.Has(INP_MaxAllowed) ? ShortNumberText(tags.GetDouble(INP_MaxAllowed)) : "";
  // The tool prefix appears only when the input has an owner.
  const std::string tool = input.GetOwner() ? "tool " + Quote(input.GetOwner()->GetName()) + " " : "";
  return tool + "input " + Quote(input.GetID().Text()) + ": " + FormatNumber(number->Value) +
         " is outside its hard limits " + low + ".." + high + ", set to " + ShortNumberText(kept);
}

std::string ShortNumberText(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

bool NumberFromText(const std::string& text, double& value) {
  // strtod would skip leading whitespace, so it is refused here. Empty text parses nothing but
  // leaves end at the terminator, so it is refused too.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  // strtod sets errno only on trouble, so it is cleared first so that a stale ERANGE is not read.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Trailing characters, out-of-range results and "inf" or "nan" all fail, and value is left
  // untouched.
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool PointFromText(const std::string& text, double& x, double& y) {
  // The split is at the first comma, so "1,2,3" gives y the text "2,3", which fails.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return NumberFromText(text.substr(0, comma), x) && NumberFromText(text.substr(comma + 1), y);
}

std::vector<std::string> ChoiceItems(const Input& input) {
  std::vector<std::string> items;
  // Each item name is held in the tag list as a pointer packed into a 64-bit word; a null pointer
  // becomes an empty item.
  for (const uint64_t word : input.GetAttrs().GetAll(INP_ItemName)) {
    const char* item = reinterpret_cast<const char*>(uintptr_t(word));
    items.emplace_back(item ? item : "");
  }
  return items;
}

std::string InputValueKind(const Input& input) {
  std::string kinds;
  // Kinds are joined with " or " in data-type order, for example "a number or a text".
  for (const ID& type : input.GetDataTypes()) {
    std::string kind;
    if (type == CLSID_DataType_Number) {
      const std::vector<std::string> items = ChoiceItems(input);
      if (items.empty()) {
        kind = "a number";
      } else {
        kind = "one of";
        for (const std::string& item : items) kind += " " + Quote(item);
        kind += " (or an index from 0)";
      }
    } else if (type == CLSID_DataType_Point) {
      kind = "a point x,y";
    } else if (type == CLSID_DataType_Text) {
      kind = "a text";
    } else if (type == CLSID_DataType_ID) {
      kind = "an ID";
    } else if (type == CLSID_DataType_LookUpTable) {
      kind = "a curve (use a curve statement)";
    } else if (type == CLSID_DataType_Image || type == CLSID_DataType_Mask) {
      kind = "an image (connect a tool to it)";
    } else {
      kind = std::string("a value of type ") + type.Text();
    }
    kinds += (kinds.empty() ? "" : " or ") + kind;
  }
  return kinds.empty() ? "no value" : kinds;
}

// Types are tried in the input's order and the first value made wins. A text type takes any text;
// a quoted text skips every other type. An ID needs non-empty text. Curves and images are never
// made here, so they fall through to the error.
Parameter* ValueFromText(const Input& input, const std::string& text, bool quoted, std::string& error) {
  for (const ID& type : input.GetDataTypes()) {
    Parameter* p = nullptr;
    if (type == CLSID_DataType_Text)
      p = new Text(StringT<char>(text.c_str()));
    else if (quoted)
      continue;
    else if (type == CLSID_DataType_Number)
      p = NumberValue(input, text);
    else if (type == CLSID_DataType_Point)
      p = PointValue(text);
    else if (type == CLSID_DataType_ID && !text.empty())
      p = new IDValue(ID(text.c_str(), true));
    if (p) return p;
  }
  // For example: input "Mode" takes one of "A" "B" (or an index from 0), not the text "x".
  error = std::string("input ") + Quote(input.GetID().Text()) + " takes " + InputValueKind(input) + ", not " +
          (quoted ? "the text " : "") + Quote(text);
  return nullptr;
}

// The first bad point stops the parse before anything is allocated. An empty list makes a curve
// with no points, which CurveText shows as "identity".
LookUpTable* CurveFromText(const std::vector<std::string>& points, std::string& error) {
  std::vector<LookUpTable::ControlPoint> parsed;
  for (const std::string& text : points) {
    LookUpTable::ControlPoint p{0.0, 0.0};
    if (!PointFromText(text, p.X, p.Y)) {
      error = "a curve point is written x,y, not " + Quote(text);
      return nullptr;
    }
    parsed.push_back(p);
  }
  return new LookUpTable(parsed);
}

std::string ValueToText(Parameter* p) {
  if (!p) return "(none)";
  // A module's formatter for the type comes before the built-in forms.
  if (const ValueFormatter format = GetValueFormatter(p->GetDataType())) return format(p);
  if (const auto* n = dynamic_cast<const Number*>(p)) return FormatNumber(n->Value);
  if (const auto* pt = dynamic_cast<const Point*>(p)) return FormatNumber(pt->X) + "," + FormatNumber(pt->Y);
  if (const auto* t = dynamic_cast<const Text*>(p)) return t->GetText().str();
  if (const auto* id = dynamic_cast<const IDValue*>(p)) return id->Value.Text();
  if (const auto* curve = dynamic_cast<const LookUpTable*>(p)) return CurveText(*curve);
  if (const auto* image = dynamic_cast<const Image*>(p)) return ImageText(*image);
  if (auto* scene = dynamic_cast<Scene3D*>(p)) return SceneToText(scene, false);
  // Any other type is saved into a script table and printed after its type ID.
  ScriptVal table = ScriptVal::NewTable();
  p->Save(table, TagList());
  return std::string(p->GetDataType().Text()) + " " + ScriptValToText(table);
}

void WriteValueText(std::ostream& out, Parameter* p) {
  // A scene is streamed only when no module formatter exists; a formatter's text goes through
  // ValueToText as one string.
  auto* scene = dynamic_cast<Scene3D*>(p);
  if (scene && !GetValueFormatter(p->GetDataType()))
    WriteSceneText(out, scene, false);
  else
    out << ValueToText(p);
}

}  // namespace Dovado
