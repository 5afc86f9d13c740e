/*
 * Implements the configuration defaults and validation. applyDefaults treats zero or empty fields
 * as unset and fills them in place, including printer values that depend on the printer's type.
 * Validate checks the record and returns the first broken rule: server port, separator style,
 * update channel, manifest address, then each printer in order. The two are separate calls, so
 * validating before applying defaults rejects port 0.
 */
#include "config/config.h"

#include "base/format.h"

namespace config {

std::string defaultManifestURL() {
    // Adjacent literals join at compile time. "{channel}" stays as literal text to be replaced
    // later.
    return "https://" TESK_UPDATE_HOST "/printer/{channel}/manifest.json";
}

void applyDefaults(Config& cfg) {
    if (cfg.server.bind.empty()) cfg.server.bind = "127.0.0.1";
    if (cfg.server.port == 0) cfg.server.port = 8080;
    if (cfg.update.manifestURL.empty()) cfg.update.manifestURL = defaultManifestURL();
    // Any interval below one hour, negatives included, becomes 6.
    if (cfg.update.intervalHours < 1) cfg.update.intervalHours = 6;
    // An absent printer list stays absent, keeping null distinct from [] in the JSON form.
    if (!cfg.printers) return;
    for (PrinterConfig& p : *cfg.printers) {
        if (p.timeoutSeconds == 0) p.timeoutSeconds = 5;
        // Baud rate is filled only for usb printers and port only for network printers; every
        // printer gets a timeout.
        if (p.baudRate == 0 && p.type == "usb") p.baudRate = 9600;
        if (p.type == "network" && p.port == 0) p.port = 9100;
    }
}

namespace {

// A value made only of white space counts as missing.
bool isBlank(const std::string& s) { return base::trimSpace(s).empty(); }

bool startsWith(const std::string& s, std::string_view prefix) { return s.starts_with(prefix); }

base::Result<void> validatePrinters(const std::vector<PrinterConfig>& printers) {
    for (size_t i = 0; i < printers.size(); ++i) {
        const PrinterConfig& p = printers[i];
        if (isBlank(p.name)) return base::fail("printers[{}]: falta name", i);
        // Each name is compared exactly with all earlier ones, so names differing only in case are
        // distinct. The second occurrence is the one reported.
        for (size_t j = 0; j < i; ++j)
            if (printers[j].name == p.name)
                return base::fail("printers: nombre duplicado {}", base::quote(p.name));
        // The later messages name the printer by its quoted name instead of its index, for example
        // printers["caja1"].
        const std::string name = base::quote(p.name);
        if (p.type == "usb") {
            if (isBlank(p.comPort))
                return base::fail("printers[{}]: falta com_port para tipo usb", name);
        } else if (p.type == "network") {
            if (isBlank(p.address))
                return base::fail("printers[{}]: falta address para tipo network", name);
        } else {
            return base::fail("printers[{}]: tipo inválido {} (usa \"network\" o \"usb\")", name,
                              base::quote(p.type));
        }
        // An empty dialect is accepted.
        if (!p.dialect.empty() && p.dialect != "escpos" && p.dialect != "star")
            return base::fail("printers[{}]: dialect inválido {} (usa \"escpos\" o \"star\")",
                              name, base::quote(p.dialect));
    }
    return {};
}

}  // namespace

base::Result<void> Validate(const Config& cfg) {
    // Checked on the value as given, so this relies on applyDefaults having replaced 0 with 8080
    // first.
    if (cfg.server.port < 1 || cfg.server.port > 65535)
        return base::fail("server.port fuera de rango: {}", cfg.server.port);
    const std::string& style = cfg.escpos.separatorStyle;
    if (!style.empty() && style != "line" && style != "ascii")
        return base::fail("escpos.separator_style inválido: {} (usa \"line\" o \"ascii\")",
                          base::quote(style));
    const std::string& channel = cfg.update.channel;
    if (!channel.empty() && channel != "stable" && channel != "beta")
        return base::fail("update.channel inválido: {} (usa \"stable\" o \"beta\")",
                          base::quote(channel));
    const std::string& url = cfg.update.manifestURL;
    if (!url.empty() && !startsWith(url, "https://") && !startsWith(url, "http://127.0.0.1") &&
        !startsWith(url, "http://localhost"))
        return base::fail("update.manifest_url debe ser HTTPS");
    if (cfg.printers) return validatePrinters(*cfg.printers);
    return {};
}

}  // namespace config
