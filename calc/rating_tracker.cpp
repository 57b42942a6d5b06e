#include "calc/rating_tracker.h"

#include <QStringList>
#include <utility>

#include "calc/stage_rating.h"

namespace calc {

rating_verdict verdict_of(const result<cable_rating, no_rating>& rating) {
  if (!rating) return rating_verdict::no_rating;
  return rating->within ? rating_verdict::within : rating_verdict::over;
}

QString rating_counts_text(int over, int unrated) {
  QStringList parts;
  if (over > 0)
    parts << (over == 1 ? QStringLiteral("1 stage over its rating")
                        : QStringLiteral("%1 stages over their rating").arg(over));
  if (unrated > 0)
    parts << (unrated == 1 ? QStringLiteral("1 stage without a rating")
                           : QStringLiteral("%1 stages without a rating").arg(unrated));
  return parts.join(QStringLiteral(", "));
}

std::vector<rating_verdict> rate_stages(const rating_tables& tables,
                                        const std::vector<stage_record>& stages,
                                        const installation_conditions& defaults) {
  std::vector<rating_verdict> verdicts;
  verdicts.reserve(stages.size());
  for (const stage_record& stage : stages)
    verdicts.push_back(verdict_of(rate_stage(tables, stage, conditions_of(stage, defaults))));
  return verdicts;
}

rating_tracker::rating_tracker(const stage_list& list, const rating_tables& tables,
                               installation_conditions defaults)
    : list_(list), tables_(tables), defaults_(std::move(defaults)) {
  rate_all();
}

void rating_tracker::set_defaults(const installation_conditions& defaults) {
  if (defaults == defaults_) return;
  defaults_ = defaults;
  for (int row = 0; row < list_.size(); ++row) {
    if (list_.at(row).stage.extras().conditions) continue;
    count(verdicts_[static_cast<std::size_t>(row)], -1);
    verdicts_[static_cast<std::size_t>(row)] = rate(row);
    count(verdicts_[static_cast<std::size_t>(row)], +1);
  }
}

result<cable_rating, no_rating> rating_tracker::rating(int row) const {
  const stage_record& stage = list_.at(row).stage;
  return rate_stage(tables_, stage, conditions_of(stage, defaults_));
}

rating_verdict rating_tracker::rate(int row) const { return verdict_of(rating(row)); }

void rating_tracker::count(rating_verdict v, int sign) {
  if (v == rating_verdict::over) over_ += sign;
  if (v == rating_verdict::no_rating) unrated_ += sign;
}

void rating_tracker::rate_all() {
  verdicts_.clear();
  over_ = unrated_ = 0;
  verdicts_.reserve(capacity_for_table(list_.rows().size()));
  for (int row = 0; row < list_.size(); ++row) {
    verdicts_.push_back(rate(row));
    count(verdicts_.back(), +1);
  }
}

void rating_tracker::before_insert(int first, int last) {
  pending_first_ = first;
  pending_last_ = last;
}

void rating_tracker::after_insert() {
  const auto at = verdicts_.begin() + pending_first_;
  std::vector<rating_verdict> added;
  added.reserve(static_cast<std::size_t>(pending_last_ - pending_first_) + 1);
  for (int row = pending_first_; row <= pending_last_; ++row) {
    added.push_back(rate(row));
    count(added.back(), +1);
  }
  verdicts_.insert(at, added.begin(), added.end());
}

void rating_tracker::before_remove(int first, int last) {
  for (int row = first; row <= last; ++row) count(verdicts_[static_cast<std::size_t>(row)], -1);
  verdicts_.erase(verdicts_.begin() + first, verdicts_.begin() + last + 1);
}

void rating_tracker::after_remove() {}

void rating_tracker::before_reset() {
  (void)kept_.keep(identity_of(list_.rows()),
                   kept_verdicts{std::exchange(verdicts_, {}), over_, unrated_, defaults_});
  over_ = unrated_ = 0;
}

void rating_tracker::expect(const table_identity& table, std::vector<rating_verdict> verdicts,
                            const installation_conditions& defaults) {
  expected_.emplace(table, kept_verdicts{std::move(verdicts), 0, 0, defaults});
}

void rating_tracker::after_reset() {
  const table_identity key = identity_of(list_.rows());
  std::optional<kept_verdicts> kept;
  if (expected_ && expected_->first == key && expected_->second.verdicts.size() == key.size) {
    kept = std::move(expected_->second);
    for (const rating_verdict v : kept->verdicts) count(v, +1);
  } else {
    kept = kept_.take(key);
    if (kept) {
      over_ = kept->over;
      unrated_ = kept->unrated;
    }
  }
  expected_.reset();
  if (!kept) {
    rate_all();
    return;
  }
  verdicts_ = std::move(kept->verdicts);
  // Rated under other defaults: the rows without conditions of their own
  // are rated again under these.
  const installation_conditions current = std::exchange(defaults_, std::move(kept->defaults));
  set_defaults(current);
}

void rating_tracker::cells_changed(int row) {
  count(verdicts_[static_cast<std::size_t>(row)], -1);
  verdicts_[static_cast<std::size_t>(row)] = rate(row);
  count(verdicts_[static_cast<std::size_t>(row)], +1);
}

}  // namespace calc
