#include "cli/followed_project.h"

#include <utility>

#include "project/project_file.h"
#include "project/project_texts.h"

namespace cli {

result<followed_project, QString> follow_project(const QString& file, QIODevice& in,
                                                 std::optional<double> own_limit,
                                                 project_rows rows) {
  auto loaded =
      file == u'-' ? project::read_project(in.readAll()) : project::load_project_file(file);
  if (!loaded) return failed{project::load_failure_text(loaded.error())};
  calc::limit_settings limits =
      loaded->context ? loaded->context->extras.limits() : project::project_extras{}.limits();
  if (own_limit) limits.own_limit = *own_limit;
  followed_project out{std::move(loaded.value()), {}};
  if (rows == project_rows::keep) {
    out.net = calc::evaluate_network(out.data.rows, limits);
  } else {
    // The rows are read once; their cells are not needed after that.
    const calc::network_rows read(out.data.rows);
    out.data.rows = {};
    out.net = calc::evaluate_network(read, limits);
  }
  return out;
}

}  // namespace cli
