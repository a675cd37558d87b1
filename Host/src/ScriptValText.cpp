// The text form of script values, as flow files and saved settings write them:
//   { Version = 1, Type = "Morph", Controls_Specification = { { Flags = 0, Curved = true } } }
// Numbers keep their kind: an integer is written without a point, a number always with one
// (or an exponent), so a value read back equals the value written.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Dovado/ScriptVal.h"

namespace Dovado {
namespace {

// Only ASCII letters and the underscore start a bare name, so a text key with any other byte, such
// as a space or a byte of 0x80 or above, is written in brackets and quotes.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// These words read back as values, so a text key spelled like one is written in brackets, e.g.
// ["nil"] = 1, never as a bare name.
bool IsKeyword(const std::string& word) {
  return word == "nil" || word == "true" || word == "false" || word == "inf" || word == "nan";
}

bool IsIdentifier(const std::string& text) {
  if (text.empty() || !IsIdentStart(text[0]) || IsKeyword(text)) return false;
  for (char c : text)
    if (!IsIdentChar(c)) return false;
  return true;
}

// ---- writing ----

std::string NumberText(double d) {
  // These words are what ParseWord reads back; "-inf" is read by ParseNumber, which takes the sign
  // and then the word.
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buffer[40];
  // Tries precisions from 1 up and keeps the first whose text parses back to exactly d: 0.1 stops
  // at 1 with "0.1", while 1.0/3 needs 17. At 17 digits every finite double reads back, so the
  // buffer always ends holding a round-tripping text.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
    if (std::strtod(buffer, nullptr) == d) break;
  }
  std::string text = buffer;
  // %g drops the point for whole values: 2.0 prints "2", which would read back as an Integer, so
  // ".0" is added; "1e+20" already has an exponent and stays as is.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string QuotedText(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned so bytes of 0x80 and above compare as large and pass through unchanged,
  // leaving UTF-8 text as it is.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // Other control bytes become \x plus two hex digits, which ParseEscape reads back: byte 1
        // gives "\x01".
        if (c < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

// Declared ahead because WriteKey and WriteTable recurse into it for keys and nested tables.
void Write(const ScriptVal& value, std::string& out);

void WriteKey(const ScriptVal& key, std::string& out) {
  // Text 5 written bare as an identifier would be fine, but "my key" becomes ["my key"] = and the
  // integer 7 becomes [7] = .
  if (key.IsText() && IsIdentifier(key.GetText())) {
    out += key.GetText();
  } else {
    out += '[';
    Write(key, out);
    out += ']';
  }
  out += " = ";
}

void WriteTable(const ScriptVal& table, std::string& out) {
  if (table.Count() == 0) {
    out += "{}";
    return;
  }
  out += "{ ";
  bool positional = true;  // entries 1, 2, ... at the start are written without keys
  for (int i = 0; i < table.Count(); ++i) {
    if (i) out += ", ";
    const ScriptVal& key = table.KeyAt(i);
    // Once a key breaks the 1, 2, 3 run, every later entry carries its key: keys 1, 2, "a", 3
    // write as { v1, v2, a = v3, [3] = v4 }. The reader numbers only unkeyed entries, so this
    // reads back with the same keys in the same order.
    positional = positional && key.GetKind() == ScriptVal::Integer && key.GetInt() == i + 1;
    if (!positional) WriteKey(key, out);
    Write(table.ValueAt(i), out);
  }
  out += " }";
}

void Write(const ScriptVal& value, std::string& out) {
  switch (value.GetKind()) {
    case ScriptVal::Nil: out += "nil"; break;
    case ScriptVal::Bool: out += value.GetBool() ? "true" : "false"; break;
    case ScriptVal::Integer: out += std::to_string(value.GetInt()); break;
    case ScriptVal::Number: out += NumberText(value.GetNumber()); break;
    case ScriptVal::Text: out += QuotedText(value.GetText()); break;
    case ScriptVal::Table: WriteTable(value, out); break;
  }
}

// ---- reading ----

class Parser {
 public:
  // The text is held by pointer and read up to its terminating NUL, so it must stay alive while
  // the parser is used.
  explicit Parser(const char* text) : m_Text(text) {}

  // The whole text must be exactly one value; blanks around it are allowed, anything else after it
  // fails.
  bool ParseAll(ScriptVal& value) {
    SkipBlanks();
    if (!ParseValue(value, 0)) return false;
    SkipBlanks();
    if (Peek() != '\0') return Fail("unexpected text after the value");
    return true;
  }
  const std::string& Error() const { return m_Error; }

 private:
  // Each '{' adds one level; the cap bounds the recursion of ParseValue and ParseTable on deeply
  // nested input.
  static constexpr int kMaxDepth = 200;

  // Checks every byte between here and the target for the terminator, so a look ahead never reads
  // past the end of the text.
  char Peek(size_t ahead = 0) const {
    for (size_t i = 0; i < ahead; ++i)
      if (m_Text[m_Pos + i] == '\0') return '\0';
    return m_Text[m_Pos + ahead];
  }
  // Does nothing at the terminator, so callers may advance freely at the end; line and column
  // start at 1 and feed the error messages.
  void Advance() {
    if (m_Text[m_Pos] == '\0') return;
    if (m_Text[m_Pos] == '\n') {
      ++m_Line;
      m_Column = 1;
    } else {
      ++m_Column;
    }
    ++m_Pos;
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n') Advance();
  }
  bool Fail(const std::string& what) { return FailAt(m_Line, m_Column, what); }
  // Only the first error is kept, so failures reported while the recursion unwinds cannot replace
  // the real cause; returning false lets callers write return Fail(...).
  bool FailAt(int line, int column, const std::string& what) {
    if (m_Error.empty())
      m_Error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    return false;
  }

  std::string Word() {
    std::string word;
    while (IsIdentChar(Peek())) {
      word += Peek();
      Advance();
    }
    return word;
  }

  // Only '{' raises the depth; a sign or a leading point goes to ParseNumber, which also handles
  // -inf and +inf.
  bool ParseValue(ScriptVal& value, int depth) {
    const char c = Peek();
    if (c == '{') return ParseTable(value, depth + 1);
    if (c == '"') return ParseText(value);
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') return ParseNumber(value);
    if (IsIdentStart(c)) return ParseWord(value);
    if (c == '\0') return Fail("expected a value, found the end of the text");
    return Fail(std::string("expected a value, found '") + c + "'");
  }

  bool ParseWord(ScriptVal& value) {
    // Position is taken before the word is consumed, so the error points at its first letter.
    const int line = m_Line, column = m_Column;
    const std::string word = Word();
    if (word == "nil") value = ScriptVal();
    else if (word == "true") value = ScriptVal(true);
    else if (word == "false") value = ScriptVal(false);
    else if (word == "inf") value = ScriptVal(HUGE_VAL);
    else if (word == "nan") value = ScriptVal(std::nan(""));
    else return FailAt(line, column, "unknown word '" + word + "' (texts need quotes)");
    return true;
  }

  bool ParseNumber(ScriptVal& value) {
    const int line = m_Line, column = m_Column;
    std::string text;
    if (Peek() == '-' || Peek() == '+') {
      text += Peek();
      Advance();
      // After a sign only the word inf is accepted: "-inf" gives -HUGE_VAL, "+inf" HUGE_VAL, and
      // "-x" fails.
      if (IsIdentStart(Peek())) {
        if (Word() != "inf") return FailAt(line, column, "malformed number");
        value = ScriptVal(text == "-" ? -HUGE_VAL : HUGE_VAL);
        return true;
      }
    }
    // digits records whether the integer or fraction part had any digit, so ".5" reads as Number
    // 0.5 and "5." as Number 5.0, while a lone "." or "-" fails.
    bool isInteger = true, digits = false;
    while (IsDigit(Peek())) { text += Peek(); Advance(); digits = true; }
    if (Peek() == '.') {
      isInteger = false;
      text += '.';
      Advance();
      while (IsDigit(Peek())) { text += Peek(); Advance(); digits = true; }
    }
    // An exponent is taken only after some digit and marks the value a Number, so "1e5" reads as
    // 100000.0, not an Integer.
    if (digits && (Peek() == 'e' || Peek() == 'E')) {
      isInteger = false;
      text += 'e';
      Advance();
      if (Peek() == '-' || Peek() == '+') { text += Peek(); Advance(); }
      if (!IsDigit(Peek())) return FailAt(line, column, "malformed number");
      while (IsDigit(Peek())) { text += Peek(); Advance(); }
    }
    // A number glued to a letter or a second point, as in "12abc" or "1.2.3", is rejected rather
    // than split into two tokens.
    if (!digits || IsIdentChar(Peek()) || Peek() == '.') return FailAt(line, column, "malformed number");
    // strtoll sets errno only on failure, so it is cleared first; integers outside int64 fail,
    // while strtod turns an overflow such as "1e999" into HUGE_VAL.
    errno = 0;
    if (isInteger) {
      const long long i = std::strtoll(text.c_str(), nullptr, 10);
      if (errno == ERANGE) return FailAt(line, column, "integer out of range");
      value = ScriptVal(int64_t(i));
    } else {
      value = ScriptVal(std::strtod(text.c_str(), nullptr));
    }
    return true;
  }

  // Called with the backslash already consumed; at the end of the text c is NUL, Advance stays put
  // and the default case names it as '0'.
  bool ParseEscape(std::string& out) {
    const char c = Peek();
    Advance();
    switch (c) {
      case 'n': out += '\n'; return true;
      case 't': out += '\t'; return true;
      case 'r': out += '\r'; return true;
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case 'x': {
        int code = 0;
        for (int i = 0; i < 2; ++i) {
          const char h = Peek();
          const int digit = IsDigit(h) ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
          if (digit < 0) return Fail("\\x needs two hexadecimal digits");
          code = code * 16 + digit;
          Advance();
        }
        // Two hex digits give a code from 0 to 255, stored as one byte; "\x00" puts a NUL byte
        // inside the text.
        out += char(code);
        return true;
      }
      default: return Fail(std::string("unknown escape '\\") + (c ? c : '0') + "'");
    }
  }

  bool ParseText(ScriptVal& value) {
    const int line = m_Line, column = m_Column;
    Advance();  // opening quote
    std::string text;
    for (;;) {
      const char c = Peek();
      if (c == '\0') return FailAt(line, column, "text without its closing quote");
      // Texts stay on one line; a newline must be written as \n, which QuotedText always does.
      if (c == '\n') return FailAt(line, column, "line end inside a text");
      Advance();
      if (c == '"') break;
      if (c == '\\') {
        if (!ParseEscape(text)) return false;
      } else {
        text += c;
      }
    }
    value = ScriptVal(std::move(text));
    return true;
  }

  // A key: [value] or a bare name followed by '='. Returns false without error when the entry
  // is positional (no key).
  bool ParseKey(ScriptVal& key, bool& keyed) {
    keyed = false;
    if (Peek() == '[') {
      Advance();
      SkipBlanks();
      const int line = m_Line, column = m_Column;
      // A table key is rejected before parsing, so nothing nested is built for it.
      if (Peek() == '{') return Fail("keys are texts or integers");
      if (!ParseValue(key, 0)) return false;
      // Keys are limited to texts and integers because KeyExists and Store handle only those;
      // [1.5] or [true] fail here.
      if (!key.IsText() && key.GetKind() != ScriptVal::Integer) return FailAt(line, column, "keys are texts or integers");
      SkipBlanks();
      if (Peek() != ']') return Fail("expected ']' after the key");
      Advance();
      keyed = true;
    } else if (IsIdentStart(Peek())) {
      // Looks ahead over the raw text without moving the position: only a name followed by '=' is
      // a key, so in { true, x = 1 } the word true stays a positional value.
      size_t end = m_Pos;
      while (IsIdentChar(m_Text[end])) ++end;
      size_t after = end;
      while (m_Text[after] == ' ' || m_Text[after] == '\t' || m_Text[after] == '\r' || m_Text[after] == '\n') ++after;
      if (m_Text[after] != '=') return true;  // a word value such as true or nil
      key = ScriptVal(Word());
      keyed = true;
    } else {
      return true;
    }
    SkipBlanks();
    if (Peek() != '=') return Fail("expected '=' after the key");
    Advance();
    SkipBlanks();
    return true;
  }

  bool ParseTable(ScriptVal& table, int depth) {
    if (depth > kMaxDepth) return Fail("tables nested too deeply");
    Advance();  // '{'
    // Entries go into a local table that replaces the caller's value only on success, so a failed
    // parse leaves it unchanged.
    ScriptVal result = ScriptVal::NewTable();
    // Counts only unkeyed entries: in { a = 1, 2 } the value 2 gets key 1.
    int64_t position = 1;
    for (;;) {
      SkipBlanks();
      if (Peek() == '}') break;
      const int line = m_Line, column = m_Column;
      ScriptVal key;
      bool keyed = false;
      if (!ParseKey(key, keyed)) return false;
      if (!keyed) key = ScriptVal(position++);
      // A positional key clashes with an explicit one of the same number: { 5, [1] = 6 } and { [1]
      // = 6, 5 } both fail.
      if (KeyExists(result, key)) return FailAt(line, column, "duplicate key");
      ScriptVal value;
      if (!ParseValue(value, depth)) return false;
      Store(result, key, std::move(value));
      SkipBlanks();
      // Either ',' or ';' separates entries; a trailing separator is allowed because the loop
      // checks for '}' first.
      if (Peek() == ',' || Peek() == ';') {
        Advance();
        continue;
      }
      if (Peek() != '}') return Fail(Peek() ? "expected ',' or '}'" : "table without its closing '}'");
    }
    Advance();  // '}'
    table = std::move(result);
    return true;
  }

  static bool KeyExists(const ScriptVal& table, const ScriptVal& key) {
    return key.IsText() ? table.HasKey(key.GetText()) : table.HasKey(key.GetInt());
  }

  static void Store(ScriptVal& table, const ScriptVal& key, ScriptVal value) {
    // The non-const FindKey appends a new entry, so the table keeps the order the entries appear
    // in the text.
    if (key.IsText()) table.FindKey(key.GetText()) = std::move(value);
    else table.FindKey(key.GetInt()) = std::move(value);
  }

  const char* m_Text;
  size_t m_Pos = 0;
  int m_Line = 1, m_Column = 1;
  std::string m_Error;
};

}  // namespace

// Writes the whole value on one line, nested tables included.
std::string ScriptValToText(const ScriptVal& value) {
  std::string out;
  Write(value, out);
  return out;
}

// The result is parsed into a local and moved out only on success; error is optional and gets the
// first failure with its line and column.
bool ScriptValFromText(const char* text, ScriptVal& value, std::string* error) {
  if (!text) {
    if (error) *error = "line 1, column 1: no text";
    return false;
  }
  Parser parser(text);
  ScriptVal result;
  if (!parser.ParseAll(result)) {
    if (error) *error = parser.Error();
    return false;
  }
  value = std::move(result);
  return true;
}

}  // namespace Dovado
