#pragma once
// Input values written as text (flow files, the command line) and values printed as text.
#include <ostream>
#include <string>
#include <vector>

#include "Dovado/Link.h"
#include "Dovado/Parameter.h"

namespace Dovado {

// True when the whole text is one finite number.
bool NumberFromText(const std::string& text, double& value);
// "x,y": two finite numbers.
bool PointFromText(const std::string& text, double& x, double& y);

// A new value (one reference for the caller) for the input from its text, by what the input
// takes: a number (a choice also by item name, exact or ignoring case, or by index from 0), a
// point "x,y", a text, an ID. A quoted text is only ever a text. Null with a message in error.
Parameter* ValueFromText(const Input& input, const std::string& text, bool quoted, std::string& error);
// When value is a number outside the input's hard limits, which the input clamps it to: the
// warning saying so ("tool "t" input "Alpha": 5 is outside its hard limits 0..1, set to 1"), the
// limits written by ShortNumberText; otherwise empty. A limit that is a float's value is
// compared in float precision: a value that rounds to it is within it (the input still keeps
// the limit).
std::string ClampWarning(const Input& input, const Parameter* value);
// A number as "info" shows limits, ranges and other attributes: six significant digits, so a
// limit a plug-in gave as a float (0.001, stored as 0.001000000047) reads as it was written.
std::string ShortNumberText(double v);
// A new curve through "x,y" points; null with a message in error.
LookUpTable* CurveFromText(const std::vector<std::string>& points, std::string& error);
// What an input takes, for messages: "a number", "one of "A", "B" (or an index)", ...
std::string InputValueKind(const Input& input);
// The choice items of an input (empty when it is no choice).
std::vector<std::string> ChoiceItems(const Input& input);

// A value as text: the formatter a module registered for its type (SetValueFormatter), else numbers, points "x,y", texts as they are, IDs, curves as their points, images
// by size and depth, scenes as their dump without elements, other types as their type ID and saved
// table. "(none)" for null.
std::string ValueToText(Parameter* p);
// ValueToText's text into out. A scene's dump goes into out as it is made, never whole in memory;
// memory running short throws std::bad_alloc, possibly after part of it.
void WriteValueText(std::ostream& out, Parameter* p);

}  // namespace Dovado
