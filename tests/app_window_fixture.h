#pragma once
// The window's test fixtures: a main window in a program folder laid out as
// an installation, shown under the test platform, with its widgets found by
// their object names; and the same with a project of two stages.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/main_window.h"
#include "network_wait.h"
#include "panel/choice_box.h"
#include "scripted_dialogs.h"

// Holds the window's file work until the test lets it go: work that lasts
// as long as the test needs, with no clock.
class held_work {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  bool entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false, entered_ = false;
};

inline QString source_dir() { return QStringLiteral(TRIDANO_TEST_SOURCE_DIR); }

// A program folder laid out as an installation: _internal with the assets.
inline void install_assets(const QString& program_dir) {
  QDir(program_dir).mkpath(QStringLiteral("_internal"));
  for (const char* name : {"logo.ico", "logo.png", "formating.png"}) {
    QFile::copy(source_dir() + QStringLiteral("/assets/") + QLatin1String(name),
                program_dir + QStringLiteral("/_internal/") + QLatin1String(name));
  }
}

class window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_dir.isValid());
    install_assets(program_dir.path());
    make_window();
  }

  // `adjust` changes the options the window is given, such as how it reads files.
  void make_window(QStringList args = {QStringLiteral("tridano.exe")},
                   const std::function<void(window_options&)>& adjust = {}) {
    w.reset();
    window_options options{program_dir.path(), program_dir.path()};
    // The report's logo and footer never come from the settings of the user.
    options.settings_file = program_dir.filePath(QStringLiteral("settings.ini"));
    options.module_folder = module_folder;
    if (adjust) adjust(options);
    w = std::make_unique<main_window>(boxes, std::move(args), options);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    settle();
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    wait_for_file_work();
    wait_for_networks();
  }

  // The window's widgets, found as a test or a style sheet finds them.
  template <class T = QWidget>
  T* find(const char* name) const {
    T* widget = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
  panel::choice_box* box(const char* name) const { return find<panel::choice_box>(name); }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  QLabel* label(const char* name) const { return find<QLabel>(name); }
  QWidget* region(const char* name) const { return find<QWidget>(name); }
  QTableView* view() const { return find<QTableView>("tree"); }
  // What a drop-down shows: its value's text.
  QString shown(const char* name) const { return box(name)->shown_text(); }

  // A user's pick of `text` from a drop-down.
  static void pick(panel::choice_box* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    emit box->activated(index);
    settle();
  }
  // Replaces the field's text by typing, as a user does.
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }

  void fill_first_example() {
    type(field("ent_from"), QStringLiteral("Source"));
    type(field("ent_to"), QStringLiteral("Load"));
    type(field("ent_p_val"), QStringLiteral("100"));
    pick(box("opt_csa"), QStringLiteral("95"));
  }

  QPoint row_point(int row) const {
    return view()->visualRect(view()->model()->index(row, 1)).center();
  }
  void click_row(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, mods, row_point(row));
    settle();
  }
  // Rows given by their voltage cell, so each is easy to tell apart.
  void add_rows(std::initializer_list<const char*> voltages) {
    fill_first_example();
    for (const char* v : voltages) {
      type(field("ent_volt"), QString::fromUtf8(v));
      button("add_btn")->click();
      settle();
    }
  }
  int row_count() const { return view()->model()->rowCount(); }
  // The shown cells of the table.
  QStringList shown_row(int row) const {
    QStringList cells;
    for (int c = 0; c < view()->model()->columnCount(); ++c)
      cells << view()->model()->index(row, c).data().toString();
    return cells;
  }
  QString cell(int row, calc::cell c) const { return calc::cell_text(shown_row(row), c); }
  std::vector<int> selected_rows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : view()->selectionModel()->selectedRows())
      rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  bool editing() const { return button("add_btn")->text() == QLatin1String("Update Selected Row"); }
  // The fill of a button as drawn: the colour of most of its pixels, so that
  // no point of its caption is taken for it, whatever face draws the caption.
  static QColor fill_of(QPushButton* button) {
    const QImage image = button->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor::fromRgba(most->first);
  }
  // The colour the totals line was given; empty while it has the default colour.
  QString total_colour() const {
    static const QRegularExpression colour(QStringLiteral("color: ([^;]+);"));
    const QRegularExpressionMatch match = colour.match(label("total_label")->styleSheet());
    return match.hasMatch() ? match.captured(1) : QString();
  }
  appearance shown_appearance() const {
    return w->palette().color(QPalette::Window).lightness() < 128 ? appearance::dark
                                                                  : appearance::light;
  }
  // Saves the project through "Save Project", as a user does, and waits for
  // the save to end.
  void save(const QString& path) {
    boxes.paths.push_back(path);
    button("save_btn")->click();
    settle();
  }
  // Opens a project file through "Load Project", as a user does.
  void load(const QString& path) {
    boxes.paths.push_back(path);
    button("load_btn")->click();
    settle();
  }
  // Loads rows as an older file without choices holds them; every cell a text.
  void load_rows(const std::vector<QStringList>& rows) {
    QJsonArray table;
    for (const QStringList& row : rows) table.append(QJsonArray::fromStringList(row));
    const QString path = program_dir.filePath(QStringLiteral("rows.tdn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(table).toJson());
    file.close();
    load(path);
  }

  QTemporaryDir program_dir;
  // Where the window finds the code modules the build makes
  // (common/code_module.h); empty where the build makes none.
#ifdef TRIDANO_TEST_MODULE_FOLDER
  QString module_folder = QStringLiteral(TRIDANO_TEST_MODULE_FOLDER);
#else
  QString module_folder;
#endif
  scripted_dialogs boxes;
  std::unique_ptr<main_window> w;
  calc::cable_table cables;
};

class project_window_test : public window_test {
 protected:
  // Two stages and a single-core aluminium choice in the panel.
  void make_project() {
    type(field("ent_project"), QStringLiteral("Velmora Hospital"));
    fill_first_example();
    button("add_btn")->click();
    pick(box("opt_core"), QStringLiteral("Single-Core"));
    pick(box("opt_mat"), QStringLiteral("Aluminium"));
    pick(box("opt_form"), QStringLiteral("Trefoil"));
    type(field("ent_from"), QStringLiteral("007"));
    button("add_btn")->click();
    settle();
    ASSERT_EQ(row_count(), 2);
    boxes.shown.clear();
  }
  // The two rows of make_project with their hidden core type and formation.
  std::vector<QStringList> project_rows() const {
    return {shown_row(0) << QStringLiteral("Multi-Core") << QStringLiteral("Flat"),
            shown_row(1) << QStringLiteral("Single-Core") << QStringLiteral("Trefoil")};
  }
  std::vector<QStringList> shown_rows() const {
    std::vector<QStringList> rows;
    for (int row = 0; row < row_count(); ++row) rows.push_back(shown_row(row));
    return rows;
  }
  QString saved_path(const char* name) { return files.filePath(QString::fromUtf8(name)); }

  // The window's whole visible state, to prove that a failed load changed nothing.
  QStringList snapshot() const {
    QStringList s{w->windowTitle(),
                  label("total_label")->text(),
                  field("ent_project")->text(),
                  shown("opt_p_unit"),
                  shown("opt_phase"),
                  shown("opt_mat"),
                  shown("opt_core"),
                  shown("opt_ins"),
                  shown("opt_form"),
                  shown("opt_csa"),
                  field("ent_mv_amp")->text()};
    for (int row = 0; row < row_count(); ++row) s << shown_row(row).join(u'|');
    return s;
  }

  QTemporaryDir files;
};
