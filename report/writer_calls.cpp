#include "report/writer_calls.h"

#include "report/schedule.h"

namespace {

constexpr report::writer_calls calls{
    &report::write_report, &report::write_design_report,
    [](const QString& path, const std::vector<calc::stage_record>& stages,
       const calc::installation_conditions& defaults) {
      return report::write_schedule(path, stages, defaults);
    }};

}  // namespace

const report::writer_calls* tridano_writer_calls() { return &calls; }
