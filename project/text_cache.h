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
  static constexpr std::size_t no_column = static_cast<std::size_t>(-1);

  // The ASCII text as a string, shared with an earlier text of the same bytes
  // while that is remembered: first the last text at the same place of an
  // array (`column`, the element's index; the same cell of the previous row),
  // then any recent one.
  QString get(const char* bytes, qsizetype n, std::size_t column = no_column) {
    if (n > longest) return QString::fromLatin1(bytes, n);
    entry* by_column = column < columns ? &columns_[column] : nullptr;
    if (by_column && by_column->holds(bytes, n)) return by_column->text;
    entry& recent = recent_[hash(bytes, n) % recent_count];
    if (!recent.holds(bytes, n)) recent.keep(bytes, n, QString::fromLatin1(bytes, n));
    if (by_column) *by_column = recent;
    return recent.text;
  }

 private:
  static constexpr qsizetype longest = 32;
  static constexpr std::size_t columns = 32;
  static constexpr std::size_t recent_count = 1021;

  struct entry {
    qsizetype size = -1;
    char bytes[longest];
    QString text;

    bool holds(const char* b, qsizetype n) const {
      return size == n && std::memcmp(bytes, b, static_cast<std::size_t>(n)) == 0;
    }
    void keep(const char* b, qsizetype n, QString t) {
      size = n;
      std::memcpy(bytes, b, static_cast<std::size_t>(n));
      text = std::move(t);
    }
  };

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

  std::array<entry, columns> columns_;
  std::array<entry, recent_count> recent_;
};

}  // namespace project
