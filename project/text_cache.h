#pragma once
// One shared string for each short text seen again: the cells of a large
// table repeat ("3-Phase", "400.0", "Multi-Core"), and sharing them saves a
// heap string per cell in time and in memory.

#include <QString>
#include <array>
#include <cstdint>

namespace project {

class text_cache {
 public:
  // The Latin-1 (here: ASCII) text as a string, shared with the last text of
  // the same bytes when that is still remembered.
  QString get(const char* bytes, qsizetype n) {
    if (n > longest) return QString::fromLatin1(bytes, n);
    std::uint32_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    QString& slot = slots_[h % slot_count];
    if (!holds(slot, bytes, n)) slot = QString::fromLatin1(bytes, n);
    return slot;
  }

 private:
  static bool holds(const QString& slot, const char* bytes, qsizetype n) {
    if (slot.size() != n) return false;
    const QChar* u = slot.constData();
    for (qsizetype i = 0; i < n; ++i) {
      if (u[i].unicode() != static_cast<unsigned char>(bytes[i])) return false;
    }
    return true;
  }

  static constexpr qsizetype longest = 32;
  static constexpr std::size_t slot_count = 4093;
  std::array<QString, slot_count> slots_;
};

}  // namespace project
