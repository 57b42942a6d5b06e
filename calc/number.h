#pragma once
// How texts become numbers and numbers become texts, wherever the program
// reads or shows one.

#include <QString>
#include <QStringView>
#include <optional>

namespace calc {

// Reads a trimmed decimal literal (optional sign, digits with at most one
// point, optional exponent, single underscores between digits, decimal digits
// of any script) or inf / infinity / nan in any case, as the nearest double.
// Literals beyond the double range read as infinity. Anything else: nullopt.
std::optional<double> parse_number(QStringView text);

// True when the text is a whole decimal number: optional sign and digits
// (single underscores between digits), no point, no exponent, no words.
// Writes the canonical digits (sign only when negative, no leading zeros,
// ASCII digits) to *digits when given.
bool parse_whole_number(QStringView text, QString* digits = nullptr);

// Shortest text that reads back as the same double: 400.0, 0.8, 1e-05,
// 1e+16, 1.5e+20, inf, -inf, nan, -0.0.
QString number_text(double value);

// The double's exact value rounded to `decimals` digits after the point,
// ties to even: fixed_text(144.3375, 2) == "144.34". inf, -inf, nan as words.
QString fixed_text(double value, int decimals);

// The exact decimal digits of a whole-numbered double (1e300 prints all
// 301 digits). The value must be finite and integral.
QString whole_text(double value);

// The numeric-field rule: the empty text and "." are accepted; any other text
// is accepted when it reads as a number that is at least 0.
bool validate_numbers(QStringView proposed);

}  // namespace calc
