/*
 * Serializes a Config back to YAML and writes it through a temporary file to the executable's
 * config.yaml or to a given path. toYAML emits the fixed sections with four-space indentation,
 * leaving out an empty api_key and zero or empty printer fields. writeConfig prefixes the header,
 * writes the temporary file and replaces the target with it. Save and saveTo validate first, so an
 * invalid record is neither changed nor written. They then fill defaults into the caller's record
 * before writing.
 */
#include "config/save.h"

#include <mutex>

#include <fmt/format.h>

#include "base/path.h"
#include "config/load.h"
#include "config/yaml_writer.h"
#include "platform/files.h"

namespace config {

// Prepended to every saved file. It holds only YAML comments, so a reload ignores it.
const std::string_view kSavedHeader =
    "# Configuración de Tesk Printer.\n"
    "# Este archivo lo administra el servicio: edítalo desde el icono de bandeja\n"
    "# (Abrir configuración). Los cambios manuales se conservan pero los\n"
    "# comentarios se pierden al guardar desde la UI.\n";

namespace {

// Zero and empty fields are omitted. A reload decodes a missing field as zero or empty, which is
// the value that was skipped.
void appendPrinter(std::string& out, const PrinterConfig& p) {
    // The first key shares the line with the item's dash; the others align under it.
    out += fmt::format("    - name: {}\n", yamlScalar(p.name));
    constexpr std::string_view indent = "      ";
    out += fmt::format("{}type: {}\n", indent, yamlScalar(p.type));
    if (!p.address.empty()) out += fmt::format("{}address: {}\n", indent, yamlScalar(p.address));
    if (p.port != 0) out += fmt::format("{}port: {}\n", indent, p.port);
    if (!p.comPort.empty()) out += fmt::format("{}com_port: {}\n", indent, yamlScalar(p.comPort));
    if (p.baudRate != 0) out += fmt::format("{}baud_rate: {}\n", indent, p.baudRate);
    if (p.timeoutSeconds != 0) out += fmt::format("{}timeout_seconds: {}\n", indent, p.timeoutSeconds);
    if (!p.dialect.empty()) out += fmt::format("{}dialect: {}\n", indent, yamlScalar(p.dialect));
}

// Saves never overlap: they share one temporary file name.
std::mutex saveMutex;

}  // namespace

std::string toYAML(const Config& cfg) {
    std::string out;
    out += "server:\n";
    out += fmt::format("    bind: {}\n", yamlScalar(cfg.server.bind));
    out += fmt::format("    port: {}\n", cfg.server.port);
    if (!cfg.server.apiKey.empty()) out += fmt::format("    api_key: {}\n", yamlScalar(cfg.server.apiKey));
    out += "escpos:\n";
    // fmt writes a bool as true or false, spellings the loader reads back.
    out += fmt::format("    cancel_chinese_mode: {}\n", cfg.escpos.cancelChineseMode);
    out += fmt::format("    separator_style: {}\n", yamlScalar(cfg.escpos.separatorStyle));
    out += "update:\n";
    out += fmt::format("    enabled: {}\n", cfg.update.enabled);
    out += fmt::format("    manifest_url: {}\n", yamlScalar(cfg.update.manifestURL));
    out += fmt::format("    channel: {}\n", yamlScalar(cfg.update.channel));
    out += fmt::format("    interval_hours: {}\n", cfg.update.intervalHours);
    // No list and an empty list are both written as an empty sequence, so a reload gives an empty
    // vector rather than no list.
    if (!cfg.printers || cfg.printers->empty()) {
        out += "printers: []\n";
        return out;
    }
    out += "printers:\n";
    for (const PrinterConfig& p : *cfg.printers) appendPrinter(out, p);
    return out;
}

namespace {

base::Result<void> writeConfig(const Config& cfg, const std::filesystem::path& path) {
    std::string content(kSavedHeader);
    content += toYAML(cfg);

    // The lock is taken after the text is built, so only the file steps are serialized. It covers
    // every target path, since all saves share this one mutex.
    std::lock_guard lock(saveMutex);
    auto tmp = path;
    tmp += ".tmp";
    // The file can hold the API key: on POSIX only its owner may read it.
    if (auto written = platform::writeFile(tmp, content, platform::FileAccess::OwnerOnly); !written)
        return base::fail(std::move(written).error().wrap(
            fmt::format("error al escribir {}", base::utf8(tmp))));
    // The replace runs only after the write succeeded, so a failed write leaves the existing file
    // untouched. On a failed replace, the temporary file is removed.
    if (auto replaced = platform::replaceFile(tmp, path); !replaced) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return base::fail(std::move(replaced).error().wrap("error al reemplazar config.yaml"));
    }
    return {};
}

}  // namespace

base::Result<void> saveTo(Config& cfg, const std::filesystem::path& path) {
    TRY(Validate(cfg));
    applyDefaults(cfg);
    return writeConfig(cfg, path);
}

base::Result<void> Save(Config& cfg) {
    TRY(Validate(cfg));
    applyDefaults(cfg);
    const auto path = TRY(Path());
    return writeConfig(cfg, path);
}

}  // namespace config
