#pragma once
// The host's names for tag numbers: registry entries, objects, inputs and outputs, images, events.
#include <cstdint>

namespace Dovado {

// Registry entries.
enum RegistryTag : uint32_t {
  REG_Factory = 0x60000000,
  REG_InitFunc = 0x60000001,
  REG_CleanupFunc = 0x60000002,
  REG_ScriptInfo = 0x60000005,
  REG_TileColor = 0x6000000D,
  REG_ParentClassID = 0x60000010,
  REG_ClassKind = 0x10000000,
  REG_Flag03 = 0x10000003,
  REG_Source1 = 0x10000012,
  REG_Source2 = 0x10000013,
  REG_Source3 = 0x10000014,
  REG_Flag17 = 0x10000017,
  REG_Flag18 = 0x10000018,
  REG_Flag19 = 0x10000019,
  REG_TimeDependent = 0x1000002F,
  REG_Flag3E = 0x1000003E,
  REG_Name = 0x30000002,
  REG_Category = 0x30000003,
  REG_ShortName = 0x30000004,
  REG_Help = 0x30000005,
  REG_Build = 0x30000008,
  REG_Company = 0x30000009,
  REG_URL = 0x3000000A,
  REG_Flag0C = 0x3000000C,
  REG_ClassName = 0x30000015,
  REG_OutputType = 0x80000001,
};

// Class kinds.
enum ClassKind : int64_t {
  CK_OperatorBase = 0,
  CK_Tool = 3,
  CK_ValueTool = 5,
  CK_SourceTool = 11,
  CK_Cut3D = 0x803,
  CK_Creator3D = 0x80B,
  CK_InputSet3D = 0x311C00,
  CK_SurfaceData3D = 0x300800,
  CK_ParameterType = 0x170000,
  CK_PreviewControl = 0x1B0000,
  CK_MtlInputs = 0x291C00,
};

// Tags the host passes to factories.
enum ObjectTag : uint32_t {
  OBJ_Document = 0x6000F000,  // the document the object is made for
};

// Control pages.
enum PageTag : uint32_t {
  PAGE_ID = 0x30000000,
  PAGE_Title = 0x30000001,
  PAGE_Priority = 0x10000000,
  PAGE_ChapterID = 0x80000002,
};

// Inputs and outputs.
enum LinkTag : uint32_t {
  LINK_DataType = 0x88020000,        // repeatable: accepted data types (input) / data type (output)
  LINK_DataTypeName = 0x88020001,
  LINK_ObjectID = 0x88020002,
  LINK_Main = 0x10020001,            // main input or output number
  INP_Required = 0x10030002,         // 0: the input may stay unconnected
  INP_IntegerOnly = 0x1003000C,
  INP_FrameCount = 0x1003000D,
  INP_ControlGroup = 0x10030006,
  INP_ControlIndex = 0x10030007,
  INP_PreviewGroup = 0x10030008,
  INP_PreviewRole = 0x10030009,
  INP_DoNotifyChanged = 0x1003000A,
  INP_Visible = 0x10040008,
  INP_PreviewVisible = 0x10048001,
  INP_MinAllowed = 0x20030000,       // hard limits: values are clamped
  INP_MaxAllowed = 0x20030001,
  INP_MinScale = 0x20030002,         // display range
  INP_MaxScale = 0x20030003,
  INP_Default = 0x20030004,
  INP_DefaultX = 0x20030005,
  INP_DefaultY = 0x20030006,
  INP_DefaultText = 0x30030003,
  INP_Name = 0x30040000,             // display name (renames the input)
  INP_InputControl = 0x80030000,     // panel control class
  INP_PreviewControl = 0x80030001,   // viewer control class
  INP_CurveClass = 0x80030002,
  INP_DefaultID = 0x80030003,
  INP_ItemName = 0x38040000,         // repeatable: choice items
  INP_IconName1 = 0x68050001,
  INP_IconName3 = 0x68050003,
  INP_CenterInput = 0x60058000,      // centre input of a viewer control
  INP_SubInputs = 0x60030001,        // input bound to a sub-input set
  INP_WatchedInput = 0x10058000,     // watched input of a preview control
};

// Images: creation and attributes.
enum ImageTag : uint32_t {
  IMG_Width = 0x10020000,
  IMG_Height = 0x10020001,
  IMG_Depth = 0x10020002,
  IMG_Channel = 0x18020000,          // repeatable: a further channel number
  IMG_Like = 0x60020000,             // image whose format, size, channels, scales and attributes to take
  IMG_Document = 0x60020001,
  IMG_XScale = 0x20000000,
  IMG_YScale = 0x20000001,
  IMG_FullWidth = 0x1002000D,        // full-resolution width (proxy renders)
  IMG_FullHeight = 0x1002000E,
  IMG_Field = 0x1002000F,
};

// Blurs.
enum BlurTag : uint32_t {
  BLUR_Type = 0x10000000,
  BLUR_Red = 0x10000001,
  BLUR_Green = 0x10000002,
  BLUR_Blue = 0x10000003,
  BLUR_Alpha = 0x10000004,
  BLUR_XSize = 0x20000000,
  BLUR_YSize = 0x20000001,
  BLUR_Extra1 = 0x20000002,
  BLUR_Extra2 = 0x20000003,
};

// Curve tables.
enum CurveTag : uint32_t {
  LUT_Count = 0x10020000,
  LUT_Kind = 0x10020003,
  LUT_Start = 0x20020001,
  LUT_End = 0x20020002,
};

// Events.
enum EventTag : uint32_t {
  EVTAG_Operator = 0x62030001,
  EVTAG_OldName = 0x32030000,
  EVTAG_NewName = 0x32030001,
  EVTAG_Checked = 0x1006F001,
  EVTAG_Help = 0x3006F002,
};

// Image depths.
enum ImageDepth : int {
  DEPTH_Int16 = 6,
  DEPTH_Float32 = 7,
};

}  // namespace Dovado
