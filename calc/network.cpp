#include "calc/network.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "calc/compensated_sum.h"
#include "calc/number.h"

namespace calc {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// "row 4", "rows 2 and 5", "rows 2, 3 and 4", "rows 2, 3, 4, 5, 6 and 3 more".
QString rows_text(const std::vector<int>& rows) {
  constexpr std::size_t shown = 5;
  if (rows.size() == 1) return QStringLiteral("row %1").arg(rows.front() + 1);
  QStringList numbers;
  for (std::size_t i = 0; i < rows.size() && i < shown; ++i)
    numbers << QString::number(rows[i] + 1);
  if (rows.size() > shown) {
    return QStringLiteral("rows %1 and %2 more")
        .arg(numbers.join(QStringLiteral(", ")))
        .arg(rows.size() - shown);
  }
  const QString last = numbers.takeLast();
  return QStringLiteral("rows %1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

// How bad a point is: its distance above its limit, then its drop, both as
// shown; the larger is worse.
struct badness {
  double excess;
  double percent;
  bool worse_than(const badness& other) const {
    if (excess != other.excess) return excess > other.excess;
    return percent > other.percent;
  }
};

badness badness_of(const network_point& p) { return {p.excess, as_shown(p.percent)}; }

enum class walk_state : unsigned char { unvisited, on_path, done };

// One evaluation over the readings: feeders by name, then each row settled
// after its feeder, walking up iteratively so that a long chain needs no
// deep recursion.
class network_builder {
 public:
  network_builder(const network_rows& rows, const limit_settings& limits)
      : rows_(rows), readings_(rows.readings()), count_(rows.size()), limits_(limits) {
    problem_.resize(at(count_));
    for (int r = 0; r < count_; ++r) {
      problem_[at(r)] = readings_[at(r)].problem;
    }
    state_.assign(at(count_), walk_state::unvisited);
    point_.resize(at(count_));
    sums_.resize(at(count_));
    followed_.assign(at(count_), 0);
  }

  network build() {
    find_feeders();
    for (int r = 0; r < count_; ++r) {
      if (state_[at(r)] == walk_state::unvisited) walk_from(r);
    }
    return collect();
  }

 private:
  void set_problem(int r, network_problem p, QString reason) {
    problem_[at(r)] = static_cast<int>(p);
    reasons_.insert_or_assign(r, std::move(reason));
  }

  const QString& reason_of(int r) const {
    const auto it = reasons_.find(r);
    return it == reasons_.end() ? *readings_[at(r)].reason : it->second;
  }

  // The row feeding each name, and every row ending where another one does.
  void find_feeders() {
    feeding_.assign(at(rows_.name_count()), -1);
    std::vector<int> twice;  // names fed by more than one row
    for (int r = 0; r < count_; ++r) {
      const int to = readings_[at(r)].to;
      if (to < 0) continue;
      int& f = feeding_[at(to)];
      if (f == -1) {
        f = r;
      } else if (f >= 0) {
        twice.push_back(to);
        f = -2 - f;  // fed twice: the first row, encoded
      }
    }
    if (twice.empty()) return;
    std::vector<std::vector<int>> rows_of(twice.size());
    std::vector<int> slot(at(rows_.name_count()), -1);
    for (std::size_t i = 0; i < twice.size(); ++i) slot[at(twice[i])] = static_cast<int>(i);
    for (int r = 0; r < count_; ++r) {
      const int to = readings_[at(r)].to;
      if (to >= 0 && slot[at(to)] >= 0) rows_of[at(slot[at(to)])].push_back(r);
    }
    for (std::size_t i = 0; i < twice.size(); ++i) {
      const QString reason =
          QStringLiteral("%1 is fed by %2").arg(rows_.name(twice[i]), rows_text(rows_of[i]));
      for (int r : rows_of[i]) {
        if (problem_[at(r)] < 0) set_problem(r, network_problem::fed_twice, reason);
      }
    }
  }

  // The row whose To is this row's From; -1 when the From is a source.
  int feeding_row(int r) const {
    const int f = feeding_[at(readings_[at(r)].from)];
    return f >= -1 ? f : -2 - f;
  }

  // Walks up the feeders from r to a source, a row already settled, a row that
  // cannot be followed or a loop, then settles the rows walked, source side first.
  void walk_from(int r) {
    path_.clear();
    int x = r;
    int loop_start = -1;
    while (true) {
      if (state_[at(x)] == walk_state::done) break;
      if (state_[at(x)] == walk_state::on_path) {
        loop_start = x;
        break;
      }
      if (problem_[at(x)] >= 0) {
        state_[at(x)] = walk_state::done;
        break;
      }
      state_[at(x)] = walk_state::on_path;
      path_.push_back(x);
      const int f = feeding_row(x);
      point_[at(x)].feeder_row = f;
      if (f < 0) break;
      x = f;
    }
    if (loop_start >= 0) settle_loop(loop_start);
    while (!path_.empty()) {
      settle(path_.back());
      path_.pop_back();
    }
  }

  // The rows from loop_start to the end of the walked path feed one another.
  void settle_loop(int loop_start) {
    const auto first = std::find(path_.begin(), path_.end(), loop_start);
    std::vector<int> loop(first, path_.end());
    std::sort(loop.begin(), loop.end());
    const QString reason = QStringLiteral("a loop of %1 %2 (%3)")
                               .arg(loop.size())
                               .arg(loop.size() == 1 ? QStringLiteral("stage feeding itself")
                                                     : QStringLiteral("stages feeding one another"))
                               .arg(rows_text(loop));
    for (int r : loop) {
      set_problem(r, network_problem::loop, reason);
      state_[at(r)] = walk_state::done;
    }
    path_.erase(first, path_.end());
  }

  // Sums the row's drops onto its feeder's, once the feeder is settled.
  void settle(int r) {
    state_[at(r)] = walk_state::done;
    const network_rows::reading& s = readings_[at(r)];
    network_point& p = point_[at(r)];
    const int f = p.feeder_row;
    if (f >= 0 && !followed_[at(f)]) {
      set_problem(r, network_problem::feeder_unknown,
                  QStringLiteral("the point %1 that it starts from cannot be followed")
                      .arg(rows_.name(s.from)));
      return;
    }
    running_sums& sum = sums_[at(r)];
    p.name = s.to;
    p.row = r;
    p.load = s.load;
    p.nominal = s.volts;
    p.stage_percent = s.vd_percent;
    // The route: a single-phase stage's cable length is the loop there and back.
    const double route = s.single_phase ? s.length / 2 : s.length;
    if (f < 0) {
      p.source = s.from;
      p.stages = 1;
      p.length = route;
      p.mixed_voltage = false;
      p.one_level = true;
    } else {
      const network_point& fp = point_[at(f)];
      p.source = fp.source;
      p.stages = fp.stages + 1;
      sum = sums_[at(f)];
      p.length = fp.length + route;
      p.mixed_voltage = fp.mixed_voltage;
      const double feeder_volts = readings_[at(f)].volts;
      p.one_level = fp.one_level && s.volts == feeder_volts;
      if (!same_system(s.volts, feeder_volts)) {
        p.mixed_voltage = true;
        set_problem(r, network_problem::voltage_differs,
                    QStringLiteral("%1 V here, %2 V at its feeding point %3; the per cents of both "
                                   "are added")
                        .arg(number_text(s.volts), number_text(feeder_volts), rows_.name(s.from)));
      }
    }
    sum.percent.add(s.vd_percent);
    if (p.one_level) sum.volts.add(s.vd_volts);
    p.percent = sum.percent.total();
    p.volts = p.one_level ? sum.volts.total() : 0;
    p.voltage = p.nominal * (1 - p.percent / 100);
    p.limit = point_limit(p.load, limits_, p.length);
    p.excess = excess_over_limit(p.percent, p.limit);
    p.above_limit = p.excess > 0;
    followed_[at(r)] = 1;
  }

  // Every From that is no row's To, and whether its name looks like a point's.
  void find_sources(network& net) const {
    std::vector<unsigned char> seen(at(rows_.name_count()), 0);
    for (int r = 0; r < count_; ++r) {
      const int from = readings_[at(r)].from;
      if (from < 0 || readings_[at(r)].to < 0 || feeding_[at(from)] != -1 || seen[at(from)])
        continue;
      seen[at(from)] = 1;
      net.sources.push_back({from, r, -1});
    }
    if (net.sources.empty()) return;
    // Letter case and blanks set aside: "mdb", "M DB" and "MDB" are one key.
    const auto key = [](const QString& name) {
      QString k = name.toCaseFolded();
      k.removeIf([](QChar c) { return c.isSpace(); });
      return k;
    };
    QHash<QString, std::vector<int>> sources_of_key;
    QSet<qsizetype> key_lengths;
    for (std::size_t i = 0; i < net.sources.size(); ++i) {
      const QString k = key(rows_.name(net.sources[i].name));
      sources_of_key[k].push_back(static_cast<int>(i));
      key_lengths.insert(k.size());
    }
    // Case folding keeps a name's length, so a name whose blanks aside are
    // of no source key's length needs no key: most points of a large network.
    const auto unblank_length = [](const QString& name) {
      qsizetype n = 0;
      for (const QChar c : name) n += c.isSpace() ? 0 : 1;
      return n;
    };
    for (int id = 0; id < rows_.name_count(); ++id) {
      if (feeding_[at(id)] == -1) continue;  // not a point
      if (!key_lengths.contains(unblank_length(rows_.name(id)))) continue;
      const auto it = sources_of_key.constFind(key(rows_.name(id)));
      if (it == sources_of_key.cend()) continue;
      for (int i : it.value()) {
        network_source& source = net.sources[at(i)];
        if (source.looks_like < 0) source.looks_like = id;
      }
    }
  }

  network collect() {
    network net;
    net.names = rows_.names();
    net.point_of_row.assign(at(count_), -1);
    net.issue_of_row.assign(at(count_), -1);
    // The followed rows' points move up in place, keeping row order.
    std::size_t kept = 0;
    for (int r = 0; r < count_; ++r) {
      if (followed_[at(r)]) {
        net.point_of_row[at(r)] = static_cast<int>(kept);
        if (kept != at(r)) point_[kept] = point_[at(r)];
        ++kept;
      }
      if (problem_[at(r)] >= 0) {
        net.issue_of_row[at(r)] = static_cast<int>(net.issues.size());
        net.issues.push_back({r, static_cast<network_problem>(problem_[at(r)]), reason_of(r)});
      }
    }
    point_.resize(kept);
    net.points = std::move(point_);
    net.limits = limits_;
    for (const network_issue& issue : net.issues)
      if (leaves_row_out(issue.problem)) ++net.not_followed;
    badness worst{};
    for (int i = 0; i < static_cast<int>(net.points.size()); ++i) {
      const network_point& p = net.points[at(i)];
      if (p.above_limit) ++net.above_limit;
      const badness b = badness_of(p);
      if (net.worst < 0 || b.worse_than(worst)) {
        net.worst = i;
        worst = b;
      }
    }
    find_sources(net);
    return net;
  }

  const network_rows& rows_;
  const std::vector<network_rows::reading>& readings_;
  int count_;
  limit_settings limits_;
  std::vector<int> problem_;                  // network_problem, or -1
  std::unordered_map<int, QString> reasons_;  // by row, set here; else the reading's own
  std::vector<walk_state> state_;
  std::vector<network_point> point_;
  struct running_sums {
    compensated_sum percent, volts;
  };
  std::vector<running_sums> sums_;
  std::vector<unsigned char> followed_;
  std::vector<int> path_;
  // name id -> the row ending there; -1 none; -2 - row: several, the first being row
  std::vector<int> feeding_;
};

}  // namespace

// ---------------------------------------------------------------- the rows as read

int network_rows::intern(const QString& text) {
  const QStringView view = QStringView(text).trimmed();
  if (view.isEmpty()) return -1;
  const QString name = view.size() == text.size() ? text : view.toString();
  // One look-up: a new name's slot starts at 0, a known one holds its id + 1.
  int& slot = ids_[name];
  if (slot == 0) {
    slot = static_cast<int>(names_.size()) + 1;
    names_.push_back(name);
  }
  return slot - 1;
}

network_rows::reading network_rows::read(const stage_record& stage) {
  reading s;
  s.from = intern(stage.text(cell::from));
  s.to = intern(stage.text(cell::to));
  if (s.from < 0 || s.to < 0) {
    s.problem = static_cast<int>(network_problem::empty_name);
    s.reason = std::make_unique<const QString>(QString::fromLatin1(
        s.from < 0 && s.to < 0 ? "the From and To texts are empty"
                               : (s.from < 0 ? "the From text is empty" : "the To text is empty")));
    return s;
  }
  if (stage.cell_count() < shown_cell_count) {
    s.problem = static_cast<int>(network_problem::not_a_number);
    s.reason = std::make_unique<const QString>(
        QStringLiteral("the row has %1 cells, at least %2 are needed")
            .arg(stage.cell_count())
            .arg(shown_cell_count));
    return s;
  }
  // The numbers the record read from its cells when it was made.
  const stage_numbers& n = stage.numbers();
  const std::tuple<cell, const cell_number&, double*> numbers[] = {
      {cell::volts, n.volts, &s.volts},
      {cell::length, n.length, &s.length},
      {cell::vd_volts, n.vd_volts, &s.vd_volts},
      {cell::vd_percent, n.vd_percent, &s.vd_percent}};
  for (const auto& [c, v, target] : numbers) {
    // Infinity is a number (a drop above every limit); "nan" is none.
    if (!v || std::isnan(*v)) {
      s.problem = static_cast<int>(network_problem::not_a_number);
      s.reason = std::make_unique<const QString>(
          QStringLiteral("%1 \"%2\" is not a number")
              .arg(stage_headings().at(index_of(c)), stage.text(c)));
      return s;
    }
    *target = *v;
  }
  s.single_phase = stage.text(cell::phase) != QLatin1StringView("3-Phase");
  s.load = stage.extras().load.value_or(load_type::other_uses);
  return s;
}

void network_rows::assign(const std::vector<stage_list_row>& rows) {
  rows_.clear();
  ids_.clear();
  names_ = name_list();
  rows_.reserve(capacity_for_table(rows.size()));
  ids_.reserve(static_cast<qsizetype>(rows.size()) + 1);  // about one new name per row
  for (const stage_list_row& r : rows) rows_.push_back(read(r.stage));
}

void network_rows::assign(const std::vector<stage_record>& stages) {
  rows_.clear();
  ids_.clear();
  names_ = name_list();
  rows_.reserve(capacity_for_table(stages.size()));
  ids_.reserve(static_cast<qsizetype>(stages.size()) + 1);  // about one new name per row
  for (const stage_record& r : stages) rows_.push_back(read(r));
}

void network_rows::assign(const std::vector<stage_row>& rows) {
  rows_.clear();
  ids_.clear();
  names_ = name_list();
  rows_.reserve(capacity_for_table(rows.size()));
  ids_.reserve(static_cast<qsizetype>(rows.size()) + 1);  // about one new name per row
  for (const stage_row& r : rows) rows_.push_back(read(stage_record(r)));
}

void network_rows::insert(const std::vector<stage_list_row>& rows, int first, int last) {
  std::vector<reading> added;
  added.reserve(at(last - first + 1));
  for (int r = first; r <= last; ++r) added.push_back(read(rows[at(r)].stage));
  rows_.insert(rows_.begin() + first, std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
}

network_rows network_rows::snapshot() const {
  network_rows copy;
  copy.rows_.reserve(rows_.size());
  for (const reading& r : rows_) {
    reading& c = copy.rows_.emplace_back();
    c.from = r.from;
    c.to = r.to;
    c.volts = r.volts;
    c.length = r.length;
    c.vd_volts = r.vd_volts;
    c.vd_percent = r.vd_percent;
    c.single_phase = r.single_phase;
    c.load = r.load;
    c.problem = r.problem;
    if (r.reason) c.reason = std::make_unique<const QString>(*r.reason);
  }
  copy.names_ = names_;
  return copy;
}

void network_rows::remove(int first, int last) {
  rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
}

void network_rows::update(int row, const stage_record& stage) { rows_[at(row)] = read(stage); }

// ---------------------------------------------------------------- evaluation

network evaluate_network(const network_rows& rows, const limit_settings& limits) {
  return network_builder(rows, limits).build();
}

network evaluate_network(const std::vector<stage_list_row>& rows, const limit_settings& limits) {
  return evaluate_network(network_rows(rows), limits);
}

network evaluate_network(const std::vector<stage_record>& stages, const limit_settings& limits) {
  return evaluate_network(network_rows(stages), limits);
}

network evaluate_network(const std::vector<stage_row>& rows, const limit_settings& limits) {
  return evaluate_network(network_rows(rows), limits);
}

bool same_system(double volts, double feeder_volts) {
  if (volts == feeder_volts) return true;
  const double phase_to_neutral = feeder_volts / std::sqrt(3.0);
  constexpr double within = 0.01;
  return std::fabs(volts - phase_to_neutral) <= within * phase_to_neutral;
}

int feeder_point(const network& net, int point) {
  if (point < 0 || point >= static_cast<int>(net.points.size())) return -1;
  const int feeder = net.points[at(point)].feeder_row;
  return feeder < 0 ? -1 : net.point_of_row[at(feeder)];
}

void append_short_path(QString& out, const network& net, int point, QStringView separator) {
  constexpr int whole = 6, last = 4;
  if (point < 0 || point >= static_cast<int>(net.points.size())) return;
  const network_point& p = net.points[at(point)];
  // The points from the end back, at most `whole` of them.
  std::array<int, whole> back{};
  const int shown = std::min(p.stages, p.stages + 1 <= whole ? whole : last);
  int x = point;
  for (int i = 0; i < shown; ++i, x = feeder_point(net, x)) back[at(i)] = x;
  out += net.source_of(p);
  if (p.stages > shown) {
    out += separator;
    out += u'…';
  }
  for (int i = shown - 1; i >= 0; --i) {
    out += separator;
    out += net.name_of(net.points[at(back[at(i)])]);
  }
}

QString short_path(const network& net, int point) {
  QString out;
  append_short_path(out, net, point, u" > ");
  return out;
}

std::vector<int> path_rows(const network& net, int point) {
  std::vector<int> rows;
  if (point < 0 || point >= static_cast<int>(net.points.size())) return rows;
  int r = net.points[at(point)].row;
  while (r >= 0) {
    rows.push_back(r);
    r = net.points[at(net.point_of_row[at(r)])].feeder_row;
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

QStringList path_names(const network& net, int point) {
  QStringList names;
  const std::vector<int> rows = path_rows(net, point);
  if (rows.empty()) return names;
  names << net.source_of(net.points[at(point)]);
  for (int r : rows) names << net.name_of(net.points[at(net.point_of_row[at(r)])]);
  return names;
}

std::vector<profile_step> drop_profile(const network& net, int point) {
  std::vector<profile_step> steps;
  const std::vector<int> rows = path_rows(net, point);
  if (rows.empty()) return steps;
  steps.reserve(rows.size() + 1);
  steps.push_back({0, 0, -1});
  for (int r : rows) {
    const int p = net.point_of_row[at(r)];
    steps.push_back({net.points[at(p)].length, net.points[at(p)].percent, p});
  }
  return steps;
}

std::vector<int> worst_first(const network& net) {
  // The keys once per point, then a stable sort: equals keep row order.
  struct keyed {
    badness key;
    int point;
  };
  std::vector<keyed> items(net.points.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i] = {badness_of(net.points[i]), static_cast<int>(i)};
  std::stable_sort(items.begin(), items.end(),
                   [](const keyed& a, const keyed& b) { return a.key.worse_than(b.key); });
  std::vector<int> order(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].point;
  return order;
}

QString verdict_text(const network_point& p) {
  return QStringLiteral("%1 the limit of %2 %")
      .arg(p.above_limit ? QStringLiteral("above") : QStringLiteral("within"),
           fixed_text(p.limit, 2));
}

QString looks_like_text(const network& net, const network_source& s) {
  if (s.looks_like < 0) return {};
  return QStringLiteral("'%1' looks like '%2'")
      .arg((*net.names)[at(s.name)], (*net.names)[at(s.looks_like)]);
}

QString point_summary(const network& net, int row) {
  if (row < 0 || row >= static_cast<int>(net.point_of_row.size())) return {};
  const int p = net.point_of_row[at(row)];
  if (p < 0) {
    const int i = net.issue_of_row[at(row)];
    if (i < 0) return {};
    return QStringLiteral("Not followed: %1").arg(net.issues[at(i)].reason);
  }
  const network_point& point = net.points[at(p)];
  QString text =
      QStringLiteral("At %1: %2 %").arg(net.name_of(point), fixed_text(point.percent, 2));
  if (point.one_level) text += QStringLiteral(" (%1 V)").arg(fixed_text(point.volts, 2));
  text += QStringLiteral(" from %1").arg(net.source_of(point));
  if (point.stages > 1)
    text += QStringLiteral(", %1 % in its own stage").arg(fixed_text(point.stage_percent, 2));
  text += QStringLiteral("; %1 V there; %2").arg(fixed_text(point.voltage, 2), verdict_text(point));
  if (point.mixed_voltage) text += QStringLiteral(" (voltages differ along the path)");
  if (point.feeder_row < 0) {
    for (const network_source& s : net.sources) {
      if (s.name == point.source && s.looks_like >= 0)
        text += QStringLiteral(" (%1)").arg(looks_like_text(net, s));
    }
  }
  return text;
}

}  // namespace calc
