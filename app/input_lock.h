#pragma once
// Refuses the user's input to some widgets and everything inside them while
// it is engaged, without changing how they look: file work that ends within
// a moment takes no edits, and nothing flashes grey.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class input_lock : public QObject {
 public:
  using QObject::QObject;
  ~input_lock() override { release(); }

  // From now on, presses, clicks, keys and drops aimed at `roots` or their
  // children are dropped; a wheel still scrolls.
  void engage(std::vector<QPointer<QWidget>> roots);
  void release();
  bool engaged() const { return engaged_; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  std::vector<QPointer<QWidget>> roots_;
  bool engaged_ = false;
};
