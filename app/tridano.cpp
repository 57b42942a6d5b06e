/*
 * Builds a window where cable stages are entered in a side panel, computed, kept as table rows and
 * summed in a bar below. Adding runs from read_form through calc::compute_stage into the stage
 * list, after which update_total refreshes the sum. Selecting a row runs the other way:
 * load_selected_to_entries copies its cells back into the panel, queued with post so that it
 * follows the handler that changed the selection. The constructor builds the widgets first and
 * attaches the listeners that recompute the mv/AMP/Meter figure last. Button, pick and selection
 * handlers run inside guarded, which turns exceptions into message boxes.
 */
#include "app/tridano.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPixmap>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

#include "calc/number.h"
#include "panel/rows.h"

namespace {

// These two fills repeat the add button's normal and editing backgrounds in the style rules of
// theme.cpp. Here they only serve add_button_fill, so a colour changed in one place must be
// changed in the other.
const QString fill_normal = QStringLiteral("#27ae60");
const QString fill_editing = QStringLiteral("#e67e22");
const QString caption_normal = QStringLiteral("ADD / Update");
const QString caption_editing = QStringLiteral("Update Selected Row");

QFont segoe(int pixel_size, bool bold = false, bool italic = false) {
  // "Segoe UI" exists on Windows; elsewhere the font matcher picks the
  // system's sans-serif face in its place.
  QFont font(QStringLiteral("Segoe UI"));
  font.setStyleHint(QFont::SansSerif);
  // The size is in pixels, like the fixed widths and heights of the panel and bars, so text and
  // boxes stay in proportion whatever the screen's points-per-inch setting.
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// The totals line asks for the width of its text on one line; when the bar
// cannot give that much it wraps rather than losing the end of the figures.
class totals_label : public QLabel {
 public:
  using QLabel::QLabel;
  // For a wrapping label QLabel suggests a width narrower than the whole text, so the width is
  // raised to that of one unbroken line plus the margins. The height stays as QLabel gives it.
  QSize sizeHint() const override {
    QSize hint = QLabel::sizeHint();
    const QMargins m = contentsMargins();
    hint.setWidth(
        std::max(hint.width(), fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2));
    return hint;
  }
};

// Wraps a widget in a transparent holder whose margins give the outer spacing.
QWidget* spaced(QWidget* parent, QWidget* child, int left, int right, int above, int below,
                Qt::Alignment align) {
  // The parameters come in the order left, right, above, below, while Qt takes left, top, right,
  // bottom. The child is reparented to the holder, which then owns it, so callers may create it
  // without a parent. With no alignment given the child gets stretch 1 and fills the holder;
  // otherwise it keeps its own size at that edge or centre.
  auto* holder = new QWidget(parent);
  holder->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(left, above, right, below);
  layout->setSpacing(0);
  child->setParent(holder);
  layout->addWidget(child, align ? 0 : 1, align);
  return holder;
}

using entry_member = QLineEdit* tridano::*;
// Turns a row's key into the member that should point at its field, so create_label_entry can fill
// in any of them with one line. An unknown key gives null, and the row is then built without being
// remembered in a member.
entry_member entry_field(const QString& key) {
  static const std::pair<const char*, entry_member> table[] = {
      {"project", &tridano::ent_project}, {"from", &tridano::ent_from},
      {"to", &tridano::ent_to},           {"volt", &tridano::ent_volt},
      {"p_val", &tridano::ent_p_val},     {"pf", &tridano::ent_pf},
      {"mv_amp", &tridano::ent_mv_amp},   {"len", &tridano::ent_len},
      {"runs", &tridano::ent_runs}};
  for (const auto& [name, member] : table)
    if (key == QLatin1String(name)) return member;
  return nullptr;
}

// A drop-down is remembered twice: the value that holds its text and the box that shows it. Both
// pointers are null for a key that is not in the table.
struct option_members {
  panel::text_value* tridano::*value;
  panel::choice_box* tridano::*box;
};
option_members option_fields(const QString& key) {
  static const std::pair<const char*, option_members> table[] = {
      {"phase", {&tridano::var_phase, &tridano::opt_phase}},
      {"p_unit", {&tridano::var_p_unit, &tridano::opt_p_unit}},
      {"mat", {&tridano::var_mat, &tridano::opt_mat}},
      {"core", {&tridano::var_core, &tridano::opt_core}},
      {"ins", {&tridano::var_ins, &tridano::opt_ins}},
      {"form", {&tridano::var_form, &tridano::opt_form}},
      {"csa", {&tridano::var_csa, &tridano::opt_csa}}};
  for (const auto& [name, members] : table)
    if (key == QLatin1String(name)) return members;
  return {nullptr, nullptr};
}

}  // namespace

tridano::tridano(dialogs& boxes_in, QStringList arguments_in, window_options options_in)
    : QWidget(nullptr),
      boxes(boxes_in),
      arguments(std::move(arguments_in)),
      options(std::move(options_in)) {
  // This has to come before the first asset_path call below, which looks for its folder under
  // program_dir. applicationDirPath needs the application object, so one must exist before this
  // window is made.
  if (options.program_dir.isEmpty()) options.program_dir = QCoreApplication::applicationDirPath();
  setObjectName(QStringLiteral("tridano"));
  setPalette(appearance_palette(appearance_));
  setStyleSheet(appearance_style_sheet(appearance_));

  setWindowTitle(QStringLiteral("Tridano"));
  resize(1350, 950);

  // A missing or unreadable icon leaves the toolkit's default icon.
  const QIcon icon(asset_path(QStringLiteral("logo.ico")));
  // A QIcon made from a missing file is not necessarily null, so the test is whether it offers any
  // sizes.
  if (!icon.availableSizes().isEmpty()) setWindowIcon(icon);

  // The number rule must exist before setup_ui, because create_label_entry hands vcmd to the
  // fields it makes. The window keeps ownership through vcmd_owner; one rule serves all the
  // numeric fields.
  vcmd_owner = std::make_unique<panel::numeric_rule>();
  vcmd = vcmd_owner.get();

  // The size drop-down is built with no entries, so it can be filled only after setup_ui has
  // created opt_csa.
  setup_ui();
  update_csa_options();

  // Return and the keypad's Enter run add_stage: see keyPressEvent.

  // The copy runs after whatever handler changed the selection has finished.
  connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { post([this] { guarded([this] { load_selected_to_entries(); }); }); });
  // The press handler runs before the view handles the press, so handle_click still sees the
  // selection as it was before the click.
  tree->set_press_handler([this](int y) { guarded([this, y] { handle_click(y); }); });

  check_for_opened_file();
  if (arguments.size() > 1) {
    const QString path = arguments.at(1);
    if (QFileInfo::exists(path) && path.endsWith(QLatin1String(".tdn"), Qt::CaseInsensitive)) {
      // The short delay lets the constructor finish and the event loop start before the file is
      // loaded, so a message box from load_file does not appear in the middle of construction.
      // With this window as the timer's context, the call is dropped if the window is destroyed
      // first.
      QTimer::singleShot(200, this, [this, path] { guarded([this, path] { load_file(path); }); });
    }
  }

  // var_ins and var_form point at values made in build_sidebar, so these listeners cannot be
  // attached any earlier. The direct call afterwards brings the figure into line with the size
  // that update_csa_options chose before anyone was listening.
  for (panel::text_value* value : {&mat_var, &core_var, var_ins, var_form, &csa_var})
    value->on_write([this](const QString&) { update_mv_amp(); });
  update_mv_amp();
}

// The model is a member, and members are destroyed before the QWidget base deletes its child
// widgets. Without the detaching the view would outlive the model it shows.
tridano::~tridano() {
  // The view goes with the widgets; detach it from the model first.
  if (tree) tree->setModel(nullptr);
}

// ---------------------------------------------------------------- start-up

void tridano::setup_ui() {
  grid = new QGridLayout(this);
  // The window takes no minimum size from its contents: on a small screen
  // the user can still make it narrower than the summary bar's buttons.
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  // Without a minimum of its own, Qt's windows platform holds a top-level
  // window to its contents' minimum size hint.
  setMinimumSize(1, 1);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 1);
  // Only row 0 and column 1 stretch, so extra height goes to the table and extra width to the
  // right-hand column. The panel keeps its 380 pixels and the two bars their fixed heights.
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 0);
  grid->setRowStretch(2, 0);

  // The builders run in this order because each relies on grid, and build_version_bar also starts
  // the update check.
  build_sidebar();
  build_table_area();
  build_version_bar();
  build_summary_bar();
  // The listener on core_var acts only when the value is written, so the Formation box is given
  // its first enabled or disabled state here.
  toggle_formation_state();
}

void tridano::build_sidebar() {
  sidebar = new QScrollArea(this);
  sidebar->setObjectName(QStringLiteral("sidebar"));
  sidebar->setFixedWidth(380);
  sidebar->setWidgetResizable(true);
  sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sidebar->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sidebar->setFrameShape(QFrame::NoFrame);
  // Made without a parent because setWidget below passes ownership to the scroll area.
  sidebar_panel = new QWidget;
  sidebar_panel->setObjectName(QStringLiteral("sidebar_panel"));
  panel_layout = new QVBoxLayout(sidebar_panel);
  panel_layout->setContentsMargins(0, 0, 0, 10);
  panel_layout->setSpacing(0);
  sidebar->setWidget(sidebar_panel);
  grid->addWidget(sidebar, 0, 0, 2, 1);

  add_panel_label(QStringLiteral("Tridano"), segoe(20, true), false, 10, 10);
  create_label_entry(QStringLiteral("Project Name:"), QStringLiteral("project"),
                     QStringLiteral("e.g. Velmora Hospital"));

  // The appearance drop-down is bound to no panel value: what it shows is
  // kept in a value of its own that nothing else reads.
  theme_cb = new panel::choice_box(
      theme_shown, {QStringLiteral("Dark"), QStringLiteral("Light")},
      [this](const QString& choice) { guarded([this, choice] { change_theme(choice); }); });
  theme_cb->setObjectName(QStringLiteral("theme_cb"));
  theme_cb->setMinimumWidth(160);
  panel_layout->addWidget(spaced(sidebar_panel, theme_cb, 15, 15, 5, 5, Qt::AlignHCenter));

  add_panel_label(QString(40, QLatin1Char('-')), segoe(20), false, 0, 0)
      ->setObjectName(QStringLiteral("separator"));
  create_label_entry(QStringLiteral("From:"), QStringLiteral("from"),
                     QStringLiteral("e.g. Source"));
  create_label_entry(QStringLiteral("To:"), QStringLiteral("to"), QStringLiteral("e.g. Load"));

  add_panel_label(QStringLiteral("Electrical Parameters"), segoe(14, false, true), true, 2, 4);
  create_label_option(QStringLiteral("Phase:"), QStringLiteral("phase"),
                      {QStringLiteral("3-Phase"), QStringLiteral("1-Phase")});
  create_label_entry(QStringLiteral("Voltage (V):"), QStringLiteral("volt"), QStringLiteral("400"),
                     QStringLiteral("400"));
  create_label_option(QStringLiteral("Unit:"), QStringLiteral("p_unit"),
                      {QStringLiteral("kW"), QStringLiteral("kVA")});
  create_label_entry(QStringLiteral("Power Value:"), QStringLiteral("p_val"),
                     QStringLiteral("100"));
  create_label_entry(QStringLiteral("Power Factor:"), QStringLiteral("pf"), QStringLiteral("0.8"),
                     QStringLiteral("0.8"));

  add_panel_label(QStringLiteral("Cable Specifications"), segoe(14, false, true), true, 2, 4);
  // Material and core type together decide which sizes exist, so both drop-downs share this
  // handler. Picking either one refills the size list and moves the size to its first entry.
  const auto refill_sizes = [this](const QString&) { guarded([this] { update_csa_options(); }); };
  create_label_option(QStringLiteral("Material:"), QStringLiteral("mat"),
                      {QStringLiteral("Copper"), QStringLiteral("Aluminium")}, &mat_var,
                      refill_sizes);
  // This is attached before the Formation box exists; toggle_formation_state therefore checks
  // opt_form for null. Being tied to writes, it also follows a core type set by
  // load_selected_to_entries.
  core_var.on_write([this](const QString&) { toggle_formation_state(); });
  create_label_option(QStringLiteral("Core Type:"), QStringLiteral("core"),
                      {QStringLiteral("Multi-Core"), QStringLiteral("Single-Core")}, &core_var,
                      refill_sizes);
  create_label_option(QStringLiteral("Insulation:"), QStringLiteral("ins"),
                      {QStringLiteral("XLPE"), QStringLiteral("PVC")});
  create_label_option(QStringLiteral("Formation:"), QStringLiteral("form"),
                      {QStringLiteral("Flat"), QStringLiteral("Trefoil")}, &form_var);
  // Starts without entries; update_csa_options supplies them from the chosen material and core
  // type.
  create_label_option(QStringLiteral("Size (mm²):"), QStringLiteral("csa"), {}, &csa_var);
  create_label_entry(QStringLiteral("mv/AMP/Meter:"), QStringLiteral("mv_amp"), QString());

  add_panel_label(QStringLiteral("mv/AMP/Meter is updated automatically,\n You can update it "
                                 "manually to match your manufacturer."),
                  segoe(12, false, true), true, 0, 0);
  create_label_entry(QStringLiteral("Length (m):"), QStringLiteral("len"), QStringLiteral("50"),
                     QStringLiteral("50"));
  QLabel* loop_hint = add_panel_label(
      QStringLiteral("For single-phase loads, please enter the total loop length\n (distance from "
                     "source to load and back to source)."),
      segoe(11, false, true), true, 0, 0);
  loop_hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  loop_hint->setMinimumWidth(100);
  create_label_entry(QStringLiteral("No. of Runs (N):"), QStringLiteral("runs"),
                     QStringLiteral("1"), QStringLiteral("1"));

  add_btn = new QPushButton(caption_normal);
  add_btn->setObjectName(QStringLiteral("add_btn"));
  add_btn->setFixedSize(150, 40);
  add_btn->setCursor(Qt::PointingHandCursor);
  // The style rules select on this property, and add_button_editing reads it back, so it is the
  // only record of whether the button is in its editing state.
  add_btn->setProperty("editing", false);
  // add_stage guards itself, because keyPressEvent calls it directly as well, so no wrapper is
  // needed here.
  connect(add_btn, &QPushButton::clicked, this, [this] { add_stage(); });
  panel_layout->addWidget(spaced(sidebar_panel, add_btn, 7, 10, 10, 4, Qt::AlignHCenter));

  add_panel_label(QStringLiteral("Calculations are based on max operating temperature\n (70°C for "
                                 "PVC / 90°C for XLPE)."),
                  segoe(12, false, true), true, 0, 0);

  const QPixmap picture(formation_picture_path());
  img_label = new QLabel;
  img_label->setObjectName(QStringLiteral("img_label"));
  img_label->setAlignment(Qt::AlignCenter);
  // A picture that is missing or cannot be read gives a null pixmap, and a grey text stands in for
  // it. A picture that loads is stretched to exactly 280 by 150 pixels, whatever its own
  // proportions.
  if (!picture.isNull()) {
    img_label->setPixmap(picture.scaled(280, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    img_label->setFixedSize(280, 150);
  } else {
    img_label->setText(QStringLiteral("[Image: Flat vs Trefoil]"));
    img_label->setStyleSheet(QStringLiteral("color: gray;"));
  }
  panel_layout->addWidget(img_label, 0, Qt::AlignHCenter);
  panel_layout->addStretch(1);

  update_mv_amp();
}

QLabel* tridano::add_panel_label(const QString& text, const QFont& font, bool hint, int above,
                                 int below) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  // The property is what the hint rule in the style sheet matches, and it turns the text grey. It
  // is set before the label is placed and first polished, so no later re-polish is needed.
  if (hint) label->setProperty("hint", true);
  panel_layout->addWidget(spaced(sidebar_panel, label, 0, 0, above, below, Qt::AlignHCenter));
  return label;
}

void tridano::build_table_area() {
  main_frame = new QFrame(this);
  main_frame->setObjectName(QStringLiteral("main_frame"));
  auto* inner = new QVBoxLayout(main_frame);
  inner->setContentsMargins(10, 10, 10, 10);

  tree = new stage_table_view(main_frame);
  tree->setObjectName(QStringLiteral("tree"));
  model = std::make_unique<stage_table_model>(stages);
  // This must come before the widths below, since the heading has no sections until a model is
  // set. It also creates the selection model that the constructor connects to; setting another
  // model later would replace that selection model and leave the connection behind on the old one.
  tree->setModel(model.get());
  // The set widths; once the view has its size the columns share its width.
  for (int column = 0; column < calc::shown_cell_count; ++column)
    tree->horizontalHeader()->resizeSection(column, stage_table_view::set_width(column));
  inner->addWidget(tree);

  auto* cell = new QVBoxLayout;
  cell->setContentsMargins(20, 10, 20, 10);
  cell->addWidget(main_frame);
  grid->addLayout(cell, 0, 1);
}

void tridano::build_version_bar() {
  version_frame = new QFrame(this);
  version_frame->setObjectName(QStringLiteral("version_frame"));
  version_frame->setFixedHeight(80);
  version_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  version_layout = new QHBoxLayout(version_frame);
  version_layout->setContentsMargins(0, 0, 0, 0);
  version_layout->setSpacing(0);

  UPDATE_URL = options.manifest_address;
  ver_label = new QLabel(QStringLiteral("Version: %1").arg(CURRENT_VERSION), version_frame);
  ver_label->setObjectName(QStringLiteral("ver_label"));
  ver_label->setFont(segoe(11));
  version_layout->addWidget(spaced(version_frame, ver_label, 10, 10, 5, 5, Qt::AlignLeft));

  // Created now, placed behind ver_label only once a newer version is announced.
  new_ver_label = new QLabel(QString(), version_frame);
  new_ver_label->setObjectName(QStringLiteral("new_ver_label"));
  new_ver_label->setFont(segoe(11, true));
  new_ver_label->setStyleSheet(QStringLiteral("color: #2ecc71;"));
  new_ver_label->hide();
  update_btn = new QPushButton(QStringLiteral("Update Now"), version_frame);
  update_btn->setObjectName(QStringLiteral("update_btn"));
  update_btn->setFixedWidth(120);
  update_btn->hide();
  connect(update_btn, &QPushButton::clicked, this, [this] { guarded([this] { start_update(); }); });
  version_layout->addStretch(1);

  auto* cell = new QVBoxLayout;
  cell->setContentsMargins(20, 0, 20, 0);
  cell->addWidget(version_frame);
  grid->addLayout(cell, 1, 1);

  // The update check worker starts here, after the version bar's widgets
  // exist and before the summary bar is built.
  start_update_check();
}

void tridano::build_summary_bar() {
  summary_frame = new QFrame(this);
  summary_frame->setObjectName(QStringLiteral("summary_frame"));
  summary_frame->setFixedHeight(80);
  summary_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* bar = new QHBoxLayout(summary_frame);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);

  total_label = new totals_label(calc::initial_totals_text(), summary_frame);
  total_label->setObjectName(QStringLiteral("total_label"));
  total_label->setFont(segoe(18, true));
  // In a narrow window the buttons keep their widths; the totals then break
  // onto further lines rather than being cut off.
  total_label->setWordWrap(true);
  bar->addWidget(spaced(summary_frame, total_label, 20, 20, 0, 0, Qt::AlignLeft));
  bar->addStretch(1);

  // Makes one button of the bar. The name matters beyond lookup, because the style rules give each
  // button its colour by it. A width of 0 leaves the button as wide as its text asks, as for RESET
  // and DELETE. The action is moved into the click handler and runs guarded, so the methods passed
  // in may throw.
  const auto make_button = [this](const QString& text, const char* name, int width,
                                  std::function<void()> action) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    if (width > 0) button->setFixedWidth(width);
    connect(button, &QPushButton::clicked, this,
            [this, action = std::move(action)] { guarded(action); });
    return button;
  };
  save_btn = make_button(QStringLiteral("Save Project"), "save_btn", 100, [this] { save_file(); });
  // Load without a path asks for the file.
  load_btn = make_button(QStringLiteral("Load Project"), "load_btn", 100, [this] { load_file(); });
  pdf_btn =
      make_button(QStringLiteral("Export PDF Report"), "pdf_btn", 135, [this] { export_pdf(); });
  reset_btn = make_button(QStringLiteral("RESET"), "reset_btn", 0, [this] { reset(); });
  delete_btn =
      make_button(QStringLiteral("DELETE"), "delete_btn", 0, [this] { delete_selected(); });

  for (QPushButton* button : {save_btn, load_btn, pdf_btn, reset_btn, delete_btn}) {
    const int above = button == pdf_btn ? 10 : 0;
    bar->addWidget(spaced(summary_frame, button, 10, 10, above, above, Qt::AlignVCenter));
  }

  auto* cell = new QVBoxLayout;
  cell->setContentsMargins(20, 10, 20, 10);
  cell->addWidget(summary_frame);
  grid->addLayout(cell, 2, 1);
}

void tridano::change_theme(const QString& choice) {
  // Only "dark", in any mix of upper and lower case, gives the dark look; any other text, an empty
  // one included, gives the light one.
  appearance_ = choice.toLower() == QLatin1String("dark") ? appearance::dark : appearance::light;
  // Keeps the drop-down in step when the program switches the appearance.
  if (theme_cb && theme_shown.get() != choice) theme_shown.set(choice);
  // Message boxes and dialogs are windows of their own; they follow the
  // application's palette.
  QApplication::setPalette(appearance_palette(appearance_));
  // The application's palette alone does not restyle this window, which was given a palette and
  // sheet of its own in the constructor; both are replaced here.
  setPalette(appearance_palette(appearance_));
  setStyleSheet(appearance_style_sheet(appearance_));
}

// A folder named _internal beside the program is the sole sign of an installed copy. It is looked
// up afresh on each call, and both path methods below depend on it.
bool tridano::runs_installed() const {
  return QFileInfo(QDir(options.program_dir).filePath(QStringLiteral("_internal"))).isDir();
}

QString tridano::asset_path(const QString& rel_path) const {
  if (runs_installed())
    return QDir::cleanPath(
        QDir(options.program_dir).filePath(QStringLiteral("_internal/") + rel_path));
  // Without that folder, assets are sought in the given working directory or, if none was given,
  // in the process's current one. A relative directory is made absolute first, so the returned
  // path no longer depends on later changes of the current directory.
  const QString base = options.working_dir.isEmpty() ? QDir::currentPath() : options.working_dir;
  return QDir::cleanPath(QDir(QFileInfo(base).absoluteFilePath()).filePath(rel_path));
}

QString tridano::formation_picture_path() const {
  const QString name = QStringLiteral("formating.png");
  // Outside an installed copy the picture is looked for beside the program, not in the working
  // directory as asset_path would do.
  if (runs_installed()) return asset_path(name);
  return QDir::cleanPath(QDir(options.program_dir).filePath(name));
}

// ---------------------------------------------------------------- input panel

QLineEdit* tridano::create_label_entry(const QString& label, const QString& key,
                                       const QString& placeholder, const QString& default_text) {
  // A free-text label such as a name gets no validator. The choice is made from the label's
  // wording, so rewording a label can change what its field accepts.
  const QValidator* rule = panel::is_free_text_label(label) ? nullptr : vcmd;
  panel::entry_row row =
      panel::make_entry_row(sidebar_panel, label, placeholder, default_text, rule);
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  // The object name is the key with a prefix, so the key "volt" gives "ent_volt", the same as the
  // member's name.
  row.field->setObjectName(QStringLiteral("ent_") + key);
  panel_layout->addWidget(row.frame);
  if (entry_member member = entry_field(key)) this->*member = row.field;
  return row.field;
}

panel::choice_box* tridano::create_label_option(const QString& label, const QString& key,
                                                const QStringList& entries,
                                                panel::text_value* bound,
                                                panel::choice_box::pick_handler on_pick) {
  if (!bound) {
    // A drop-down without a bound value gets one of its own, starting at its first entry: the
    // phase starts as "3-Phase" and the unit as "kW". Each value is allocated separately, so the
    // pointers kept in var_phase and its like stay good when own_values grows.
    own_values.push_back(
        std::make_unique<panel::text_value>(entries.isEmpty() ? QString() : entries.front()));
    bound = own_values.back().get();
  }
  panel::option_row row =
      panel::make_option_row(sidebar_panel, label, entries, *bound, std::move(on_pick));
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  row.box->setObjectName(QStringLiteral("opt_") + key);
  panel_layout->addWidget(row.frame);
  const option_members members = option_fields(key);
  if (members.value) this->*members.value = bound;
  if (members.box) this->*members.box = row.box;
  return row.box;
}

void tridano::update_mv_amp() {
  // Returns quietly while the panel is still being built and these fields do not exist yet.
  if (!ent_mv_amp || !var_ins || !var_form) return;
  const std::optional<double> figure = db.lookup_mv_amp(
      core_var.get(), mat_var.get(), var_ins->get(), var_form->get(), csa_var.get());
  // When the table has no figure for the combination, the field keeps what it shows. When there is
  // one, it replaces whatever is there, including a figure typed by hand.
  if (!figure) return;
  ent_mv_amp->setEnabled(true);
  ent_mv_amp->setReadOnly(false);
  panel::write_text(*ent_mv_amp, calc::number_text(*figure));
}

void tridano::update_csa_options() {
  // An unknown combination leaves both the list and the chosen size alone. Otherwise the size
  // jumps to the first of the new list, so a caller that wants a particular size must set it after
  // this call, as load_selected_to_entries does.
  const std::optional<QStringList> sizes = db.list_csa_options(core_var.get(), mat_var.get());
  if (!sizes) return;
  opt_csa->set_entries(*sizes);
  if (!sizes->isEmpty()) csa_var.set(sizes->front());
}

void tridano::toggle_formation_state() {
  // Only the box is disabled for other core types. The value behind it remains, and read_form
  // still passes it on.
  if (opt_form) opt_form->setEnabled(core_var.get() == QLatin1String("Single-Core"));
}

// Takes the texts just as they stand; turning them into numbers and rejecting bad ones is left to
// calc::compute_stage. Every field and value must exist, so it can be called only after setup_ui.
calc::form_values tridano::read_form() const {
  calc::form_values v;
  v.power = ent_p_val->text();
  v.voltage = ent_volt->text();
  v.length = ent_len->text();
  v.power_factor = ent_pf->text();
  v.runs = ent_runs->text();
  v.mv_amp = ent_mv_amp->text();
  v.from = ent_from->text();
  v.to = ent_to->text();
  v.phase = var_phase->get();
  v.unit = var_p_unit->get();
  v.material = mat_var.get();
  v.core_type = core_var.get();
  v.insulation = var_ins->get();
  v.formation = var_form->get();
  v.size = csa_var.get();
  return v;
}

// ---------------------------------------------------------------- stages

void tridano::add_stage() {
  guarded([this] {
    // A form that cannot be computed ends here with its message, before the stage list or the
    // selection has been touched.
    result<calc::stage_row, calc::message> row = calc::compute_stage(read_form());
    if (!row) {
      show_message(row.error());
      return;
    }
    // The selected rows are passed along because the new stage may replace one instead of being
    // added; placed.replaced tells which happened.
    const calc::stage_list::placed placed = stages.place(std::move(row).value(), selected_ids());
    if (placed.replaced) {
      // The deselection is a selection change: the copy of any row still
      // selected runs once this handler has finished.
      select_row(placed.index, false);
      set_add_button_editing(false);
    }
    const auto totals = update_total();
    if (!totals) {
      // The stage is already in the list at this point, and a failure of the totals does not take
      // it out again; it is only reported.
      const calc::totals_failure& failure = totals.error();
      if (failure.what == calc::totals_failure::kind::not_a_number)
        show_message(calc::box_kind::error, QStringLiteral("Input Error"),
                     QStringLiteral("Please enter valid numeric values."));
      else
        show_message(calc::box_kind::error, QStringLiteral("Error"),
                     QStringLiteral("An unexpected error occurred: %1").arg(failure.reason));
    }
  });
}

void tridano::load_selected_to_entries() {
  // With several rows selected the topmost is copied, since selected_rows returns them in
  // ascending order. With none selected the panel and the button stay as they are.
  const std::vector<int> rows = selected_rows();
  if (rows.empty()) return;
  const QStringList cells = stages.at(rows.front()).cells;
  // Returns null past the end of the row, so each step below can test for a missing cell instead
  // of indexing out of range.
  const auto cell = [&cells](int i) -> const QString* {
    return i < cells.size() ? &cells.at(i) : nullptr;
  };
  // A short row (only a project file brings one) ends the copy at the first
  // cell that is not there; what was copied stays.
  const QString* c = nullptr;
  if (!(c = cell(0))) return;
  panel::write_text(*ent_from, *c);
  if (!(c = cell(1))) return;
  panel::write_text(*ent_to, *c);
  if (!(c = cell(2))) return;
  var_phase->set(*c);
  if (!(c = cell(3))) return;
  panel::write_text(*ent_volt, *c);
  if (!(c = cell(4))) return;
  panel::write_text(*ent_pf, *c);
  if (!(c = cell(5))) return;
  QString power = *c;
  // A cell "100 kW" sets the unit to kW, and removing the unit and trimming leaves "100". A cell
  // "125 kVA" does not contain "kW", so it takes the other branch and leaves "125". A cell with
  // neither unit counts as kVA.
  if (power.contains(QLatin1String("kW"))) {
    var_p_unit->set(QStringLiteral("kW"));
    power.remove(QLatin1String("kW"));
  } else {
    var_p_unit->set(QStringLiteral("kVA"));
    power.remove(QLatin1String("kVA"));
  }
  panel::write_text(*ent_p_val, power.trimmed());

  // The cable block: its first failing step ends the block silently.
  [&] {
    const QString* cable = cell(8);
    if (!cable) return;
    // A cell "95 Copper/XLPE" splits at the space into the size "95" and "Copper/XLPE", which
    // splits at the slash into material and insulation. The size is held back until the size list
    // has been refilled.
    const QStringList pieces = cable->trimmed().split(QLatin1Char(' '));
    const QString size = pieces.front();
    if (pieces.size() < 2) return;
    const QStringList parts = pieces.at(1).split(QLatin1Char('/'));
    mat_var.set(parts.front());
    if (parts.size() < 2) return;
    var_ins->set(parts.at(1));
    // A row with at most 13 cells keeps the panel's core type and formation and goes on to the
    // size. A row with exactly 14 sets the core type and ends the block there, before the size.
    if (cells.size() > 13) {
      core_var.set(cells.at(13));
      if (cells.size() < 15) return;
      var_form->set(cells.at(14));
    }
    // The order matters: refilling the list for the new material and core type sets csa_var to the
    // first entry, so the row's own size has to be written afterwards.
    update_csa_options();
    csa_var.set(size);
  }();

  // Reached even if the cable block stopped early, so the runs, figure and length are still copied
  // when the row has them.
  if (!(c = cell(7))) return;
  panel::write_text(*ent_runs, *c);
  if (!(c = cell(9))) return;
  // Written after the cable block because the values set there trigger update_mv_amp, whose
  // looked-up figure would otherwise replace the one stored in the row.
  panel::write_text(*ent_mv_amp, *c);
  if (!(c = cell(10))) return;
  panel::write_text(*ent_len, *c);
  toggle_formation_state();
  // Only a row with at least 11 cells gets this far, so the button does not change to its editing
  // look after a copy that was cut short.
  set_add_button_editing(true);
}

void tridano::handle_click(int y) {
  if (tree->rowAt(y) >= 0) return;  // the view selects the row, and the copy follows
  // Reached for a press below the last row or on the headings, whose y of -1 matches no row. The
  // copy queued by this deselection finds nothing selected and returns without touching the
  // button, which is why the button is set back explicitly.
  for (int row : selected_rows()) select_row(row, false);
  set_add_button_editing(false);
}

void tridano::delete_selected() {
  stages.remove(selected_ids());
  (void)update_total();  // a failure here is contained; the rows are gone as asked
}

void tridano::reset() {
  stages.clear();
  (void)update_total();
}

result<calc::totals_line, calc::totals_failure> tridano::update_total() {
  result<calc::totals_line, calc::totals_failure> totals = calc::update_total(stages.rows());
  // On failure the label keeps its previous text and colour, and the failure goes to the caller:
  // add_stage reports it, while deleting and resetting ignore it.
  if (totals) {
    total_label->setText(totals->text);
    // A new style sheet re-polishes the label; give it one only on a change.
    if (total_colour_ != totals->colour) {
      total_colour_ = totals->colour;
      total_label->setStyleSheet(QStringLiteral("color: %1;").arg(total_colour_));
    }
  }
  return totals;
}

std::vector<int> tridano::selected_rows() const {
  std::vector<int> rows;
  if (!tree || !tree->selectionModel()) return rows;
  for (const QModelIndex& index : tree->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // Qt does not promise an order for the selected rows; sorting makes the first element the
  // topmost row, which load_selected_to_entries relies on.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<calc::row_id> tridano::selected_ids() const {
  std::vector<calc::row_id> ids;
  for (int row : selected_rows()) ids.push_back(stages.at(row).id);
  return ids;
}

void tridano::select_row(int row, bool selected) {
  // Without a clearing flag the other rows keep their selection, and the Rows flag spreads the
  // change from column 0 to the whole row.
  const QItemSelectionModel::SelectionFlags flags =
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
      QItemSelectionModel::Rows;
  tree->selectionModel()->select(model->index(row, 0), flags);
}

void tridano::set_add_button_editing(bool editing) {
  add_btn->setText(editing ? caption_editing : caption_normal);
  add_btn->setProperty("editing", editing);
  // Qt does not re-evaluate style rules when a property changes. Unpolishing and polishing makes
  // it match the editing rules again; without this the caption would change but the colour would
  // not.
  add_btn->style()->unpolish(add_btn);
  add_btn->style()->polish(add_btn);
  add_btn->update();
}

bool tridano::add_button_editing() const { return add_btn->property("editing").toBool(); }

QString tridano::add_button_fill() const {
  return add_button_editing() ? fill_editing : fill_normal;
}

// ---------------------------------------------------------------- plumbing

void tridano::post(std::function<void()> call) {
  // The call runs once control is back in the event loop, not inside the current handler. It is
  // discarded if the window is destroyed before then.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void tridano::show_message(calc::box_kind kind, const QString& title, const QString& text) {
  boxes.show_message(kind, title, text);
}

void tridano::guarded(const std::function<void()>& handler) {
  try {
    // Handlers are called from Qt's event processing, which exceptions must not pass through, so
    // whatever is thrown stops here. Changes made before the throw are not undone.
    handler();
  } catch (const std::exception& e) {
    show_message(
        calc::box_kind::error, QStringLiteral("Error"),
        QStringLiteral("An unexpected error occurred: %1").arg(QString::fromLocal8Bit(e.what())));
  } catch (...) {
    show_message(calc::box_kind::error, QStringLiteral("Error"),
                 QStringLiteral("An unexpected error occurred: unknown failure"));
  }
}

void tridano::keyPressEvent(QKeyEvent* event) {
  // Fields, drop-downs, buttons and the table leave Return unhandled, so it
  // arrives here from whichever widget has the focus.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Takes the same path as a click on the add button. Accepting the event keeps it from being
    // passed on, while other keys go to the base class.
    add_stage();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
