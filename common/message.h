#pragma once
// A failure or notice that the user sees as one message box.

#include <QString>

enum class box_kind { info, warning, error };

struct message {
  box_kind kind;
  QString title;
  QString text;
};

// "An unexpected error occurred: {reason}", the text of every failure that no
// more specific message describes.
inline QString unexpected_error_text(const QString& reason) {
  return QStringLiteral("An unexpected error occurred: %1").arg(reason);
}

// The "Error" box that carries unexpected_error_text(reason).
inline message unexpected_error(const QString& reason) {
  return {box_kind::error, QStringLiteral("Error"), unexpected_error_text(reason)};
}
