#pragma once
// Value kinds shared by parameters, outputs and data channels. The numbers travel in saved
// data and in tool declarations, so they never change; 14 is unused.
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
