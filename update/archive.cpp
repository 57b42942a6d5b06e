#include "update/archive.h"

#include <zip.h>

#include <QFile>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace update {
namespace {

namespace fs = std::filesystem;

struct archive_closer {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct entry_closer {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct planned_entry {
  zip_uint64_t index;
  std::string path;  // components joined with '/'
  bool folder;
  bool executable;
};

fs::path to_path(const QString& s) {
#ifdef _WIN32
  return fs::path(s.toStdWString());
#else
  return fs::path(QFile::encodeName(s).toStdString());
#endif
}

// libzip takes file names in UTF-8 on Windows, in the file system's
// encoding elsewhere.
QByteArray zip_file_name(const QString& s) {
#ifdef _WIN32
  return s.toUtf8();
#else
  return QFile::encodeName(s);
#endif
}

QString shown_name(const std::string& name) {
  return QStringLiteral("\"%1\"").arg(QString::fromUtf8(name.c_str()));
}

bool is_device_name(const std::string& part) {
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const std::set<std::string> devices = {
      "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3",   "com4",
      "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2",   "lpt3",
      "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "conin$", "conout$"};
  return devices.count(stem) != 0;
}

// Splits an entry name into its components; false when the name could land
// outside the target folder or cannot be a Windows file name.
bool split_name(const std::string& name, bool& folder, std::vector<std::string>& parts) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' ||
        c == '*')
      return false;
  std::string body = name;
  folder = body.back() == '/' || body.back() == '\\';
  if (folder) body.pop_back();
  parts.clear();
  std::string part;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == '/' || body[i] == '\\') {
      if (part.empty() || part == "." || part == "..") return false;
      // Windows drops a trailing dot or blank (".. " would mean "..") and
      // gives device names such as "nul" or "con.txt" to the device.
      if (part.back() == '.' || part.back() == ' ' || is_device_name(part)) return false;
      parts.push_back(part);
      part.clear();
    } else {
      part += body[i];
    }
  }
  return true;
}

std::string join(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

std::string fold_case(const std::string& s) {
  return QString::fromUtf8(s.c_str()).toCaseFolded().toStdString();
}

result<std::vector<planned_entry>, QString> plan(zip_t* z, const unpack_limits& limits) {
  const zip_int64_t count = zip_get_num_entries(z, 0);
  if (count < 0) return failed{QStringLiteral("the archive cannot be read")};
  if (std::uint64_t(count) > limits.max_entries)
    return failed{QStringLiteral("the archive has more than %1 entries").arg(limits.max_entries)};

  std::vector<planned_entry> entries;
  std::map<std::string, std::string> seen;      // folded name -> name
  std::map<std::string, std::string> spelling;  // folded path or folder on the way -> as spelt
  std::set<std::string> folders, files;         // folded
  bool has_program = false, has_support = false;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(z, zip_uint64_t(i), 0);
    if (!raw) return failed{QStringLiteral("the archive cannot be read")};
    const std::string name = raw;
    bool folder = false;
    std::vector<std::string> parts;
    if (!split_name(name, folder, parts))
      return failed{QStringLiteral("the archive holds the unsafe name %1").arg(shown_name(name))};

    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &system, &attributes) != 0)
      return failed{QStringLiteral("the archive cannot be read")};
    bool executable = false;
    if (system == ZIP_OPSYS_UNIX) {
      // The Unix mode sits in the upper half; its type bits tell a link
      // or a device from a file or a folder.
      const std::uint32_t mode = attributes >> 16;
      const std::uint32_t type = mode & 0170000;
      if (type == 0040000) {
        folder = true;
      } else if (type == 0100000) {
        if (folder)
          return failed{
              QStringLiteral("the archive entry %1 is not a folder").arg(shown_name(name))};
      } else if (type != 0) {
        return failed{QStringLiteral("the archive entry %1 is a link or a special file")
                          .arg(shown_name(name))};
      }
      executable = !folder && (mode & 0111) != 0;
    }

    const std::string path = join(parts, parts.size());
    const std::string key = fold_case(path);
    if (!seen.emplace(key, name).second)
      return failed{QStringLiteral("the archive holds both %1 and %2")
                        .arg(shown_name(seen[key]), shown_name(name))};
    (folder ? folders : files).insert(key);
    // Every folder on the way is spelt one way only: "Dir/a" and "dir/b"
    // would be one folder on Windows and two elsewhere.
    for (std::size_t n = 1; n <= parts.size(); ++n) {
      const std::string prefix = join(parts, n);
      const auto [at, fresh] = spelling.emplace(fold_case(prefix), prefix);
      if (!fresh && at->second != prefix)
        return failed{QStringLiteral("the archive holds both %1 and %2")
                          .arg(shown_name(at->second), shown_name(prefix))};
      if (n < parts.size()) folders.insert(fold_case(prefix));
    }
    if (parts.size() == 1 && !folder && path == "tridano.exe") {
      has_program = true;
      // The installer starts it: runnable whatever mode the packer recorded
      // (none at all in archives made by Windows tools).
      executable = true;
    }
    if (parts[0] == "_internal" && (folder || parts.size() > 1)) has_support = true;
    entries.push_back({zip_uint64_t(i), path, folder, executable});
  }
  for (const std::string& f : files)
    if (folders.count(f))
      return failed{QStringLiteral("the archive uses the file %1 as a folder").arg(shown_name(f))};
  if (!has_program || !has_support)
    return failed{QStringLiteral(
        "the archive does not hold \"tridano.exe\" and \"_internal\" at its top level")};
  return entries;
}

}  // namespace

result<std::monostate, QString> unpack_archive(const QString& zip_path, const QString& target,
                                               const unpack_limits& limits) {
  int error = 0;
  std::unique_ptr<zip_t, archive_closer> z(
      zip_open(zip_file_name(zip_path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!z) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    const QString detail = QString::fromUtf8(zip_error_strerror(&why));
    zip_error_fini(&why);
    return failed{QStringLiteral("the download is not a valid ZIP archive (%1)").arg(detail)};
  }
  auto entries = plan(z.get(), limits);
  if (!entries) return failed{entries.error()};

  const fs::path root = to_path(target);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return failed{QStringLiteral("cannot create %1").arg(target)};

  std::uint64_t written = 0;
  std::vector<char> buffer(64 * 1024);
  for (const planned_entry& e : *entries) {
    const QString shown = QString::fromUtf8(e.path.c_str());
    const fs::path dest = root / to_path(shown);
    fs::create_directories(e.folder ? dest : dest.parent_path(), ec);
    if (ec) return failed{QStringLiteral("cannot create the folder for %1").arg(shown)};
    if (e.folder) continue;

    std::unique_ptr<zip_file_t, entry_closer> in(zip_fopen_index(z.get(), e.index, 0));
    if (!in)
      return failed{QStringLiteral("cannot unpack %1: %2")
                        .arg(shown, QString::fromUtf8(zip_strerror(z.get())))};
#ifdef _WIN32
    std::FILE* out = _wfopen(dest.c_str(), L"wb");
#else
    std::FILE* out = std::fopen(dest.c_str(), "wb");
#endif
    if (!out) return failed{QStringLiteral("cannot write %1").arg(shown)};
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
      if (n < 0) {
        std::fclose(out);
        return failed{QStringLiteral("cannot unpack %1: %2")
                          .arg(shown, QString::fromUtf8(zip_file_strerror(in.get())))};
      }
      if (n == 0) break;
      written += std::uint64_t(n);
      if (written > limits.max_bytes) {
        std::fclose(out);
        return failed{
            QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.max_bytes)};
      }
      if (std::fwrite(buffer.data(), 1, std::size_t(n), out) != std::size_t(n)) {
        std::fclose(out);
        return failed{QStringLiteral("cannot write %1").arg(shown)};
      }
    }
    if (std::fclose(out) != 0) return failed{QStringLiteral("cannot write %1").arg(shown)};
    using p = fs::perms;
    const p mode = p::owner_read | p::owner_write | p::group_read | p::others_read |
                   (e.executable ? p::owner_exec | p::group_exec | p::others_exec : p::none);
    fs::permissions(dest, mode, ec);
    if (ec) return failed{QStringLiteral("cannot set the permissions of %1").arg(shown)};
  }
  return std::monostate{};
}

}  // namespace update
