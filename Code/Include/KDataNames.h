#pragma once
// Channel names and the filters that select channels by name. A filter is "*", an exact name,
// one wildcard pattern, or a comma-separated list of patterns.
#include <Dovado/StringT.h>

#include <string>

// A copy without leading and trailing space characters (only ' ', not tabs).
std::string KStringCleanSpaces(const std::string& text);
Dovado::StringT<char> KStringCleanSpaces(const Dovado::StringT<char>& text);

// False for the empty name and for names that, trimmed of blanks, begin with "#": such names
// are placeholders in tool inputs and never name a real channel.
bool KDataNameIsOk(const Dovado::StringT<char>& name);

// Whether the filter names selects a channel called name.
bool KDataNameIsIn(const Dovado::StringT<char>& name, const Dovado::StringT<char>& names);

// Case-sensitive wildcard match over bytes: "?" is one byte, "*" any run. A "*" that is not the
// last pattern byte needs at least one byte of text left. Runs in time proportional to
// pattern length times text length, so filters typed by users cannot stall a render.
bool KMatch(const char* pattern, const char* text);
