// The project's JSON reader against a reference parser: over many mutated
// documents both must accept and refuse the same texts. The only intended
// differences are allowed for: a number beyond the double range (ours reads
// it as inf), a byte-order mark at the start and a NUL byte anywhere (ours
// refuses both, where the reference may stop reading at a NUL).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "project/json_reader.h"

namespace {

class take_everything : public project::json_handler {
 public:
  bool begin_object() override { return true; }
  bool begin_array() override { return true; }
  bool end_container() override { return true; }
  verdict key(std::string_view) override { return verdict::take; }
  bool string(QString&&) override { return true; }
  bool number(std::string_view, bool) override { return true; }
  bool literal(std::string_view) override { return true; }
};

// Hands the reader one to three bytes at a time, so every token is split
// across reads somewhere.
class trickling_device : public QIODevice {
 public:
  trickling_device(QByteArray bytes, std::mt19937& random)
      : bytes_(std::move(bytes)), random_(random) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* out, qint64 most) override {
    const qint64 left = bytes_.size() - place_;
    const qint64 n = std::min({most, left, static_cast<qint64>(1 + random_() % 3)});
    std::memcpy(out, bytes_.constData() + place_, static_cast<std::size_t>(n));
    place_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 place_ = 0;
  std::mt19937& random_;
};

const char* const seeds[] = {
    R"({"a": [1, -2.5e3, "x\u00e9\ud83d\ude00", true, false, null, {}, []], "b": {"c": "\n\t\"\\\/"}})",
    R"([["Source", "Load", 400, 0.8, "100.0 kW", 1e-5, -0, 0.0, 123456789012345678901234567890]])",
    "\"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80\"",
    "  {  }  ",
    "[1,2,3]",
    "0",
    "-0.0e+0",
    R"({"k":{"k":{"k":[[[]]]}}})",
};
constexpr std::size_t seed_count = sizeof seeds / sizeof *seeds;
const std::string alphabet = std::string("{}[],:\" \\/bfnrtu0123456789.eE+-aeflnrstu\n\r\t") +
                             "\x01\x7f\x80\xbf\xc0\xc3\xe2\xed\xf0\xf4\xf5\xff" +
                             std::string(1, '\0');

std::string mutated(std::mt19937& random) {
  std::string text = seeds[random() % seed_count];
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < changes; ++i) {
    const std::size_t at = random() % (text.size() + 1);
    const char c = alphabet[random() % alphabet.size()];
    switch (random() % 4) {
      case 0:
        text.insert(at, 1, c);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 2:
        if (at < text.size()) text[at] = c;
        break;
      default: {
        const std::string piece = seeds[random() % seed_count];
        text.insert(at, piece.substr(random() % (piece.size() + 1), random() % 8));
      }
    }
  }
  return text;
}

enum class verdict { accepted, refused, out_of_range };

verdict reference_verdict(const std::string& text) {
  try {
    [[maybe_unused]] const auto parsed = nlohmann::json::parse(text.begin(), text.end());
    return verdict::accepted;
  } catch (const nlohmann::json::out_of_range&) {
    return verdict::out_of_range;
  } catch (const nlohmann::json::exception&) {
    return verdict::refused;
  }
}

}  // namespace

TEST(json_reader_reference, accepts_and_refuses_what_a_reference_parser_does) {
  std::mt19937 random(20261220);
  int compared = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string text = mutated(random);
    const bool has_nul = text.find('\0') != std::string::npos;
    const verdict expected = has_nul ? verdict::refused : reference_verdict(text);
    if (expected == verdict::out_of_range || text.rfind("\xef\xbb\xbf", 0) == 0) continue;
    trickling_device in(QByteArray(text.data(), static_cast<qsizetype>(text.size())), random);
    take_everything handler;
    const bool accepted = project::read_json(in, handler).ok();
    ASSERT_EQ(accepted, expected == verdict::accepted) << "document: " << text;
    ++compared;
  }
  EXPECT_GT(compared, 30000);
}
