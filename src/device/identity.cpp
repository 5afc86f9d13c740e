/*
 * Works out the machine identity. The identifier the system keeps is preferred; otherwise an
 * identifier is read from the device_id file or generated and written there. Generated identifiers
 * are version-4 UUIDs built from random bytes. Every source comes through Sources, which
 * systemSources binds to the platform functions.
 */
#include "device/identity.h"

#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "base/format.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace device {
namespace {

constexpr std::string_view kIDFileName = "device_id";

// Reads the whole file and trims it. A file that cannot be opened or holds only white space gives
// nothing, which makes loadOrCreateID generate.
std::optional<std::string> readID(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Any non-blank content is taken as it is: someone may have put their own there.
    const std::string_view id = base::trimSpace(text);
    if (id.empty()) return std::nullopt;
    return std::string(id);
}

// A non-blank name is returned untrimmed, so " caja-03\n" stays as it is.
std::string hostNameOrUnknown(const Sources& sources) {
    auto name = sources.hostName();
    if (!name || base::trimSpace(*name).empty()) return "unknown";
    return *name;
}

}  // namespace

std::string newUUIDv4(std::array<uint8_t, 16> b) {
    // Keeps the low nibble and sets the version nibble to 4, so 0x06 becomes 0x46. The next line
    // keeps the low six bits and sets the variant bits to 10, so 0x7f becomes 0xbf.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    return fmt::format("{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-"
                       "{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
                       b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                       b[12], b[13], b[14], b[15]);
}

std::string newID(const RandomSource& random) {
    std::array<uint8_t, 16> bytes{};
    // A source that fails part-way may have written some bytes; none of them are used.
    if (!random(bytes)) bytes.fill(0);
    return newUUIDv4(bytes);
}

std::string loadOrCreateID(const std::filesystem::path& file, const RandomSource& random) {
    if (std::optional<std::string> kept = readID(file)) return *kept;
    // The write's result is ignored. When it fails, the identifier is still returned but not kept,
    // so the next process generates another.
    std::string id = newID(random);
    (void)platform::writeFile(file, id, platform::FileAccess::OwnerOnly);
    return id;
}

Info identify(const Sources& sources) {
    Info info;
    if (std::optional<SystemID> system = sources.systemID()) {
        info.id = std::move(system->id);
        info.source = std::move(system->source);
    } else {
        info.id = loadOrCreateID(sources.idFile, sources.random);
        info.source = "generated";
    }
    info.hostname = hostNameOrUnknown(sources);
    return info;
}

Sources systemSources() {
    // With no known executable path, the relative "device_id" is resolved against the current
    // folder.
    auto exe = platform::executablePath();
    return Sources{
        .systemID = []() -> std::optional<SystemID> {
            auto id = platform::machineID();
            if (!id) return std::nullopt;
            return SystemID{std::move(id->id), std::move(id->source)};
        },
        .hostName = [] { return platform::hostName(); },
        .idFile = exe ? exe->parent_path() / kIDFileName : std::filesystem::path(kIDFileName),
        .random = [](std::span<uint8_t> out) { return platform::randomBytes(out); },
    };
}

}  // namespace device
