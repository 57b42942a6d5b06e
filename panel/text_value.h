#pragma once
// A text value that tells its listeners of every write: also of a write by
// the program and of a write of the text it already holds.

#include <QString>
#include <functional>
#include <vector>

namespace panel {

class text_value {
 public:
  using listener = std::function<void(const QString&)>;

  explicit text_value(QString initial = {});
  text_value(const text_value&) = delete;
  text_value& operator=(const text_value&) = delete;

  const QString& get() const { return text_; }
  // Stores the text, then calls every listener in the order they were added.
  void set(const QString& text);
  // Adds a listener that is called with the new text after each write.
  void on_write(listener call);

 private:
  QString text_;
  std::vector<listener> listeners_;
};

}  // namespace panel
