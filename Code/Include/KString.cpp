/*
 * Keeps one heap buffer per string and rebuilds it whole on every change. Each operation fills a
 * new buffer and hands it to Adopt, which frees the old one. Set, Add and Clear leave a null text
 * for an empty string.
 */
#include "KString.h"

#include <cstdio>
#include <cstring>

void KString::Clear() {
  delete[] text;
  text = nullptr;
  size = 0;
}

void KString::Adopt(char* buffer, int length) {
  delete[] text;
  text = buffer;
  // size counts the terminator.
  size = length + 1;
}

void KString::Set(const char* source) {
  if (!source || !*source) {
    Clear();
    return;
  }
  // Copy before freeing: source may be this string's own text.
  const int length = int(std::strlen(source));
  char* buffer = new char[size_t(length) + 1];
  std::memcpy(buffer, source, size_t(length) + 1);
  Adopt(buffer, length);
}

void KString::Add(const char* source) {
  const int own = text ? int(std::strlen(text)) : 0;
  const int extra = source ? int(std::strlen(source)) : 0;
  if (own + extra == 0) {
    Clear();
    return;
  }
  char* buffer = new char[size_t(own) + size_t(extra) + 1];
  if (own) std::memcpy(buffer, text, size_t(own));
  if (extra) std::memcpy(buffer + own, source, size_t(extra));
  buffer[own + extra] = '\0';
  Adopt(buffer, own + extra);
}

void KString::Concatenate(const char* a, const char* b) {
  KString joined(a);
  joined.Add(b);
  // Built in a temporary so that a or b may point into this string's text; this string changes
  // only in the final Set.
  Set(joined.text);
}

const char* KString::Numbered(const char* base, int n, bool space) {
  if (!base) base = "";
  const char* format = space ? "%s %d" : "%s%d";
  // The first call only measures. For example, "Point" and 3 with space give length 7 and an
  // 8-byte buffer.
  const int length = std::snprintf(nullptr, 0, format, base, n);
  char* buffer = new char[size_t(length) + 1];
  std::snprintf(buffer, size_t(length) + 1, format, base, n);
  Adopt(buffer, length);
  return text;
}

const char* KString::Scriptify(const char* source) {
  if (!source) source = "";
  const int limit = int(std::strlen(source));
  // The result never outgrows the input, so the input's length plus the terminator is room enough.
  // Bytes other than ASCII letters, digits and "_" are dropped.
  char* buffer = new char[size_t(limit) + 1];
  int length = 0;
  for (const char* c = source; *c && *c != '('; ++c) {
    const bool keep = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
    if (keep) buffer[length++] = *c;
  }
  buffer[length] = '\0';
  Adopt(buffer, length);
  return text;
}
