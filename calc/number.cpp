#include "calc/number.h"

#include <QChar>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace calc {
namespace {

// A literal reduced to ASCII: sign, digits, point and exponent, with the
// underscores dropped and every script's digits turned into 0-9.
struct ascii_literal {
  std::string text;
  bool negative = false;
  long long digits_before_point = 0;  // significant digits before the point
  long long leading_fraction_zeros = 0;  // zeros after the point before the first non-zero digit
  bool all_zero = true;
  long long exponent = 0;
};

// One code point at `i`, advancing `i`; surrogate pairs give one code point.
char32_t next_code_point(QStringView s, qsizetype& i) {
  const QChar c = s[i++];
  if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, s[i++]);
  }
  return c.unicode();
}

int digit_of(char32_t cp) {
  if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
  if (cp < 0x80) return -1;
  if (QChar::category(cp) != QChar::Number_DecimalDigit) return -1;
  return QChar::digitValue(cp);
}

QStringView trimmed(QStringView s) {
  qsizetype begin = 0, end = s.size();
  while (begin < end && (s[begin].isSpace())) ++begin;
  while (end > begin && (s[end - 1].isSpace())) --end;
  return s.mid(begin, end - begin);
}

bool equals_word(QStringView s, QLatin1StringView word) {
  return s.compare(word, Qt::CaseInsensitive) == 0;
}

// Scans a run of digits with single underscores between digits, appending
// ASCII digits to `out`. Returns the number of digits, or -1 on a misplaced
// underscore or a non-digit inside.
long long scan_digits(QStringView s, qsizetype& i, std::string& out) {
  long long count = 0;
  bool last_was_underscore = false;
  while (i < s.size()) {
    qsizetype at = i;
    char32_t cp = next_code_point(s, at);
    if (cp == '_') {
      if (count == 0 || last_was_underscore) return -1;
      last_was_underscore = true;
      i = at;
      continue;
    }
    int d = digit_of(cp);
    if (d < 0) break;
    out.push_back(static_cast<char>('0' + d));
    ++count;
    last_was_underscore = false;
    i = at;
  }
  if (last_was_underscore) return -1;
  return count;
}

// Parses the decimal-literal grammar; nullopt when the text is not one.
std::optional<ascii_literal> to_ascii(QStringView s, bool whole_only) {
  ascii_literal lit;
  lit.text.reserve(static_cast<std::size_t>(s.size()) + 1);
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    lit.negative = s[i] == u'-';
    if (lit.negative) lit.text.push_back('-');
    ++i;
  }
  const std::size_t mantissa_start = lit.text.size();
  long long int_digits = scan_digits(s, i, lit.text);
  if (int_digits < 0) return std::nullopt;
  long long frac_digits = 0;
  std::size_t frac_start = lit.text.size();
  if (i < s.size() && s[i] == u'.') {
    if (whole_only) return std::nullopt;
    ++i;
    lit.text.push_back('.');
    frac_start = lit.text.size();
    // An underscore right after the point is not between two digits.
    if (i < s.size() && s[i] == u'_') return std::nullopt;
    frac_digits = scan_digits(s, i, lit.text);
    if (frac_digits < 0) return std::nullopt;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;

  // Magnitude facts for values beyond the double range.
  {
    std::size_t k = mantissa_start;
    long long skipped = 0;
    while (k < mantissa_start + static_cast<std::size_t>(int_digits) && lit.text[k] == '0') ++k, ++skipped;
    lit.digits_before_point = int_digits - skipped;
    if (lit.digits_before_point > 0) lit.all_zero = false;
    long long zeros = 0;
    bool found = false;
    for (std::size_t f = frac_start; f < frac_start + static_cast<std::size_t>(frac_digits); ++f) {
      if (lit.text[f] != '0') { found = true; break; }
      ++zeros;
    }
    if (found) lit.all_zero = false;
    lit.leading_fraction_zeros = zeros;
  }

  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    if (whole_only) return std::nullopt;
    ++i;
    lit.text.push_back('e');
    bool exp_negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
      exp_negative = s[i] == u'-';
      lit.text.push_back(static_cast<char>(s[i].unicode()));
      ++i;
    }
    const std::size_t exp_start = lit.text.size();
    long long exp_digits = scan_digits(s, i, lit.text);
    if (exp_digits <= 0) return std::nullopt;
    long long e = 0;
    for (std::size_t k = exp_start; k < lit.text.size(); ++k) {
      e = e * 10 + (lit.text[k] - '0');
      if (e > 1'000'000'000'000LL) e = 1'000'000'000'000LL;  // far beyond any double
    }
    lit.exponent = exp_negative ? -e : e;
  }
  if (i != s.size()) return std::nullopt;
  return lit;
}

std::optional<double> parse_ascii(const ascii_literal& lit) {
  const char* first = lit.text.data();
  const char* last = first + lit.text.size();
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal magnitude.
    double sign = lit.negative ? -1.0 : 1.0;
    if (lit.all_zero) return sign * 0.0;
    long long magnitude = lit.digits_before_point > 0
                              ? lit.digits_before_point + lit.exponent
                              : -lit.leading_fraction_zeros + lit.exponent;
    if (magnitude > 0) return sign * std::numeric_limits<double>::infinity();
    return sign * 0.0;
  }
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parse_number(QStringView text) {
  QStringView s = trimmed(text);
  if (s.isEmpty()) return std::nullopt;
  // Words, with an optional sign.
  {
    QStringView w = s;
    bool negative = false;
    if (w[0] == u'+' || w[0] == u'-') {
      negative = w[0] == u'-';
      w = w.mid(1);
    }
    if (equals_word(w, QLatin1StringView("inf")) || equals_word(w, QLatin1StringView("infinity"))) {
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (equals_word(w, QLatin1StringView("nan"))) {
      double n = std::numeric_limits<double>::quiet_NaN();
      return negative ? -n : n;
    }
  }
  auto lit = to_ascii(s, false);
  if (!lit) return std::nullopt;
  return parse_ascii(*lit);
}

bool parse_whole_number(QStringView text, QString* digits) {
  QStringView s = trimmed(text);
  if (s.isEmpty()) return false;
  auto lit = to_ascii(s, true);
  if (!lit) return false;
  if (digits) {
    const std::string& t = lit->text;
    std::size_t k = lit->negative ? 1 : 0;
    while (k + 1 < t.size() && t[k] == '0') ++k;
    QString d;
    if (lit->negative && !(t.size() - k == 1 && t[k] == '0')) d.append(u'-');
    d.append(QLatin1StringView(t.data() + k, static_cast<qsizetype>(t.size() - k)));
    *digits = std::move(d);
  }
  return true;
}

QString number_text(double value) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  // Shortest digits in scientific form: [-]d[.ddd]e±XX
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  (void)ec;
  std::string sci(buf.data(), end);
  bool negative = sci[0] == '-';
  std::size_t pos = negative ? 1 : 0;
  std::size_t e_at = sci.find('e');
  std::string digits;
  for (std::size_t k = pos; k < e_at; ++k)
    if (sci[k] != '.') digits.push_back(sci[k]);
  int exponent = std::stoi(sci.substr(e_at + 1));
  // Trailing zeros of the shortest digits carry nothing.
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out.push_back('-');
  if (exponent < -4 || exponent >= 16) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    int a = exponent < 0 ? -exponent : exponent;
    if (a < 10) out.push_back('0');
    out.append(std::to_string(a));
  } else if (exponent < 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits);
  } else {
    const std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_len) {
      out.append(digits);
      out.append(int_len - digits.size(), '0');
      out.append(".0");
    } else {
      out.append(digits, 0, int_len);
      out.push_back('.');
      out.append(digits, int_len, std::string::npos);
    }
  }
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString fixed_text(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  std::array<char, 400> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  (void)ec;
  return QString::fromLatin1(buf.data(), static_cast<qsizetype>(end - buf.data()));
}

QString whole_text(double value) { return fixed_text(value, 0); }

bool validate_numbers(QStringView proposed) {
  if (proposed.isEmpty() || proposed == u".") return true;
  auto v = parse_number(proposed);
  return v && *v >= 0;
}

}  // namespace calc
