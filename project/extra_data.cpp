#include "project/extra_data.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "calc/number.h"

namespace project {
namespace {

// One member of an extra-data object: its key, its value as the file writes
// it (empty: not set), and how a file's value sets it (a reason when it cannot).
template <class extras>
struct member {
  const char* key;
  std::function<QByteArray(const extras&)> write;
  std::function<QString(extras&, const extra_value&)> read;
};

QString quoted(const char* key) { return QStringLiteral("\"%1\"").arg(QLatin1StringView(key)); }

QString one_of(const QStringList& texts) {
  QStringList quoted_texts;
  for (const QString& t : texts) quoted_texts << QStringLiteral("\"%1\"").arg(t);
  return quoted_texts.join(QStringLiteral(", "));
}

// A member that holds one of a set of named choices, written as its text.
template <class extras, class choice>
member<extras> choice_member(const char* key, std::optional<choice> extras::*field,
                             QString (*text_of)(choice),
                             std::optional<choice> (*named)(QStringView), QStringList (*texts)()) {
  return {
      key,
      [=](const extras& e) { return e.*field ? json_string(text_of(*(e.*field))) : QByteArray(); },
      [=](extras& e, const extra_value& v) {
        const std::optional<choice> c = v.is_text ? named(v.text) : std::nullopt;
        if (!c) {
          return QStringLiteral("%1 is not one of %2").arg(quoted(key), one_of(texts()));
        }
        e.*field = *c;
        return QString();
      }};
}

// A member that holds a percentage above 0 and at most 100, written as a number.
template <class extras>
member<extras> percent_member(const char* key, std::optional<double> extras::*field) {
  return {
      key,
      [=](const extras& e) {
        const std::optional<double>& v = e.*field;
        return v && std::isfinite(*v) ? calc::number_text(*v).toLatin1() : QByteArray();
      },
      [=](extras& e, const extra_value& v) {
        double value = 0;
        const bool number =
            !v.is_text &&
            std::from_chars(v.token.data(), v.token.data() + v.token.size(), value).ec ==
                std::errc();
        if (!number || !(value > 0 && value <= 100)) {
          return QStringLiteral("%1 is not a percentage above 0 and at most 100").arg(quoted(key));
        }
        e.*field = value;
        return QString();
      }};
}

// A member that holds a text, written as a JSON string; an empty text is not set.
template <class extras>
member<extras> text_member(const char* key, std::optional<QString> extras::*field) {
  return {key,
          [=](const extras& e) {
            const std::optional<QString>& v = e.*field;
            return v && !v->isEmpty() ? json_string(*v) : QByteArray();
          },
          [=](extras& e, const extra_value& v) {
            if (!v.is_text) return QStringLiteral("%1 is not a text").arg(quoted(key));
            e.*field = v.text.isEmpty() ? std::nullopt : std::optional<QString>(v.text);
            return QString();
          }};
}

// The installation conditions' keys, in the order calc::condition_fields
// gives them; the method and the arrangement are texts, the rest numbers.
constexpr const char* condition_keys[] = {"method",      "ambient_c",      "circuits",
                                          "arrangement", "soil_k_m_per_w", "device_a"};

bool is_text_condition(std::string_view key) { return key == "method" || key == "arrangement"; }

// One installation condition kept flat among the object's members: written
// when the conditions are set and give the key a value; read into the
// conditions (made from the defaults at their first key) as
// calc::conditions_from_fields reads it.
template <class extras>
member<extras> condition_member(const char* key,
                                std::optional<calc::installation_conditions> extras::*field) {
  return {
      key,
      [=](const extras& e) {
        if (!(e.*field)) return QByteArray();
        for (const calc::condition_field& f : calc::condition_fields(*(e.*field))) {
          if (f.key != QLatin1StringView(key)) continue;
          return is_text_condition(key) ? json_string(f.value) : f.value.toLatin1();
        }
        return QByteArray();
      },
      [=](extras& e, const extra_value& v) {
        const bool wants_text = is_text_condition(key);
        if (v.is_text != wants_text || (!v.is_text && v.token.empty())) {
          return QStringLiteral("%1 is not a %2")
              .arg(quoted(key), wants_text ? QStringLiteral("text") : QStringLiteral("number"));
        }
        std::vector<calc::condition_field> fields;
        if (e.*field) fields = calc::condition_fields(*(e.*field));
        std::erase_if(fields, [&](const calc::condition_field& f) {
          return f.key == QLatin1StringView(key);
        });
        fields.push_back({QString::fromLatin1(key),
                          v.is_text ? v.text
                                    : QString::fromLatin1(v.token.data(),
                                                          static_cast<qsizetype>(v.token.size()))});
        auto read = calc::conditions_from_fields(fields);
        if (!read) return QStringLiteral("%1: %2").arg(quoted(key), read.error());
        e.*field = *read;
        return QString();
      }};
}

template <class extras>
void add_condition_members(std::vector<member<extras>>& members,
                           std::optional<calc::installation_conditions> extras::*field) {
  for (const char* key : condition_keys) members.push_back(condition_member(key, field));
}

const std::vector<member<project_extras>>& project_members() {
  static const std::vector<member<project_extras>> members = [] {
    std::vector<member<project_extras>> out = {
        choice_member("supply", &project_extras::supply, calc::supply_text, calc::supply_named,
                      calc::supply_texts),
        percent_member("own_limit_percent", &project_extras::own_limit_percent),
    };
    add_condition_members(out, &project_extras::default_conditions);
    for (const auto& [key, field] :
         {std::pair{"client", &project_extras::client},
          std::pair{"project_number", &project_extras::project_number},
          std::pair{"revision", &project_extras::revision},
          std::pair{"author", &project_extras::author},
          std::pair{"checker", &project_extras::checker}, std::pair{"date", &project_extras::date},
          std::pair{"file_name", &project_extras::file_name}})
      out.push_back(text_member(key, field));
    return out;
  }();
  return members;
}

const std::vector<member<calc::stage_extras>>& stage_members() {
  static const std::vector<member<calc::stage_extras>> members = [] {
    std::vector<member<calc::stage_extras>> out = {
        choice_member("load_type", &calc::stage_extras::load, calc::load_type_text,
                      calc::load_type_named, calc::load_type_texts),
    };
    add_condition_members(out, &calc::stage_extras::conditions);
    return out;
  }();
  return members;
}

template <class extras>
const member<extras>* find(const std::vector<member<extras>>& members, std::string_view key) {
  for (const member<extras>& m : members)
    if (key == m.key) return &m;
  return nullptr;
}

template <class extras>
result<done, QString> read_member(const std::vector<member<extras>>& members, extras& e,
                                  std::string_view key, const extra_value& value) {
  const member<extras>* m = find(members, key);
  if (!m) return done{};  // a member this program does not know is not kept
  QString reason = m->read(e, value);
  if (!reason.isEmpty()) return failed{std::move(reason)};
  return done{};
}

// The object of the members that are set, its lines indented by `indent`
// spaces and its members by four more.
template <class extras>
void append_object(byte_sink& out, const std::vector<member<extras>>& members, const extras& e,
                   int indent, const QByteArray& line_end) {
  const QByteArray outer(indent, ' ');
  const QByteArray inner(indent + 4, ' ');
  out.put('{');
  bool first = true;
  for (const member<extras>& m : members) {
    const QByteArray value = m.write(e);
    if (value.isEmpty()) continue;
    if (!first) out.put(',');
    first = false;
    out.put(line_end);
    out.put(inner);
    out.put(json_string(QString::fromLatin1(m.key)));
    out.put(": ", 2);
    out.put(value);
  }
  out.put(line_end);
  out.put(outer);
  out.put('}');
}

}  // namespace

bool is_project_member(std::string_view key) { return find(project_members(), key) != nullptr; }
bool is_stage_member(std::string_view key) { return find(stage_members(), key) != nullptr; }

result<done, QString> read_project_member(project_extras& extras, std::string_view key,
                                          const extra_value& value) {
  auto read = read_member(project_members(), extras, key, value);
  if (!read) return failed{QStringLiteral("the project data's %1").arg(read.error())};
  return done{};
}

result<done, QString> read_stage_member(calc::stage_extras& extras, std::string_view key,
                                        const extra_value& value) {
  return read_member(stage_members(), extras, key, value);
}

bool holds_extra_data(const project_extras& project,
                      const std::vector<calc::stage_record>& stages) {
  if (!project.empty()) return true;
  for (const calc::stage_record& s : stages)
    if (!s.extras().empty()) return true;
  return false;
}

void append_extra_data(byte_sink& out, const project_extras& project,
                       const std::vector<calc::stage_record>& stages, const QByteArray& line_end) {
  out.put(',');
  out.put(line_end);
  out.put(QByteArrayLiteral("    \"format_version\": ") +
          QByteArray::number(current_format_version));
  if (!project.empty()) {
    out.put(',');
    out.put(line_end);
    out.put("    \"project_data\": ", 20);
    append_object(out, project_members(), project, 4, line_end);
  }
  bool any_stage = false;
  for (const calc::stage_record& s : stages) any_stage = any_stage || !s.extras().empty();
  if (!any_stage) return;
  out.put(',');
  out.put(line_end);
  out.put("    \"stage_data\": [", 19);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    out.put(line_end);
    out.put("        ", 8);
    const calc::stage_extras& e = stages[i].extras();
    if (e.empty()) {
      out.put("null", 4);
    } else {
      append_object(out, stage_members(), e, 8, line_end);
    }
    if (i + 1 < stages.size()) out.put(',');
  }
  out.put(line_end);
  out.put("    ]", 5);
}

}  // namespace project
