#include "app/theme.h"

#include "app/sidebar_area.h"
#include "panel/choice_box.h"
#include "panel/segoe.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

struct colours {
  const char* window;
  const char* panel;
  const char* card;
  const char* text;
  const char* muted;
  const char* field;
  const char* field_border;
  const char* field_disabled;
  const char* text_disabled;
  const char* table_alt;
  const char* header;
  const char* summary;
  const char* scroll_handle;
  const char* focus;
};

constexpr colours light_colours{"#eef1f5", "#ffffff", "#ffffff", "#1f2933", "#52606d",
                                "#f7f9fb", "#c5ced8", "#e9edf1", "#9aa5b1", "#f4f7fb",
                                "#e3e9f0", "#2c3e50", "#c5ced8", "#1f6aa5"};
constexpr colours dark_colours{"#1b1c1f", "#25272b", "#25272b", "#e4e7eb", "#9aa5b1",
                               "#30333a", "#464b54", "#2a2d32", "#6b7480", "#2b2e33",
                               "#30333a", "#1f2d3a", "#4a4f57", "#3b8ed0"};

const colours& pick(appearance mode) {
  return mode == appearance::dark ? dark_colours : light_colours;
}

// The style rules in the order of the whole-window sheet, in groups by what
// they style; a region's or widget's own sheet is made of the groups that can
// match inside it, in the same order, so that every rule wins or loses
// against the others as it does in the whole sheet.
enum class rules {
  window,
  labels,
  hints,
  sidebar,
  table_frame,
  version_bar,
  summary_bar,
  fields,
  drop_downs,
  drop_down_lists,
  buttons,
  panel_buttons,
  summary_buttons,
  version_buttons,
  progress,
  table,
  scroll_bars,
  count
};

constexpr const char* rule_texts[] = {
    // the window itself
    R"(QWidget#tridano { background: @window@; }
)",
    // every label
    R"(QLabel { color: @text@; background: transparent; }
)",
    // the panel's hint labels
    R"(QLabel[hint="true"] { color: gray; }
)",
    // the side panel's scroll area, the panel and its rows
    R"(QScrollArea#sidebar { background: @panel@; border: none; border-right: 1px solid @field_border@; }
QWidget#sidebar_panel { background: @panel@; }
QFrame#panel_row { background: transparent; }
)",
    // the frame around the table
    R"(QFrame#main_frame { background: @card@; border: 1px solid @field_border@; border-radius: 10px; }
)",
    // the version bar
    R"(QFrame#version_frame { background: transparent; }
QLabel#version_label { color: @muted@; }
)",
    // the summary bar and its labels
    R"(QFrame#summary_frame { background: @summary@; border-radius: 10px; }
QFrame#summary_frame QLabel { color: #ecf0f1; }
)",
    // text fields
    R"(QLineEdit {
  background: @field@; color: @text@; border: 1px solid @field_border@; border-radius: 6px;
  padding: 4px 8px; selection-background-color: #1f6aa5; selection-color: white;
}
QLineEdit:focus { border: 1px solid @focus@; }
QLineEdit:disabled { background: @field_disabled@; color: @text_disabled@; }
QLineEdit[missing="true"] { border: 1px solid #e74c3c; }
)",
    // drop-downs and their open lists
    R"(QComboBox {
  background: @field@; color: @text@; border: 1px solid @field_border@; border-radius: 6px;
  padding: 4px 8px; min-height: 18px;
}
QComboBox:hover { border: 1px solid @focus@; }
QComboBox:focus { border: 1px solid @focus@; }
QComboBox:disabled { background: @field_disabled@; color: @text_disabled@; border: 1px solid @field_disabled@; }
QComboBox::drop-down {
  subcontrol-origin: padding; subcontrol-position: center right; width: 22px;
  border: none; border-left: 1px solid @field_border@;
}
)",
    // a drop-down's open list
    R"(QComboBox QAbstractItemView {
  background: @card@; color: @text@; border: 1px solid @field_border@; outline: none;
  selection-background-color: #1f6aa5; selection-color: white;
}
QComboBox QAbstractItemView::item { min-height: 24px; padding: 0 6px; color: @text@; background: @card@; }
QComboBox QAbstractItemView::item:selected { color: white; background: #1f6aa5; }
)",
    // every button
    R"(QPushButton {
  color: white; border: none; border-radius: 6px; padding: 7px 14px;
  font-weight: bold; background: #1f6aa5;
}
QPushButton:hover { background: #185a8c; }
QPushButton:disabled { background: @field_disabled@; color: @text_disabled@; }
)",
    // the panel's add button
    R"(QPushButton#add_btn { background: #27ae60; padding: 0 4px; font-size: 12px; }
QPushButton#add_btn:hover { background: #229954; }
QPushButton#add_btn[editing="true"] { background: #e67e22; }
QPushButton#add_btn[editing="true"]:hover { background: #ca6f1e; }
)",
    // the summary bar's buttons, each by its name
    R"(QPushButton#delete_btn { background: #d35400; }
QPushButton#delete_btn:hover { background: #ba4a00; }
QPushButton#reset_btn { background: #c0392b; }
QPushButton#reset_btn:hover { background: #a93226; }
QPushButton#pdf_btn { background: #2980b9; }
QPushButton#pdf_btn:hover { background: #2471a3; }
QFrame#summary_frame QPushButton { padding: 6px 4px; font-size: 12px; }
QPushButton#save_btn, QPushButton#load_btn { background: #34495e; }
QPushButton#save_btn:hover, QPushButton#load_btn:hover { background: #4a6278; }
)",
    // the version bar's buttons, each by its name
    R"(QPushButton#design_btn, QPushButton#schedule_btn { background: #2980b9; padding: 6px 10px; font-size: 12px; }
QPushButton#design_btn:hover, QPushButton#schedule_btn:hover { background: #2471a3; }
QPushButton#report_settings_btn { background: #34495e; padding: 6px 10px; font-size: 12px; }
QPushButton#report_settings_btn:hover { background: #4a6278; }
QPushButton#update_btn { background: #2ecc71; }
QPushButton#update_btn:hover { background: #27ae60; }
)",
    // the download's progress bar
    R"(QProgressBar#update_progress {
  background: @field@; color: @text@; border: 1px solid @field_border@; border-radius: 6px;
  text-align: center; font-size: 11px; font-weight: bold; min-height: 22px;
}
QProgressBar#update_progress::chunk { background: #2ecc71; border-radius: 5px; }
)",
    // the stage table and its headings
    R"(QTableView#tree {
  background: @card@; alternate-background-color: @table_alt@; color: @text@; border: none;
  selection-background-color: #1f6aa5; selection-color: white; outline: none;
  font-size: 12px;
}
QHeaderView { font-weight: bold; font-size: 11px; }
QHeaderView::section {
  background: @header@; color: @text@; border: none; border-bottom: 2px solid #1f6aa5;
  border-right: 1px solid @card@; padding: 4px 2px; font-weight: bold;
}
)",
    // vertical scroll bars
    R"(QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @scroll_handle@; border-radius: 3px; min-height: 30px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)",
};
static_assert(std::size(rule_texts) == std::size_t(rules::count));

// The groups as one sheet, with the appearance's colours filled in.
QString sheet_of(appearance mode, std::initializer_list<rules> wanted) {
  const colours& c = pick(mode);
  QString sheet;
  for (const rules group : wanted) sheet += QLatin1String(rule_texts[std::size_t(group)]);
  const std::pair<const char*, const char*> tokens[] = {{"@window@", c.window},
                                                        {"@panel@", c.panel},
                                                        {"@card@", c.card},
                                                        {"@text@", c.text},
                                                        {"@muted@", c.muted},
                                                        {"@field@", c.field},
                                                        {"@field_border@", c.field_border},
                                                        {"@field_disabled@", c.field_disabled},
                                                        {"@text_disabled@", c.text_disabled},
                                                        {"@table_alt@", c.table_alt},
                                                        {"@header@", c.header},
                                                        {"@summary@", c.summary},
                                                        {"@scroll_handle@", c.scroll_handle},
                                                        {"@focus@", c.focus}};
  for (const auto& [token, colour] : tokens)
    sheet.replace(QLatin1String(token), QLatin1String(colour));
  return sheet;
}

// A new sheet re-polishes the widget and all inside it: give one only on a change.
void give_sheet(QWidget* widget, const QString& sheet) {
  if (widget && widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// The colour of the labels' text that a palette gives in place of the rules
// `labels` and `hints`: the window's text colour, the hints grey.
void give_label_colour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// The side panel: the scroll area draws its own background and edge (the
// rules `sidebar`); its fields, drop-downs and buttons carry the rules of
// their kind, and its labels only a palette.
void style_sidebar(sidebar_area& sidebar, appearance mode) {
  const colours& c = pick(mode);
  sidebar.set_colours(QColor(QLatin1String(c.panel)), QColor(QLatin1String(c.field_border)));
  give_sheet(sidebar.verticalScrollBar(), sheet_of(mode, {rules::scroll_bars}));
  const QString fields = sheet_of(mode, {rules::fields});
  for (QLineEdit* field : sidebar.findChildren<QLineEdit*>()) give_sheet(field, fields);
  // An open list's scroll bar is the drop-down's. A box of the panel takes
  // its list's rules when its list is first opened.
  const QString boxes = sheet_of(mode, {rules::drop_downs});
  const QString lists = sheet_of(mode, {rules::drop_down_lists, rules::scroll_bars});
  for (QComboBox* box : sidebar.findChildren<QComboBox*>()) {
    if (auto* choice = dynamic_cast<panel::choice_box*>(box))
      choice->set_sheets(boxes, lists);
    else
      give_sheet(box, boxes + lists);
  }
  const QString buttons = sheet_of(mode, {rules::buttons, rules::panel_buttons});
  for (QPushButton* button : sidebar.findChildren<QPushButton*>()) give_sheet(button, buttons);
  for (QLabel* label : sidebar.findChildren<QLabel*>())
    give_label_colour(label, label->property("hint").toBool() ? QColor(QStringLiteral("gray"))
                                                              : QColor(QLatin1String(c.text)));
}

}  // namespace

void apply_base_style() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(appearance_palette(appearance::light));
}

QList<QFont> window_fonts() {
  return {QApplication::font(), panel::segoe(12), panel::segoe(12, false, true)};
}

QPalette appearance_palette(appearance mode) {
  const colours& c = pick(mode);
  QPalette p;
  p.setColor(QPalette::Window, QColor(c.window));
  p.setColor(QPalette::WindowText, QColor(c.text));
  p.setColor(QPalette::Base, QColor(c.field));
  p.setColor(QPalette::AlternateBase, QColor(c.table_alt));
  p.setColor(QPalette::Text, QColor(c.text));
  p.setColor(QPalette::Button, QColor(c.field));
  p.setColor(QPalette::ButtonText, QColor(c.text));
  p.setColor(QPalette::Highlight, QColor(accent_blue));
  p.setColor(QPalette::HighlightedText, QColor("#ffffff"));
  p.setColor(QPalette::PlaceholderText, QColor("#8a949e"));
  p.setColor(QPalette::ToolTipBase, QColor(c.panel));
  p.setColor(QPalette::ToolTipText, QColor(c.text));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(c.text_disabled));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(c.text_disabled));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(c.text_disabled));
  return p;
}

QString appearance_style_sheet(appearance mode) {
  return sheet_of(
      mode, {rules::window, rules::labels, rules::hints, rules::sidebar, rules::table_frame,
             rules::version_bar, rules::summary_bar, rules::fields, rules::drop_downs,
             rules::drop_down_lists, rules::buttons, rules::panel_buttons, rules::summary_buttons,
             rules::version_buttons, rules::progress, rules::table, rules::scroll_bars});
}

void style_window(QWidget& window, appearance mode) {
  // The window's background and the labels' text: the palette.
  window.setPalette(appearance_palette(mode));
  if (auto* sidebar = window.findChild<sidebar_area*>(QStringLiteral("sidebar")))
    style_sidebar(*sidebar, mode);
  // The smaller regions carry the rules that can match inside them.
  give_sheet(window.findChild<QFrame*>(QStringLiteral("main_frame")),
             sheet_of(mode, {rules::table_frame, rules::table, rules::scroll_bars}));
  give_sheet(window.findChild<QFrame*>(QStringLiteral("version_frame")),
             sheet_of(mode, {rules::labels, rules::version_bar, rules::buttons,
                             rules::version_buttons, rules::progress}));
  give_sheet(
      window.findChild<QFrame*>(QStringLiteral("summary_frame")),
      sheet_of(mode, {rules::labels, rules::summary_bar, rules::buttons, rules::summary_buttons}));
}
