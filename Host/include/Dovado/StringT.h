/*
 * Wraps a std::basic_string<T> so that host text can be built from C strings that may be null
 * (null gives empty), trimmed of blanks at both ends, compared, joined and filled by printf-style
 * formatting. String is the char form.
 */
#pragma once
// The host's string: owned text with trimming and printf-style formatting.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace Dovado {

template <class T>
class StringT {
 public:
  StringT() = default;
  // Null gives an empty string, because constructing std::basic_string from a null pointer is
  // undefined.
  StringT(const T* text) : m_Text(text ? text : std::basic_string<T>()) {}
  StringT(const T* text, size_t length) : m_Text(text ? std::basic_string<T>(text, length) : std::basic_string<T>()) {}
  StringT(std::basic_string<T> text) : m_Text(std::move(text)) {}

  operator const T*() const { return m_Text.c_str(); }
  const T* c_str() const { return m_Text.c_str(); }
  const std::basic_string<T>& str() const { return m_Text; }
  int Length() const { return int(m_Text.size()); }
  bool IsEmpty() const { return m_Text.empty(); }
  void Clear() { m_Text.clear(); }

  // A copy without the blanks (spaces, tabs, line ends) at either end.
  StringT Trim() const {
    // The trailing zero ends the set, since find_first_not_of reads a pointer argument as a C
    // string; the zero is not itself matched as a blank.
    const T blanks[] = {T(' '), T('\t'), T('\r'), T('\n'), T('\v'), T('\f'), T(0)};
    const size_t first = m_Text.find_first_not_of(blanks);
    // Empty or all-blank text finds no kept character. Otherwise last is at or after first: for "
    // ab \n", first is 2 and last is 3, giving substr(2, 2) = "ab".
    if (first == std::basic_string<T>::npos) return StringT();
    const size_t last = m_Text.find_last_not_of(blanks);
    return StringT(m_Text.substr(first, last - first + 1));
  }

  StringT& operator+=(const StringT& other) { m_Text += other.m_Text; return *this; }
  StringT& operator+=(const T* other) { if (other) m_Text += other; return *this; }
  StringT& operator+=(T c) { m_Text += c; return *this; }
  StringT operator+(const StringT& other) const { return StringT(m_Text + other.m_Text); }

  bool operator==(const StringT& other) const { return m_Text == other.m_Text; }
  bool operator!=(const StringT& other) const { return m_Text != other.m_Text; }
  // A null pointer compares like an empty text.
  bool operator==(const T* other) const { return m_Text == (other ? other : std::basic_string<T>().c_str()); }
  bool operator!=(const T* other) const { return !(*this == other); }
  bool operator<(const StringT& other) const { return m_Text < other.m_Text; }

  T operator[](int i) const { return m_Text[size_t(i)]; }

  // printf-style formatting; replaces the content.
  StringT& Format(const char* format, ...) {
    // Restricted to char because vsnprintf writes only char.
    static_assert(sizeof(T) == 1, "Format is available for char strings");
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up a va_list, so a copy measures the length and args then does the writing.
    va_copy(copy, args);
    // A null buffer of size 0 returns the length needed, not counting the terminator. A negative
    // result means an encoding error and leaves the string empty.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
      m_Text.clear();
    } else {
      // The extra element holds the terminator vsnprintf writes, and the resize drops it: for "%d"
      // with 42, needed is 2, the buffer is 3 and the result is 2 long.
      std::basic_string<T> out(size_t(needed) + 1, T(0));
      std::vsnprintf(&out[0], out.size(), format, args);
      out.resize(size_t(needed));
      m_Text = std::move(out);
    }
    va_end(args);
    return *this;
  }

 private:
  std::basic_string<T> m_Text;
};

using String = StringT<char>;

}  // namespace Dovado
