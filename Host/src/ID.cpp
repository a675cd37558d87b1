// ID texts interned for the life of the process. Plug-ins build IDs from their own literals and
// temporary labels; once interned, an ID stays valid after the plug-in is unloaded.
#include "Dovado/ID.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Dovado/Plugin.h"

namespace Dovado {
namespace {

class InternPool {
 public:
  const char* Intern(std::string_view text) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = m_Texts.find(text);
    if (found != m_Texts.end()) return found->data();
    const char* stored = Store(text);
    m_Texts.insert(std::string_view(stored, text.size()));
    return stored;
  }

 private:
  // Texts live in blocks that never move and are never freed, so the views in the set and the
  // pointers handed out stay valid.
  const char* Store(std::string_view text) {
    const size_t need = text.size() + 1;
    // A block is owned before the list of blocks grows, so that a list that cannot grow loses
    // nothing.
    if (need > kBlockSize / 4) {
      std::unique_ptr<char[]> large(new char[need]);
      m_Large.push_back(std::move(large));
      return Copy(m_Large.back().get(), text);
    }
    if (m_Blocks.empty() || m_Used + need > kBlockSize) {
      std::unique_ptr<char[]> block(new char[kBlockSize]);
      m_Blocks.push_back(std::move(block));
      m_Used = 0;
    }
    char* at = m_Blocks.back().get() + m_Used;
    m_Used += need;
    return Copy(at, text);
  }
  static const char* Copy(char* at, std::string_view text) {
    text.copy(at, text.size());
    at[text.size()] = '\0';
    return at;
  }

  static constexpr size_t kBlockSize = 16384;
  std::mutex m_Mutex;
  std::unordered_set<std::string_view> m_Texts;
  std::vector<std::unique_ptr<char[]>> m_Blocks;
  std::vector<std::unique_ptr<char[]>> m_Large;
  size_t m_Used = 0;
};

InternPool& Pool() {
  // Never destroyed: static destructors of plug-ins and of the host may still read IDs at exit.
  static InternPool* pool = new InternPool;
  return *pool;
}

}  // namespace

const char* ID::Intern(const char* text) {
  if (text == nullptr) return nullptr;
  return Pool().Intern(text);
}

ID::ID(const char* text, bool copy) : m_Text(copy ? nullptr : text) {
  if (!copy) return;
  try {
    m_Text = Intern(text);
  } catch (const std::bad_alloc&) {
    // A static ID of a plug-in being loaded: it stays NOID and the load fails.
    if (!NoteLoadShortfall()) throw;
  }
}

ID operator+(const ID& id, const char* suffix) {
  std::string joined = id.Text();
  if (suffix) joined += suffix;
  return ID(joined.c_str(), true);
}

size_t IDHash::operator()(const ID& id) const {
  // FNV-1a over the text: equal IDs have equal texts, whatever their pointers.
  uint64_t hash = 14695981039346656037ull;
  for (const char* p = id.Text(); *p; ++p) {
    hash ^= uint8_t(*p);
    hash *= 1099511628211ull;
  }
  return size_t(hash);
}

}  // namespace Dovado
