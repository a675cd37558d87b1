#include "KDataNames.h"

#include <cstring>
#include <vector>

std::string KStringCleanSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

Dovado::StringT<char> KStringCleanSpaces(const Dovado::StringT<char>& text) {
  return Dovado::StringT<char>(KStringCleanSpaces(text.str()));
}

bool KDataNameIsOk(const Dovado::StringT<char>& name) {
  if (name.IsEmpty()) return false;
  const Dovado::StringT<char> trimmed = name.Trim();
  return trimmed.IsEmpty() || trimmed[0] != '#';
}

namespace {

bool MatchesAnyPiece(const std::string& name, const std::string& names) {
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    const std::string piece = KStringCleanSpaces(names.substr(start, end - start));
    if (!piece.empty() && KMatch(piece.c_str(), name.c_str())) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool KDataNameIsIn(const Dovado::StringT<char>& name, const Dovado::StringT<char>& names) {
  if (names == "*") return true;
  if (names == name) return true;
  if (name.IsEmpty() || names.IsEmpty()) return false;
  if (names.str().find(',') == std::string::npos)
    return KMatch(KStringCleanSpaces(names.str()).c_str(), name.c_str());
  return MatchesAnyPiece(name.str(), names.str());
}

// The match is defined recursively on (pattern position, text position); filling the table of
// those answers from the ends backwards gives the same result as the recursion without its
// exponential cost on patterns with many stars.
bool KMatch(const char* pattern, const char* text) {
  if (!pattern || !text) return false;
  const size_t patternLength = std::strlen(pattern);
  const size_t textLength = std::strlen(text);
  // next[t]: does pattern from p + 1 match text from t; here[t]: the same from p.
  std::vector<char> next(textLength + 1, 0), here(textLength + 1, 0);
  next[textLength] = 1;  // an exhausted pattern matches only an exhausted text
  for (size_t p = patternLength; p-- > 0;) {
    const char c = pattern[p];
    const bool lastByte = p + 1 == patternLength;
    here[textLength] = c == '*' && lastByte;
    for (size_t t = textLength; t-- > 0;) {
      if (c == '*')
        here[t] = lastByte || next[t] || here[t + 1];
      else
        here[t] = (c == '?' || c == text[t]) && next[t + 1];
    }
    here.swap(next);
  }
  return next[0] != 0;
}
