/*
 * Tests machine identity. Fixed byte arrays drive the UUID formatting, with their version and
 * variant bits checked. Temporary files drive how the device_id file is kept, read, replaced or
 * left unwritten. Fake sources drive identify's choice between the system identifier and the file,
 * and its host-name fallback. OnceInfo is run from eight threads at once, and a file rewrite after
 * the first call must go unseen. A last test runs Get on the real machine and expects the system
 * identifier with no device_id file created.
 */
#include "device/device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "device/identity.h"
#include "platform/identity.h"
#include "platform/paths.h"
#include "temp_dir.h"

namespace device {
namespace {

namespace fs = std::filesystem;

using Bytes = std::array<uint8_t, 16>;

// Copies the same 16 bytes into the buffer on every call, so a generated identifier is known in
// advance; the buffer must hold at least 16 bytes.
RandomSource fixedRandom(Bytes bytes) {
    return [bytes](std::span<uint8_t> out) -> base::Result<void> {
        std::copy(bytes.begin(), bytes.end(), out.begin());
        return {};
    };
}

// Writes a few bytes before failing, as a source cut off part-way would.
base::Result<void> brokenRandom(std::span<uint8_t> out) {
    // Marks the first five bytes so the tests can see that partial output never reaches the
    // identifier.
    std::fill(out.begin(), out.begin() + 5, 0xAB);
    return base::fail("fuente aleatoria no disponible");
}

// Checks 36 characters, dashes at 8, 13, 18 and 23, lower-case hex elsewhere, '4' at 14 and one of
// 8, 9, a, b at 19.
bool isV4(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (id[i] == '-')) return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
        if (std::isupper(static_cast<unsigned char>(id[i]))) return false;
    }
    return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

// Worked case four: byte 6 is 0x1f, and (0x1f & 0x0F) | 0x40 gives 0x4f. Byte 8 is 0x7f, and (0x7f
// & 0x3F) | 0x80 gives 0xbf, hence "4fff-bf00".
TEST(DeviceUuidTest, SetsVersionAndVariantBitsAndFormats) {
    const struct {
        Bytes bytes;
        const char* want;
    } cases[] = {
        {Bytes{}, "00000000-0000-4000-8000-000000000000"},
        {Bytes{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         "ffffffff-ffff-4fff-bfff-ffffffffffff"},
        {Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "00010203-0405-4607-8809-0a0b0c0d0e0f"},
        {Bytes{0xde, 0xad, 0xbe, 0xef, 0, 0, 0x1f, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0xA0},
         "deadbeef-0000-4fff-bf00-0000000000a0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(newUUIDv4(c.bytes), c.want);
        EXPECT_TRUE(isV4(c.want)) << c.want;
    }
}

// Even with 0xAB bytes already written, the failing source yields the zero UUID; two real
// identifiers must differ.
TEST(DeviceUuidTest, FailingRandomSourceGivesTheZeroUuid) {
    EXPECT_EQ(newID(brokenRandom), "00000000-0000-4000-8000-000000000000");
    const std::string real = newID(systemSources().random);
    EXPECT_TRUE(isV4(real)) << real;
    EXPECT_NE(real, newID(systemSources().random));
}

// Non-blank content is returned trimmed while the file stays byte for byte as it was; only a
// missing, blank or empty file gets the fresh identifier written.
TEST(DeviceIdFileTest, KeepsReadsOrReplacesTheFile) {
    const Bytes bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::string fresh = "00010203-0405-4607-8809-0a0b0c0d0e0f";
    const struct {
        const char* name;
        std::optional<std::string> content;  // nothing: no file
        std::string want;
        std::string fileAfter;
    } cases[] = {
        {"missing", std::nullopt, fresh, fresh},
        {"kept", "3f2a9c1e-0b4d-4e8f-9a7b-6c5d4e3f2a1b", "3f2a9c1e-0b4d-4e8f-9a7b-6c5d4e3f2a1b",
         "3f2a9c1e-0b4d-4e8f-9a7b-6c5d4e3f2a1b"},
        {"padded", "3f2a9c1e-0b4d-4e8f-9a7b-6c5d4e3f2a1b\n  ", "3f2a9c1e-0b4d-4e8f-9a7b-6c5d4e3f2a1b",
         "3f2a9c1e-0b4d-4e8f-9a7b-6c5d4e3f2a1b\n  "},
        // Whatever someone put there is theirs to keep, UUID or not.
        {"foreign", "\tcaja-principal\r\n", "caja-principal", "\tcaja-principal\r\n"},
        {"blank", " \n\t\n", fresh, fresh},
        {"empty", "", fresh, fresh},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        if (c.content) dir.write("device_id", *c.content);
        EXPECT_EQ(loadOrCreateID(dir.path() / "device_id", fixedRandom(bytes)), c.want) << c.name;
        EXPECT_EQ(dir.read("device_id"), c.fileAfter) << c.name;
    }
}

// The file holds exactly the identifier, and a second call reads it back instead of generating.
TEST(DeviceIdFileTest, SameIdentifierAfterARestart) {
    testing_support::TempDir dir;
    const RandomSource random = systemSources().random;
    const std::string first = loadOrCreateID(dir.path() / "device_id", random);
    EXPECT_TRUE(isV4(first)) << first;
    EXPECT_EQ(dir.read("device_id"), first);  // 36 characters, no line feed
    EXPECT_EQ(loadOrCreateID(dir.path() / "device_id", random), first);
}

// The missing parent folder makes the write fail. An identifier is still returned, but it is not
// kept.
TEST(DeviceIdFileTest, UnwritableFileStillGivesAnIdentifier) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "no-such-folder" / "device_id";
    const std::string id = loadOrCreateID(file, systemSources().random);
    EXPECT_TRUE(isV4(id)) << id;
    EXPECT_FALSE(fs::exists(file));
    // Nothing kept, so the next process makes another.
    EXPECT_NE(loadOrCreateID(file, systemSources().random), id);
}

// All-zero random bytes make every generated identifier the zero UUID.
Sources fakeSources(std::optional<SystemID> system, base::Result<std::string> host, fs::path idFile) {
    return Sources{
        .systemID = [system] { return system; },
        .hostName = [host] { return host; },
        .idFile = std::move(idFile),
        .random = fixedRandom(Bytes{}),
    };
}

// A system identifier is used as given and writes no file. A non-blank host name is kept
// untrimmed, while a blank or failing one becomes "unknown".
TEST(DeviceIdentityTest, PrefersTheSystemsIdentifierAndFallsBackToTheFile) {
    const struct {
        const char* name;
        std::optional<SystemID> system;
        base::Result<std::string> host;
        Info want;
        bool fileWritten;
    } cases[] = {
        {"system", SystemID{"B1C2D3E4-0000-4000-8000-ABCDEFABCDEF", "windows-machine-guid"}, std::string("CAJA-01"),
         {"B1C2D3E4-0000-4000-8000-ABCDEFABCDEF", "CAJA-01", "windows-machine-guid"}, false},
        {"generated", std::nullopt, std::string("caja-02"),
         {"00000000-0000-4000-8000-000000000000", "caja-02", "generated"}, true},
        {"host untrimmed", std::nullopt, std::string(" caja-03\n"),
         {"00000000-0000-4000-8000-000000000000", " caja-03\n", "generated"}, true},
        {"host blank", SystemID{"abc", "machine-id"}, std::string(" \t"), {"abc", "unknown", "machine-id"}, false},
        {"host failing", SystemID{"abc", "machine-id"}, base::fail("sin nombre"), {"abc", "unknown", "machine-id"},
         false},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const Info got = identify(fakeSources(c.system, c.host, dir.path() / "device_id"));
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(fs::exists(dir.path() / "device_id"), c.fileWritten) << c.name;
    }
}

TEST(DeviceIdentityTest, ComputedOnceEvenUnderConcurrentFirstCalls) {
    OnceInfo cache;
    std::atomic<int> computed{0};
    const auto compute = [&] {
        ++computed;
        // The pause keeps the first computation running while the other threads reach get, so they
        // must wait for it rather than compute again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Info{"id-" + std::to_string(computed.load()), "caja", "generated"};
    };
    std::vector<const Info*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &cache.get(compute); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(computed.load(), 1);
    for (const Info* info : seen) {
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(*info, (Info{"id-1", "caja", "generated"}));
    }
}

// Once cached, the identity ignores a rewritten file.
TEST(DeviceIdentityTest, FileChangedAfterTheFirstCallIsNotSeen) {
    testing_support::TempDir dir;
    dir.write("device_id", "primero");
    OnceInfo cache;
    const Sources sources = fakeSources(std::nullopt, std::string("caja"), dir.path() / "device_id");
    const Info first = cache.get([&] { return identify(sources); });
    dir.write("device_id", "segundo");
    EXPECT_EQ(cache.get([&] { return identify(sources); }), first);
    EXPECT_EQ(first.id, "primero");
}

// The real sources of this machine: Linux and Windows (Wine too) keep an identifier, so no
// device_id file is made next to the program.
TEST(DeviceIdentityTest, GetUsesTheSystemsIdentifierWithoutAFile) {
    const auto exe = platform::executablePath();
    ASSERT_TRUE(exe.has_value());
    const fs::path idFile = exe->parent_path() / "device_id";
    const bool fileBefore = fs::exists(idFile);
    const std::optional<platform::MachineID> system = platform::machineID();
    ASSERT_TRUE(system.has_value()) << "this machine keeps no identifier";

    const Info& info = Get();
    EXPECT_EQ(info.id, system->id);
    EXPECT_EQ(info.source, system->source);
    EXPECT_FALSE(info.hostname.empty());
    // The second call returns the very same object.
    EXPECT_EQ(&Get(), &info);
    // Absence is checked only when no file existed before, since an earlier run may have left one.
    if (!fileBefore) {
        EXPECT_FALSE(fs::exists(idFile));
    }
    EXPECT_EQ(base::jsonText(toJSON(info)),
              base::jsonText(base::Json{{"id", info.id}, {"hostname", info.hostname}, {"source", info.source}}));
}

}  // namespace
}  // namespace device
