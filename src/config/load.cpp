/*
 * Finds the config file, parses it as YAML whatever its extension, and decodes it into a Config
 * with environment overrides and defaults. decodeYAML parses the text and folds keys to lower
 * case. decodeTree then reads each known key through a Source, which prefers a non-empty
 * environment variable over the file and the file over a fallback. Unknown keys are ignored and
 * the printer list comes only from the file. Parse failures are wrapped as read errors and
 * conversion failures as parse errors, and applyDefaults runs last.
 */
#include "config/load.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "base/format.h"
#include "base/path.h"
#include "config/lenient.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace config {
namespace {

// The same search as the original loader: every extension it knew, then the bare name;
// whatever is found is read as YAML.
constexpr std::array kExtensions = {"json", "toml", "yaml", "yml", "properties", "props", "prop",
                                    "hcl", "tfvars", "dotenv", "env", "ini"};

// Folders are tried in order, and within a folder the extensions in list order and then the bare
// name. So config.json beats config.yaml in the same folder, and any match in an earlier folder
// beats every later folder. A filesystem error on a candidate counts as not found.
std::optional<std::filesystem::path> findFile(const std::vector<std::filesystem::path>& folders) {
    std::error_code ec;
    for (const auto& folder : folders) {
        for (const char* ext : kExtensions) {
            auto candidate = folder / (std::string("config.") + ext);
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        }
        auto bare = folder / "config";
        if (std::filesystem::is_regular_file(bare, ec)) return bare;
    }
    return std::nullopt;
}

base::Result<std::string> readWhole(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as written, and bad() catches a read failure that happens after
    // a successful open.
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::fail("no se pudo abrir {}", base::quote(base::utf8(path)));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return base::fail("no se pudo leer {}", base::quote(base::utf8(path)));
    return content.str();
}

// A YAML map with its keys folded to lower case; a later spelling of a key wins.
using FoldedMap = std::map<std::string, YAML::Node>;

FoldedMap foldKeys(const YAML::Node& map) {
    FoldedMap out;
    for (const auto& entry : map)
        if (entry.first.IsScalar()) out[base::toLower(entry.first.Scalar())] = entry.second;
    return out;
}

// A quoted scalar carries the non-specific "!" tag and an explicit !!str carries the full string
// tag. Both stay text, so a quoted "9000" is only converted later.
bool isQuotedOrText(const YAML::Node& node) {
    const std::string& tag = node.Tag();
    return tag == "!" || tag == "tag:yaml.org,2002:str";
}

base::Result<Scalar> scalarOf(const YAML::Node& node, std::string_view key) {
    // An absent or null node becomes a Null scalar, which each conversion turns into zero, false
    // or empty.
    if (!node.IsDefined() || node.IsNull()) return Scalar{};
    if (!node.IsScalar()) return base::fail("'{}': se esperaba un valor simple", key);
    return isQuotedOrText(node) ? Scalar::fromText(node.Scalar()) : Scalar::fromPlain(node.Scalar());
}

// One known key: its value from the environment, else the file, else nothing (the default
// is filled afterwards).
struct Source {
    const FoldedMap* section;
    std::string sectionName;
    const EnvLookup& env;

    // The variable name is the section and key in upper case, so update.interval_hours is read
    // from ESCPOS_UPDATE_INTERVAL_HOURS. An environment value is always text, and an empty one
    // falls through to the file. A null in the file counts as absent.
    base::Result<std::optional<Scalar>> find(std::string_view key) const {
        const std::string path = sectionName + "." + std::string(key);
        const std::string var = "ESCPOS_" + base::toUpper(sectionName) + "_" + base::toUpper(key);
        if (auto value = env(var); value && !value->empty()) return Scalar::fromText(*value);
        if (section == nullptr) return std::optional<Scalar>();
        auto it = section->find(std::string(key));
        if (it == section->end() || it->second.IsNull()) return std::optional<Scalar>();
        return std::optional<Scalar>(TRY(scalarOf(it->second, path)));
    }

    // A found value replaces out even when it converts to empty or zero, so an explicitly empty
    // separator_style stays empty. Only a missing key takes the fallback.
    base::Result<void> text(std::string_view key, std::string& out, const char* fallback) const {
        auto found = TRY(find(key));
        out = found ? TRY(toText(*found, sectionName + "." + std::string(key))) : fallback;
        return {};
    }
    base::Result<void> integer(std::string_view key, int64_t& out, int64_t fallback) const {
        auto found = TRY(find(key));
        out = found ? TRY(toInteger(*found, sectionName + "." + std::string(key))) : fallback;
        return {};
    }
    base::Result<void> boolean(std::string_view key, bool& out, bool fallback) const {
        auto found = TRY(find(key));
        out = found ? TRY(toBoolean(*found, sectionName + "." + std::string(key))) : fallback;
        return {};
    }
};

// An absent or null section is not an error; all of its keys are then left to the environment and
// the fallbacks.
base::Result<std::optional<FoldedMap>> sectionOf(const FoldedMap& top, const std::string& name) {
    auto it = top.find(name);
    if (it == top.end() || it->second.IsNull()) return std::optional<FoldedMap>();
    if (!it->second.IsMap()) return base::fail("'{}': se esperaba un mapa", name);
    return std::optional<FoldedMap>(foldKeys(it->second));
}

// A missing field converts as Null, giving empty text or 0 for applyDefaults to fill later. Fields
// are read in this order, so the first bad one stops the decode, and its index appears in the
// message, as in printers[1].port.
base::Result<PrinterConfig> decodePrinter(const YAML::Node& node, size_t index) {
    const std::string where = fmt::format("printers[{}]", index);
    if (!node.IsMap()) return base::fail("'{}': se esperaba un mapa", where);
    const FoldedMap fields = foldKeys(node);
    const auto get = [&](const char* key) -> base::Result<Scalar> {
        auto it = fields.find(key);
        if (it == fields.end()) return Scalar{};
        return scalarOf(it->second, where + "." + key);
    };
    PrinterConfig p;
    p.name = TRY(toText(TRY(get("name")), where + ".name"));
    p.type = TRY(toText(TRY(get("type")), where + ".type"));
    p.address = TRY(toText(TRY(get("address")), where + ".address"));
    p.port = TRY(toInteger(TRY(get("port")), where + ".port"));
    p.comPort = TRY(toText(TRY(get("com_port")), where + ".com_port"));
    p.baudRate = TRY(toInteger(TRY(get("baud_rate")), where + ".baud_rate"));
    p.timeoutSeconds = TRY(toInteger(TRY(get("timeout_seconds")), where + ".timeout_seconds"));
    p.dialect = TRY(toText(TRY(get("dialect")), where + ".dialect"));
    return p;
}

base::Result<std::optional<std::vector<PrinterConfig>>> decodePrinters(const FoldedMap& top,
                                                                       const EnvLookup& env) {
    auto it = top.find("printers");
    // With no list key in the file there is no list at all, and the environment variable is not
    // consulted.
    if (it == top.end()) return std::optional<std::vector<PrinterConfig>>();
    // The list key follows the environment rule too, and a text cannot become a list.
    if (auto value = env("ESCPOS_PRINTERS"); value && !value->empty())
        return base::fail("'printers': no se puede convertir el texto {} en una lista",
                          base::quote(*value));
    const YAML::Node& list = it->second;
    // A null list also counts as absent. An empty sequence yields an empty vector, which callers
    // can tell apart from no list.
    if (list.IsNull()) return std::optional<std::vector<PrinterConfig>>();
    if (!list.IsSequence()) return base::fail("'printers': se esperaba una lista");
    std::vector<PrinterConfig> printers;
    printers.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) printers.push_back(TRY(decodePrinter(list[i], i)));
    return std::optional<std::vector<PrinterConfig>>(std::move(printers));
}

// All three sections are checked for shape before any field is read, so a section that is not a
// map fails first. The fallbacks given here apply when neither the environment nor the file
// supplies the key.
base::Result<Config> decodeTree(const FoldedMap& top, const EnvLookup& env) {
    Config cfg;
    auto server = TRY(sectionOf(top, "server"));
    auto escpos = TRY(sectionOf(top, "escpos"));
    auto update = TRY(sectionOf(top, "update"));
    const Source s{server ? &*server : nullptr, "server", env};
    TRY(s.text("bind", cfg.server.bind, "127.0.0.1"));
    TRY(s.integer("port", cfg.server.port, 8080));
    TRY(s.text("api_key", cfg.server.apiKey, ""));
    const Source e{escpos ? &*escpos : nullptr, "escpos", env};
    TRY(e.boolean("cancel_chinese_mode", cfg.escpos.cancelChineseMode, false));
    TRY(e.text("separator_style", cfg.escpos.separatorStyle, "line"));
    const Source u{update ? &*update : nullptr, "update", env};
    TRY(u.boolean("enabled", cfg.update.enabled, true));
    TRY(u.text("manifest_url", cfg.update.manifestURL, defaultManifestURL().c_str()));
    TRY(u.text("channel", cfg.update.channel, ""));
    TRY(u.integer("interval_hours", cfg.update.intervalHours, 6));
    cfg.printers = TRY(decodePrinters(top, env));
    return cfg;
}

// yaml-cpp marks are zero-based, hence the +1 on line and column.
base::Result<YAML::Node> parseYAML(std::string_view text) {
    try {
        return YAML::Load(std::string(text));
    } catch (const YAML::Exception& ex) {
        return base::fail("YAML inválido en la línea {}, columna {}: {}", ex.mark.line + 1,
                          ex.mark.column + 1, ex.msg);
    }
}

}  // namespace

// Save writes to this path, which may differ from the file Load found in the working directory or
// under another extension.
base::Result<std::filesystem::path> Path() {
    auto exe = platform::executablePath();
    if (!exe) return base::fail(exe.error().wrap("no se pudo obtener la ruta del ejecutable"));
    return exe->parent_path() / "config.yaml";
}

base::Result<Config> decodeYAML(std::string_view yaml, const EnvLookup& env) {
    auto root = parseYAML(yaml);
    if (!root) return base::fail(std::move(root).error().wrap("error al leer config.yaml"));
    // An empty or comment-only document parses as null and is read as an empty map, which yields
    // every default. A scalar or list at the top level fails.
    if (!root->IsNull() && !root->IsMap())
        return base::fail(base::Error("el documento no es un mapa de claves").wrap("error al leer config.yaml"));
    const FoldedMap top = root->IsMap() ? foldKeys(*root) : FoldedMap{};
    auto cfg = decodeTree(top, env);
    if (!cfg) return base::fail(std::move(cfg).error().wrap("error al parsear configuración"));
    applyDefaults(*cfg);
    return cfg;
}

base::Result<Config> loadWith(const LoadOptions& options) {
    auto file = findFile(options.folders);
    if (!file) {
        std::string searched;
        for (const auto& f : options.folders) searched += (searched.empty() ? "" : " ") + base::utf8(f);
        return base::fail(
            base::Error(fmt::format("no se encontró el archivo \"config\" en [{}]", searched))
                .wrap("error al leer config.yaml"));
    }
    auto text = readWhole(*file);
    if (!text) return base::fail(std::move(text).error().wrap("error al leer config.yaml"));
    return decodeYAML(*text, options.env);
}

base::Result<Config> Load() {
    auto exe = platform::executablePath();
    if (!exe) return base::fail(std::move(exe).error().wrap("no se pudo obtener la ruta del ejecutable"));
    std::error_code ec;
    // If the working directory cannot be determined, the path is empty and only the executable's
    // folder is searched.
    const auto cwd = std::filesystem::absolute(std::filesystem::current_path(ec), ec);
    // The executable's folder is searched first, so its file wins over one in the working
    // directory.
    LoadOptions options{{exe->parent_path()}, platform::getEnv};
    if (!cwd.empty()) options.folders.push_back(cwd);
    return loadWith(options);
}

}  // namespace config
