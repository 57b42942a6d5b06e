#pragma once
// One shared string for each short text seen again: the cells of a large
// table repeat ("3-Phase", "400.0", "Multi-Core"), and sharing them saves a
// heap string per cell in time and in memory.

#include <QString>
#include <array>
#include <cstdint>
#include <cstring>

namespace project {

class text_cache {
 public:
  // The Latin-1 (here: ASCII) text as a string, shared with the last text of
  // the same bytes when that is still remembered.
  QString get(const char* bytes, qsizetype n) {
    if (n > longest) return QString::fromLatin1(bytes, n);
    QString& slot = slots_[hash(bytes, n) % slot_count];
    if (!holds(slot, bytes, n)) slot = QString::fromLatin1(bytes, n);
    return slot;
  }

 private:
  // Mixes the length and the first and last eight bytes (all bytes of a
  // shorter text).
  static std::uint64_t hash(const char* bytes, qsizetype n) {
    std::uint64_t first = 0, last = 0;
    if (n >= 8) {
      std::memcpy(&first, bytes, 8);
      std::memcpy(&last, bytes + n - 8, 8);
    } else {
      for (qsizetype i = 0; i < n; ++i) first = first << 8 | static_cast<unsigned char>(bytes[i]);
    }
    const std::uint64_t h = (first * 0x9E3779B97F4A7C15u) ^ (last * 0xC2B2AE3D27D4EB4Fu) ^
                            static_cast<std::uint64_t>(n);
    return h ^ (h >> 29);
  }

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
