#pragma once
// Owned heap text for parameter names and host input names. An empty string holds no text:
// Get() then returns null, not "".
#include <Dovado/StringT.h>

class KString {
 public:
  KString() = default;
  KString(const char* text) { Set(text); }
  KString(const KString& other) { Set(other.text); }
  KString& operator=(const KString& other) {
    Set(other.text);
    return *this;
  }
  ~KString() { Clear(); }

  void Clear();
  // A null or "" argument leaves the string empty.
  void Set(const char* source);
  void Copy(const KString& other) { Set(other.text); }
  const char* Get() const { return text; }

  // Appends the argument's text.
  void Add(const char* source);
  void Add(const KString& other) { Add(other.text); }
  // The string becomes a followed by b.
  void Concatenate(const char* a, const char* b);
  // base followed by n, with a blank between them when space is set: the labels of numbered
  // families of inputs ("Point 3").
  const char* Numbered(const char* base, int n, bool space);
  // The script-safe form of a label, used as host input ID: only ASCII letters, digits and "_"
  // up to the first "(" ("Blend (Amount)" gives "Blend"). An empty result is "", not null.
  const char* Scriptify(const char* source);

 private:
  // Takes ownership of a heap text of the given length (the terminator not counted).
  void Adopt(char* buffer, int length);

  char* text = nullptr;
  int size = 0;
};

// Pass-throughs that let code hand either a C text or a host string where a text is read.
inline const char* LPCSTR(const char* text) { return text; }
inline const char* LPCTSTR(const char* text) { return text; }
inline Dovado::StringT<char> LPCSTR(const Dovado::StringT<char>& text) { return text; }
inline Dovado::StringT<char> LPCTSTR(const Dovado::StringT<char>& text) { return text; }
