#pragma once
// Readable, stable names for the cases of value-parameterised suites: a text
// such as "-1e3" or " 95 Copper/XLPE" becomes a test name of letters, digits
// and underscores that says what the case holds.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

namespace test_names {

// The text as a test name: letters and digits stay, a blank becomes "_",
// other characters a short word ("pt", "minus", "slash", "u0664"), one "_"
// apart; a hyphen between two letters only parts the words ("Multi_Core",
// while "Multi Core" is "Multi__Core"). An empty text is "empty".
inline std::string name_of(const QString& text) {
  if (text.isEmpty()) return "empty";
  const QList<uint> points = text.toUcs4();
  auto is_letter = [](uint c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_alnum = [&](uint c) { return is_letter(c) || (c >= '0' && c <= '9'); };
  QStringList tokens;
  QString word;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const uint c = points[i];
    if (is_alnum(c)) {
      word += QChar(char16_t(c));
      continue;
    }
    if (!word.isEmpty()) tokens << word;
    word.clear();
    const bool between_letters =
        i > 0 && i + 1 < points.size() && is_letter(points[i - 1]) && is_letter(points[i + 1]);
    if (c == '-' && between_letters) continue;  // "Multi-Core": the two words, one "_" apart
    switch (c) {
      case ' ':
        tokens << QString();
        break;
      case '-':
        tokens << QStringLiteral("minus");
        break;
      case '\t':
        tokens << QStringLiteral("tab");
        break;
      case '.':
        tokens << QStringLiteral("pt");
        break;
      case '+':
        tokens << QStringLiteral("plus");
        break;
      case '_':
        tokens << QStringLiteral("us");
        break;
      case ',':
        tokens << QStringLiteral("comma");
        break;
      case '/':
        tokens << QStringLiteral("slash");
        break;
      case '\\':
        tokens << QStringLiteral("bs");
        break;
      case '"':
        tokens << QStringLiteral("quote");
        break;
      case '%':
        tokens << QStringLiteral("pct");
        break;
      case '~':
        tokens << QStringLiteral("tilde");
        break;
      case '&':
        tokens << QStringLiteral("amp");
        break;
      case '>':
        tokens << QStringLiteral("gt");
        break;
      case '=':
        tokens << QStringLiteral("eq");
        break;
      case '*':
        tokens << QStringLiteral("star");
        break;
      case ':':
        tokens << QStringLiteral("colon");
        break;
      default: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "u%04X", c);
        tokens << QString::fromLatin1(hex);
      }
    }
  }
  if (!word.isEmpty()) tokens << word;
  return tokens.join(u'_').toStdString();
}

inline std::string name_of(const char* text) { return name_of(QString::fromUtf8(text)); }

// Several texts as one name, each part as name_of gives it.
inline std::string name_of(std::initializer_list<QString> parts) {
  std::string out;
  for (const QString& p : parts) out += (out.empty() ? "" : "_") + name_of(p);
  return out;
}

// A name generator for cases that carry their own `name`.
struct by_name {
  template <class param_info>
  std::string operator()(const param_info& case_info) const {
    return std::string(case_info.param.name);
  }
};

}  // namespace test_names
