#include "report/writers.h"

#include "common/code_module.h"
#include "report/writer_calls.h"

namespace report {
namespace {

result<const writer_calls*, QString> writers(const QString& module_folder) {
#ifdef TRIDANO_WRITER_MODULE
  const auto entry =
      module_entry(module_folder, QStringLiteral(TRIDANO_WRITER_MODULE), "tridano_writer_calls");
  if (!entry)
    return failed{QStringLiteral("the export's code cannot be loaded: %1").arg(entry.error())};
  return reinterpret_cast<const writer_calls* (*)()>(entry->address)();
#else
  (void)module_folder;
  return tridano_writer_calls();
#endif
}

}  // namespace

result<done, QString> write_report_when_used(const QString& module_folder, const QString& path,
                                             const report_input& input) {
  const auto calls = writers(module_folder);
  if (!calls) return failed{calls.error()};
  return (*calls)->write_report(path, input);
}

result<done, QString> write_design_report_when_used(const QString& module_folder,
                                                    const QString& path,
                                                    const design_input& input) {
  const auto calls = writers(module_folder);
  if (!calls) return failed{calls.error()};
  return (*calls)->write_design_report(path, input);
}

result<done, QString> write_schedule_when_used(const QString& module_folder, const QString& path,
                                               const std::vector<calc::stage_record>& stages,
                                               const calc::installation_conditions& defaults) {
  const auto calls = writers(module_folder);
  if (!calls) return failed{calls.error()};
  return (*calls)->write_schedule(path, stages, defaults);
}

}  // namespace report
