#pragma once
// The main window: owns the cable table, the input panel, the stage list
// with its table view, the totals line and the version bar, and every
// handler. Handlers are glue: they read widgets, call calc, show the result.

#include <QByteArray>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/background_release.h"
#include "app/dialogs.h"
#include "app/file_worker.h"
#include "app/input_lock.h"
#include "app/name_label.h"
#include "app/project_load.h"
#include "app/recovery_store.h"
#include "app/stage_commands.h"
#include "app/stage_table_model.h"
#include "app/stage_table_view.h"
#include "app/theme.h"
#include "app/window_pictures.h"
#include "calc/cable_table.h"
#include "calc/rating_tables.h"
#include "calc/stage.h"
#include "calc/stage_list.h"
#include "calc/totals.h"
#include "common/result.h"
#include "common/version.h"
#include "panel/circuit_group.h"
#include "panel/conditions_group.h"
#include "panel/input_panel.h"
#include "project/file_signature.h"
#include "project/project_context.h"
#include "project/project_reader.h"
#include "update/manifest.h"
#include "update/start_signal.h"
#include "update/workers.h"

class QMenu;
class QSettings;
class QProgressBar;
class QTimer;
class network_window;
class size_dialog;
struct update_post_gate;

// What the window takes from its surroundings besides the dialogs and the
// command line.
struct window_options {
  // Folder of the running program; empty: the folder of the executable.
  QString program_dir;
  // Working directory that asset_path falls back to outside an installation;
  // empty: the process's current directory.
  QString working_dir;

  // The updater's surroundings; program_dir is the installation folder it
  // replaces. main() takes them from update/settings.h; tests point them at a
  // temporary installation and a local server.
  // The manifest's address; empty: the window runs no update check.
  QString manifest_address{};
  // One more trusted certificate authority for the update's HTTPS; empty: none.
  QString update_ca_file{};
  // The minisign public key every downloaded archive must be signed with.
  QByteArray update_public_key{};
  // What runs "update.bat" (cmd.exe, or the stand-in beside the executable).
  QString script_interpreter{};
  // How the check fetches the manifest, on its worker's thread; empty: HTTPS
  // with the certificate verified, update_ca_file trusted too.
  update::fetch_fn manifest_fetch{};
  // The folder of the program's code modules where the build makes some
  // (common/code_module.h); empty: "_internal" beside the running executable.
  QString module_folder{};
  // Where the window keeps its recovery file (main() gives the user's data
  // folder); empty: the window keeps none and offers none.
  QString recovery_folder{};

  // Gives the built window its look in an appearance, at start-up and on
  // each change of appearance.
  std::function<void(QWidget& window, appearance mode)> style = style_window;
  // Runs once, before the window first lays out a text: main() waits there
  // for the font configuration read beside the window's first steps.
  std::function<void()> before_first_text{};

  // The settings file (INI) that keeps the report's logo and footer; empty:
  // the program's own settings of the user.
  QString settings_file{};

  // How the window reads a project file, on its file worker's thread when
  // the window is up; empty: project::load_project_file.
  project_load_fn load_project{};
  // How it writes one, on the file worker; empty: project::save_project_stages.
  std::function<result<done, QString>(const QString& path, const project::project_context& context,
                                      const std::vector<calc::stage_record>& stages)>
      save_project{};
};

class main_window : public QWidget {
 public:
  // Runs the whole start-up of the window: regions, panel, bindings, the
  // project named on the command line (arguments[0] is the program).
  main_window(dialogs& boxes, QStringList arguments, window_options options = {});
  // Stops the window's worker threads and waits until each has ended.
  ~main_window() override;

  // True when the window found an update that did not finish and started its
  // installer script again: the program is to end at once, without showing
  // the window, so that the script can replace it.
  bool hands_over_to_installer() const { return installer_started; }

  // The support folder "_internal" beside the executable joined with
  // rel_path; outside an installation the working directory, made absolute.
  QString asset_path(const QString& rel_path) const;

  // Queues a call on the UI thread; safe from any thread.
  void post(std::function<void()> call);

  // True while a load or a save runs on the window's file worker, until the
  // panel takes edits again after it, and from start-up until its second
  // look at the file it opened has ended.
  bool busy_with_files() const {
    return file_work_running || panel_to_follow > 0 || look_again_pending;
  }

 protected:
  // Return and Enter add; Escape ends editing; with rows selected, Delete
  // deletes them and Copy puts them on the clipboard.
  void keyPressEvent(QKeyEvent* event) override;
  // The first time the window is shown, its frame is brought wholly onto
  // the screen.
  void showEvent(QShowEvent* event) override;
  // Once the first frame is painted, the panel's groups are shown.
  void paintEvent(QPaintEvent* event) override;

 private:
  // --- start-up and appearance
  void setup_ui();
  void build_sidebar();
  // Makes the built and styled panel the side panel's scrolled contents.
  void place_sidebar_panel();
  // The table is given its model once it is styled: its headings and cells
  // are measured in the font and the rules they are drawn with.
  void show_stages_in_table();
  // The panel's groups (the installation conditions, the circuit) lie below
  // what the first frame shows at any size the window opens at: they are
  // styled with the rest, and hidden until that frame is painted; then they
  // are laid out and shown.
  void hide_groups_until_first_frame();
  std::array<QWidget*, 2> panel_groups() const { return {conditions_panel, circuit_panel}; }
  bool groups_wait_for_first_frame = false;
  void build_table_area();
  void build_version_bar();
  void build_summary_bar();
  // "Dark" or "Light": switches the whole window's appearance at once, the
  // windows it has opened included.
  void change_theme(const QString& choice);
  // A window of its own that this window opens (a dialog, a message box, a
  // menu) takes the appearance as a sheet for the whole of it, as it is shown.
  void style_child_windows();
  // True when "_internal" exists beside the executable.
  bool runs_installed() const;
  // Where the formation picture is looked up: the folder of the program's
  // own code, which in an installation is the support folder.
  QString formation_picture_path() const;

  // --- stages
  void add_stage();
  void load_selected_to_entries();
  // The panel's installation group below its fields, kept in step with the
  // core type and giving the mV/A/m figure when its source is Annex G.
  void build_conditions_group();
  // The conditions a stage added now keeps: none when the group's equal the
  // project's defaults (the stage then follows them); a reason when a field
  // does not read.
  result<std::optional<calc::installation_conditions>, QString> conditions_to_keep() const;
  // Shows the project's default conditions in the group and rates by them.
  void use_default_conditions();
  // --- the circuit (app/main_window_circuit.cpp)
  // The panel's "Circuit" group: the next stage's load type and the
  // project's supply, placed above the installation group.
  void build_circuit_group();
  // The load type a stage added now keeps, given what the row it replaces
  // kept (none for a new row): that row's own when the group shows the load
  // type it stands for, else the group's, none for "Other uses" (the load
  // type of a stage without one).
  std::optional<calc::load_type> load_to_keep(std::optional<calc::load_type> kept) const;
  // A pick of a supply: the project's supply as one step of the history
  // (none kept for the public low-voltage supply); every point's limit follows.
  void change_supply(calc::supply picked);
  // After the project's extra data changed (a load, a change of supply,
  // their undo): the points' limits, the defaults the rows are rated by and
  // the supply shown follow it.
  void follow_project_extras();
  // Makes the group's conditions the project's defaults (none kept when
  // they are the tables' reference conditions), and rates by them.
  void make_default_conditions();
  // y in the table's viewport coordinates; a press off the rows ends editing.
  void handle_click(int y);
  // Clears the selection and gives the add button its normal caption; the
  // panel keeps what it shows.
  void end_editing();
  void delete_selected();
  // The selected rows as a tab-separated table on the clipboard.
  void copy_selected();
  void reset();
  // --- undo and redo (app/main_window_history.cpp)
  // The project as the window shows it besides its rows: what a load
  // changes and its undo brings back. Choices and extras are absent when a
  // load leaves them as they are (a file without them).
  struct project_face {
    struct choices {
      QString project_name;
      calc::form_values values;  // the six choices and the size are applied
    };
    std::optional<choices> panel;
    std::optional<project::project_extras> extras;
    QString file_name;  // the file the title names; empty: none
  };
  // "Undo" and "Redo" with Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z, over the
  // whole window; a text field keeps these keys for its own text.
  void setup_history();
  // What the commands act on; after each change the totals line follows.
  history_scope history_scope_of();
  // Takes a change into the history and makes it.
  void record(QUndoCommand* change);
  void undo_change();
  void redo_change();
  // Shows `next` and hands back what was shown, for what `next` holds.
  project_face swap_face(project_face next);
  QAction* undo_action = nullptr;
  QAction* redo_action = nullptr;

  // --- recovery (app/main_window_recovery.cpp)
  // Starts keeping the recovery file: written a moment after a change while
  // the project differs from its file, removed once it does not.
  void setup_recovery();
  // An earlier window's unsaved work, offered with "Restore the unsaved
  // work of {date time}?"; restored as a step of the history, or removed.
  // True when restored.
  bool offer_recovery();
  void work_changed();
  // Hands the project as it stands to the recovery file's thread; with an
  // earlier window's file that the project restored, to go once it is written.
  void write_recovery(std::optional<recovery_store::orphan> replaced = std::nullopt);
  // The project's texts besides its rows, as a save writes them.
  project::project_context current_context() const;
  // Shows a project that passed every check as one step of the history,
  // titled after the file named `file_name` (none: "Tridano"); what a load
  // prepared for its rows off the UI thread is taken as it is.
  void apply_project(project::project_data opened, const QString& file_name, const QString& step,
                     prepared_load* prepared = nullptr);
  std::unique_ptr<recovery_store> recovery;
  QTimer* recovery_timer = nullptr;
  bool restored_at_start = false;

  // Recomputes the totals line from the rows (or takes the totals a load
  // found for exactly these rows); on failure nothing changes.
  result<calc::totals_line, calc::totals_failure> update_total();
  // The topmost selected row; none without a selection. Found from the
  // selection's ranges, so a selection of every row costs no more than one.
  std::optional<int> first_selected_row() const;
  // The selected rows as blocks of positions (first, last), in table order,
  // apart from each other.
  std::vector<std::pair<int, int>> selected_blocks() const;

  // --- the network (app/main_window_network.cpp)
  // The table's context menu at a position in its viewport: "Copy" (as
  // copy_selected), "Drop along the network..." and "Suggest cable size...";
  // a right click on a row outside the selection selects that row first.
  void setup_table_menu();
  // "Worst point: {point} {%} %" beside the totals line, red above its
  // limit, formed again each time the network of the changed rows is in.
  void setup_worst_point();
  void show_worst_point();
  // The project's supply and own limit, as the network holds its points to them.
  void apply_project_limits();
  void show_table_menu(const QPoint& position);
  // "Drop along the network...": opens the network window, or raises it.
  void show_network();
  // "Suggest cable size...": the sizes of the first selected row's cable.
  void suggest_cable_size();
  // "Use this size": the size as a pick of it in the panel's size drop-down,
  // which refills the mV/A/m figure; the table changes only on "Update
  // Selected Row".
  void use_suggested_size(const QString& size);
  QPointer<QMenu> table_menu;
  name_label* worst_label = nullptr;
  QPointer<network_window> network_view;
  QPointer<size_dialog> size_view;

  // --- update (main_window_update.cpp)
  // Finishes an update that did not, first; then, unless that handed over to
  // the installer script, starts the check worker (no manifest address: none).
  void start_update_check();
  // At the start, an update that did not finish: a whole unpacked update is
  // installed again through the installer script, after the box "An update
  // did not finish; it is being completed now."; what is left of one that
  // cannot be completed is removed. Files that work may still be under way on
  // are left alone. True when the script was started.
  bool finish_interrupted_update();
  // Places the notice "Version {new_version} available!" and "Update Now"
  // behind the version.
  void show_update_ui(const QString& new_version);
  // "Update Now": takes the button away for good, shows the progress bar and
  // starts the download worker with the stored manifest entry.
  void start_update();
  // Writes and starts the installer script, then ends the event loop; when
  // that fails the window stays open and shows the "Error" box.
  void finalize_update();
  // A post for the update workers that drops calls once the window is gone.
  update::post_fn update_poster();

  // --- project file and report (app/main_window_project.cpp, app/main_window_report.cpp)
  // "Save Project": the path asked, then the file written on the file worker.
  void save_file();
  // "Load Project" (or the file at file_path): read and prepared on the file
  // worker, then shown as one step of the history; a failure changes nothing.
  void load_file(const QString& file_path = {});
  // At start-up, before the window shows: the project the command line
  // names, read here and now, and its signature kept.
  void check_for_opened_file();
  // A moment later: that file read again, on the file worker, only when it
  // changed since (size, time or content) and no work has begun; no edits
  // are taken while it looks.
  void check_opened_file_again();

  // --- file work (app/main_window_project.cpp)
  // The table, the panel and the project's buttons and history take no
  // edits while file work runs; once it runs longer than a moment a
  // progress bar shows in the summary bar and they are greyed too.
  void begin_file_work();
  void show_file_work();
  // Greys the panel while file work is shown, and gives it back after.
  void follow_file_work_in_panel();
  void end_file_work();
  void show_file_progress(int percent);
  void finish_save(const result<done, QString>& saved);
  // What a load needs, copied from the window as it stands.
  load_request load_request_for(const QString& path, bool sign) const;
  project_load_fn project_loader() const;
  // Reads and prepares `path` on the file worker; `then` runs on the UI
  // thread with what came of it, after the file work has ended.
  void start_load(const QString& path, bool sign,
                  std::function<void(result<prepared_load, QString>)> then);
  // The load's last step: the box of a failure, or the project applied.
  void finish_load(result<prepared_load, QString> loaded, const QString& path);
  QProgressBar* file_progress = nullptr;
  QTimer* file_progress_delay = nullptr;
  bool file_work_running = false;
  bool file_work_shown = false;  // greyed, the progress bar showing
  int panel_to_follow = 0;       // posted turns in which the panel follows the file work
  int last_file_progress = 0;
  input_lock edit_lock;
  QPointer<QWidget> focus_before_file_work;
  // The second look at start-up's file is yet to end.
  bool look_again_pending = false;
  // The signature of the file the command line named, as last loaded.
  std::optional<project::file_signature> opened_signature;
  // A save has completed whose end the UI thread has not yet seen.
  std::atomic<bool> unshown_save{false};
  void export_pdf();
  // --- design report and schedule (app/main_window_design.cpp)
  // "Export Design Report...": the title block, then the save dialog.
  void export_design_report();
  // "Export Schedule...": XLSX, or CSV for a name ending in ".csv".
  void export_schedule();
  // "Report Settings...": the company's logo and footer, kept in the settings.
  void edit_report_settings();
  std::unique_ptr<QSettings> settings() const;

  // Shows one message box through the window's dialogs.
  void show_message(box_kind kind, const QString& title, const QString& text);
  void show_message(const message& box) { show_message(box.kind, box.title, box.text); }
  // The one guard of every handler: whatever event starts it, no exception
  // leaves it; an unexpected one is shown as the "Error" box.
  void guarded(const std::function<void()>& handler);

  dialogs& boxes;
  QStringList arguments;
  window_options options;
  bool fitted_on_screen = false;  // the first show has brought the frame onto the screen
  calc::cable_table cables;
  // The current-rating tables, read once for the window: on a thread of
  // their own while the panel's first widgets are built.
  std::shared_future<calc::rating_tables> ratings_reading =
      std::async(std::launch::async, [] { return calc::rating_tables(); }).share();
  // The tables, waited for when first needed.
  const calc::rating_tables& rating_tables() const;
  // The window's pictures while it is built: read on a thread of their own,
  // waited for when first needed.
  std::shared_future<window_pictures> pictures_reading;
  const window_pictures& pictures() const;
  // The rows of the open project; the table model presents this list.
  calc::stage_list stages;
  // What the open project holds besides its name and choices, kept from its
  // file for the next save.
  project::project_extras project_extras;
  // The name of the file the title names (the file last loaded); empty: none.
  QString shown_file_name;

  QGridLayout* grid = nullptr;
  panel::input_panel* form_panel = nullptr;
  panel::conditions_group* conditions_panel = nullptr;
  panel::circuit_group* circuit_panel = nullptr;
  std::unique_ptr<stage_table_model> model;
  stage_table_view* table_view = nullptr;
  QLabel* total_label = nullptr;
  QLabel* rating_label = nullptr;  // the counts of stages over their rating and without one
  // Colour last given to the totals line; empty while it has the default colour.
  QString total_colour;
  appearance current_appearance = appearance::light;

  // Version bar: version_label is placed; the notice and the button are created
  // with it and placed by the update check when a newer version is announced.
  QFrame* version_frame = nullptr;
  QHBoxLayout* version_layout = nullptr;
  // The update manifest's address, set when the version bar is built.
  QString update_manifest_url;
  QLabel* version_label = nullptr;
  QLabel* new_ver_label = nullptr;
  QPushButton* update_btn = nullptr;
  QProgressBar* update_progress = nullptr;
  // The manifest's entry as the check stored it: address, version, signature.
  std::optional<update::manifest_entry> update_entry;
  // Carries the update workers' posts to the UI thread while the window lives;
  // the workers hold it while they run.
  std::shared_ptr<update_post_gate> update_gate;
  // Given when the window's first frame is on the screen; the check loads
  // the updater's transfers only then (update/transfers.h). None when the
  // check does not run or fetches in its own way.
  std::shared_ptr<update::start_signal> update_first_frame;
  // The update workers' threads: the destructor stops and joins them.
  std::jthread update_check_worker;
  std::jthread update_download_worker;
  bool installer_started = false;
  // Frees the rows of large deletes off the UI thread.
  background_release released_rows;
  // Every change of the rows and the project since the window opened; its
  // commands hand their rows to released_rows as they go, so it goes first.
  QUndoStack history;
  // Why the totals line could not follow the last change; none: it did.
  std::optional<calc::totals_failure> total_failure;
  // Loads and saves; the destructor joins it first, while everything its
  // jobs post to still stands.
  file_worker files;

  // The update tests follow the workers through the gate they hold.
  friend struct window_probe;
};
