#pragma once
// The declaration vocabulary every effect speaks: value kinds, control kinds, standard inputs,
// process flags, message types and the small option enumerations of the declarations.
// The numbers travel in saved data and in tool declarations, so they never change.
#include <cstdint>

// Value kinds shared by parameters, outputs and data channels; 14 is unused.
enum KParameterType : int {
  KPT_None = 0,
  KPT_Standard = 1,
  KPT_Bool = 2,
  KPT_Color = 3,
  KPT_Data = 4,
  KPT_Image = 5,
  KPT_Int = 6,
  KPT_Float = 7,
  KPT_Curve = 8,
  KPT_Point = 9,
  KPT_Range = 10,
  KPT_Region3D = 11,
  KPT_Shape = 12,
  KPT_Text = 13,
  KPT_Transformation = 15,
  KPT_Point3D = 16,
};

// How a parameter is shown; 0 and 14 are unused.
enum KControlType : int {
  KCT_Standard = 1,
  KCT_Chapter = 2,
  KCT_GroupStart = 3,
  KCT_GroupEnd = 4,
  KCT_Angle = 5,
  KCT_Button = 6,
  KCT_Buttons = 7,
  KCT_Checkbox = 8,
  KCT_Curve = 9,
  KCT_Color = 10,
  KCT_Data = 11,
  KCT_Filename = 12,
  KCT_Image = 13,
  KCT_Label = 15,
  KCT_List = 16,
  KCT_Matte = 17,
  KCT_Point = 18,
  KCT_Range = 19,
  KCT_Region3D = 20,
  KCT_Slider = 21,
  KCT_Screw = 22,
  KCT_Shape = 23,
  KCT_Text = 24,
  KCT_Transformation = 25,
  KCT_Point3D = 26,
};

// The standard inputs of the "Talvix Controls" page.
enum KParameterStandard : int {
  KPS_Image = 0,
  KPS_ColorSpace = 1,
  KPS_RGB = 2,
  KPS_RGBA = 3,
  KPS_UnderSample = 4,
  KPS_SuperSampling = 5,
  KPS_SuperSamplingFilterSize = 6,
  KPS_SubPixelSampling = 7,
  KPS_Filtering = 8,
  KPS_Edges = 9,
  KPS_PreDivide = 10,
  KPS_Trails = 11,
  KPS_MultiThreading = 12,
  KPS_WarpMask = 13,
};

// Questions an effect answers through GetFlag; 3 is never asked.
enum KProcessFlag : int {
  KPF_Source = 0,
  KPF_Resize = 1,
  KPF_Velocity = 2,
  KPF_ImageOptional = 4,
};

enum KMessageType : int {
  KMT_Visible = 1,
  KMT_Name = 2,
  KMT_Value = 3,
};

// What an angle's target holds.
enum KAngleType : int {
  KAT_Degrees = 0,
  KAT_Radians = 1,
};

// How a point is adapted to the image before the effect reads it.
enum KPointType : int {
  KPOT_Frame = 0,
  KPOT_Aspect = 1,
  KPOT_Pixels = 2,
  KPOT_Centred = 3,
  KPOT_CentredAspect = 4,
};

// Which parts of a transformation get inputs.
enum KTransformationType : int {
  KTT_All = 0,
  KTT_AllToo = 1,
  KTT_PositionRotation = 2,
  KTT_Scale = 3,
  KTT_Rotation = 4,
};

// A four-character parameter id, first character in the highest byte, so that the id of a
// numbered family member is the family's id plus the member's number.
constexpr uint32_t KId(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
         uint32_t(uint8_t(code[3]));
}
