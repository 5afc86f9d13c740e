/*
 * Converts the configuration record to and from its JSON form. toJSON writes sections in a fixed
 * order and omits printer fields that are zero or empty. fromJSON reads each section through
 * base::readField, so keys match without regard to case and missing keys keep zero values. Any
 * field error stops the read at once through TRY and carries a dotted path such as
 * printers[0].port. Both directions keep an absent printer list distinct from an empty one.
 */
#include "config/config_json.h"

#include <fmt/format.h>

namespace config {
namespace {

// Name and type are written even when empty. The other fields are dropped at zero, and reading a
// dropped field leaves it zero, so a record survives a round trip.
base::Json printerJSON(const PrinterConfig& p) {
    base::Json j;
    j["name"] = p.name;
    j["type"] = p.type;
    if (!p.address.empty()) j["address"] = p.address;
    if (p.port != 0) j["port"] = p.port;
    if (!p.comPort.empty()) j["com_port"] = p.comPort;
    if (p.baudRate != 0) j["baud_rate"] = p.baudRate;
    if (p.timeoutSeconds != 0) j["timeout_seconds"] = p.timeoutSeconds;
    if (!p.dialect.empty()) j["dialect"] = p.dialect;
    return j;
}

// The prefix is formatted once per entry, and each field path appends the key to it.
base::Result<PrinterConfig> printerFrom(const base::Json& j, size_t index) {
    const std::string at = fmt::format("printers[{}]", index);
    // A null entry passes this check and reads as a printer with every field empty.
    TRY(base::expectObject(j, at));
    PrinterConfig p;
    TRY(base::readField(j, "name", p.name, at + ".name"));
    TRY(base::readField(j, "type", p.type, at + ".type"));
    TRY(base::readField(j, "address", p.address, at + ".address"));
    TRY(base::readField(j, "port", p.port, at + ".port"));
    TRY(base::readField(j, "com_port", p.comPort, at + ".com_port"));
    TRY(base::readField(j, "baud_rate", p.baudRate, at + ".baud_rate"));
    TRY(base::readField(j, "timeout_seconds", p.timeoutSeconds, at + ".timeout_seconds"));
    TRY(base::readField(j, "dialect", p.dialect, at + ".dialect"));
    return p;
}

const base::Json& sectionOf(const base::Json& root, std::string_view key) {
    // A missing section returns this static null. expectObject accepts it and readField finds no
    // members in it, and the reference stays valid after return.
    static const base::Json null;
    const base::Json* s = base::findMember(root, key);
    return s == nullptr ? null : *s;
}

}  // namespace

base::Json toJSON(const Config& cfg) {
    base::Json j;
    // Indexing a null value turns it into an object. ordered_json keeps the insertion order, which
    // is the order written.
    auto& server = j["server"];
    server["bind"] = cfg.server.bind;
    server["port"] = cfg.server.port;
    if (!cfg.server.apiKey.empty()) server["api_key"] = cfg.server.apiKey;
    j["escpos"] = {{"cancel_chinese_mode", cfg.escpos.cancelChineseMode},
                   {"separator_style", cfg.escpos.separatorStyle}};
    j["update"] = {{"enabled", cfg.update.enabled},
                   {"manifest_url", cfg.update.manifestURL},
                   {"channel", cfg.update.channel},
                   {"interval_hours", cfg.update.intervalHours}};
    // A missing list becomes null and a present one, even empty, becomes an array.
    if (!cfg.printers) {
        j["printers"] = nullptr;
    } else {
        j["printers"] = base::Json::array();
        for (const auto& p : *cfg.printers) j["printers"].push_back(printerJSON(p));
    }
    return j;
}

base::Result<Config> fromJSON(const base::Json& root) {
    TRY(base::expectObject(root, "Config"));
    Config cfg;
    const auto& server = sectionOf(root, "server");
    TRY(base::expectObject(server, "server"));
    TRY(base::readField(server, "bind", cfg.server.bind, "server.bind"));
    TRY(base::readField(server, "port", cfg.server.port, "server.port"));
    TRY(base::readField(server, "api_key", cfg.server.apiKey, "server.api_key"));
    const auto& escpos = sectionOf(root, "escpos");
    TRY(base::expectObject(escpos, "escpos"));
    TRY(base::readField(escpos, "cancel_chinese_mode", cfg.escpos.cancelChineseMode,
                        "escpos.cancel_chinese_mode"));
    TRY(base::readField(escpos, "separator_style", cfg.escpos.separatorStyle, "escpos.separator_style"));
    const auto& update = sectionOf(root, "update");
    TRY(base::expectObject(update, "update"));
    TRY(base::readField(update, "enabled", cfg.update.enabled, "update.enabled"));
    TRY(base::readField(update, "manifest_url", cfg.update.manifestURL, "update.manifest_url"));
    TRY(base::readField(update, "channel", cfg.update.channel, "update.channel"));
    TRY(base::readField(update, "interval_hours", cfg.update.intervalHours, "update.interval_hours"));
    const auto& printers = sectionOf(root, "printers");
    // A missing or null list leaves printers absent.
    if (printers.is_null()) return cfg;
    // The error reports nlohmann's own type name, so {} reads as "object".
    if (!printers.is_array()) return base::fail("no se puede leer {} en el campo printers de tipo lista",
                                                printers.type_name());
    // The list is created before the loop, so [] gives a present but empty list.
    cfg.printers.emplace();
    // TRY returns the first printer's error at once, and earlier entries are discarded with the
    // record.
    for (size_t i = 0; i < printers.size(); ++i) cfg.printers->push_back(TRY(printerFrom(printers[i], i)));
    return cfg;
}

}  // namespace config
