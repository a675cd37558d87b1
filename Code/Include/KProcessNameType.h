#pragma once
// Which menu text the static Name of an algorithm class answers. The catalogue asks for all three
// while it registers a tool.
enum KProcessNameType : int {
  KPN_ShortName = 0,
  KPN_DisplayName = 1,
  KPN_Help = 2,
};
