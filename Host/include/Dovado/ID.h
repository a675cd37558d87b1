#pragma once
// Identity of a class, data type, control, event or rotation order.
// An ID is a pointer to its text and compares by content. It is constant-initialisable from a
// literal, and an ID whose constructor has not run yet (zero bits) reads as NOID, so static IDs
// may be referred to from any other static initialiser regardless of link order.
#include <cstddef>
#include <cstring>

namespace Dovado {

class ID {
 public:
  constexpr ID() : m_Text(nullptr) {}
  constexpr ID(const char* text) : m_Text(text) {}
  // With copy true the text is interned in a pool that is never freed, so the ID stays valid
  // after the text it was built from (or the plug-in that held it) is gone. When memory runs short
  // while a plug-in loads, the ID is NOID (see NoteLoadShortfall in Plugin.h).
  ID(const char* text, bool copy);

  const char* Text() const { return m_Text ? m_Text : ""; }
  bool IsNull() const { return m_Text == nullptr || m_Text[0] == '\0'; }
  explicit operator bool() const { return !IsNull(); }

  bool operator==(const ID& other) const { return std::strcmp(Text(), other.Text()) == 0; }
  bool operator!=(const ID& other) const { return !(*this == other); }
  bool operator<(const ID& other) const { return std::strcmp(Text(), other.Text()) < 0; }

  // Interns text so that a pointer to it stays valid for the life of the process.
  static const char* Intern(const char* text);

 private:
  const char* m_Text;
};

// The concatenation, interned.
ID operator+(const ID& id, const char* suffix);

struct IDHash {
  size_t operator()(const ID& id) const;
};

constexpr ID NOID{};

// Data types.
constexpr ID CLSID_DataType_Number{"Number"};
constexpr ID CLSID_DataType_Image{"Image"};
constexpr ID CLSID_DataType_Mask{"Mask"};
constexpr ID CLSID_DataType_Point{"Point"};
constexpr ID CLSID_DataType_Text{"Text"};
constexpr ID CLSID_DataType_LookUpTable{"LookUpTable"};
constexpr ID CLSID_DataType_ID{"IDValue"};
constexpr ID CLSID_DataType_3D{"DataType3D"};
constexpr ID CLSID_DataType_MtlGraph3D{"MtlGraph3D"};

// Panel controls of inputs.
constexpr ID CLSID_InputControl_Slider{"SliderControl"};
constexpr ID CLSID_InputControl_Screw{"ScrewControl"};
constexpr ID CLSID_InputControl_Checkbox{"CheckboxControl"};
constexpr ID CLSID_InputControl_Button{"ButtonControl"};
constexpr ID CLSID_InputControl_MultiButton{"MultiButtonControl"};
constexpr ID CLSID_InputControl_MultiButtonID{"MultiButtonIDControl"};
constexpr ID CLSID_InputControl_Combo{"ComboControl"};
constexpr ID CLSID_InputControl_Color{"ColorControl"};
constexpr ID CLSID_InputControl_Spline{"SplineControl"};
constexpr ID CLSID_InputControl_Range{"RangeControl"};
constexpr ID CLSID_InputControl_Offset{"OffsetControl"};
constexpr ID CLSID_InputControl_Label{"LabelControl"};
constexpr ID CLSID_InputControl_Image{"ImageControl"};
constexpr ID CLSID_InputControl_File{"FileControl"};
constexpr ID CLSID_InputControl_TextEdit{"TextEditControl"};

// Viewer controls of inputs.
constexpr ID CLSID_PreviewControl_Crosshair{"CrosshairPreview"};
constexpr ID CLSID_PreviewControl_Point{"PointPreview"};
constexpr ID CLSID_PreviewControl_Angle{"AnglePreview"};
constexpr ID CLSID_PreviewControl_Ellipse{"EllipsePreview"};
constexpr ID CLSID_PreviewControl_Rectangle{"RectanglePreview"};
constexpr ID CLSID_PreviewControl_Transform{"TransformPreview"};

// Curves.
constexpr ID CLSID_LUT_Bezier{"BezierCurve"};

// The host's standard material input set.
constexpr ID CLSID_MtlStdInputs{"MtlStdInputs"};

// Rotation orders.
constexpr ID ROID_XYZ{"XYZ"};
constexpr ID ROID_XZY{"XZY"};
constexpr ID ROID_YXZ{"YXZ"};
constexpr ID ROID_YZX{"YZX"};
constexpr ID ROID_ZXY{"ZXY"};
constexpr ID ROID_ZYX{"ZYX"};

// Texture-coordinate sets.
constexpr ID UVSet_Natural{"Natural"};

// Events.
constexpr ID EventID_Operator_Renamed{"Operator_Renamed"};

}  // namespace Dovado
