#include "panel/text_value.h"

#include <utility>

namespace panel {

text_value::text_value(QString initial) : text_(std::move(initial)) {}

void text_value::set(const QString& text) {
  text_ = text;
  // A listener may write the value again or add listeners; each call gets
  // its own copy of the text it was told about, and listeners added during
  // the round wait for the next write.
  const QString written = text_;
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    listener call = listeners_[i];
    call(written);
  }
}

void text_value::on_write(listener call) { listeners_.push_back(std::move(call)); }

}  // namespace panel
