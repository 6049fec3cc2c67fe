// SPDX-License-Identifier: GPL-3.0-or-later
// Which engine runs with which arguments, and the checks an update leans on: versions, release
// files, addresses, checksum lists, the shipped key.
#include "support/TempFolder.h"

#include "update/EngineChoice.h"
#include "update/ReleaseFetch.h"
#include "update/Verification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace vantaro {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using testing::TempFolder;
using testing::writeWholeFile;
using namespace std::chrono_literals;

// The arguments chosen from a yt-dlp's --version answer.
struct ArgumentCase {
    const char* versionAnswer;
    const char* runtimeName;
    const char* runtimePath;
    std::vector<std::string> expected;
};

TEST(EngineVersionTest, ArgumentsFollowTheVersion) {
    const ArgumentCase cases[] = {
        {"2025.11.12", "deno", "/opt/deno", {"--js-runtimes", "deno:/opt/deno"}},
        {"2025.11.12.1", "node", "/usr/bin/node", {"--js-runtimes", "node:/usr/bin/node"}},
        {"2026.01.02", "deno", "/e/deno", {"--js-runtimes", "deno:/e/deno"}},
        {"2025.11.11", "deno", "/opt/deno", {}}, // before the option existed
        {"2023.03.04", "node", "/usr/bin/node", {}},
        {"2025.12.01", "", "", {}},         // no runtime found
        {"2025.12.01", "deno", "deno", {}}, // a path that is not absolute
        {"not a version", "deno", "/opt/deno", {}},
        {"2025.13.01", "deno", "/opt/deno", {}}, // no such month
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.versionAnswer);
        EXPECT_THAT(ytDlpVersionArguments(parseDateVersion(row.versionAnswer),
                                          {row.runtimeName, row.runtimePath}),
                    ElementsAreArray(row.expected));
    }
}

TEST(EngineVersionTest, VersionsParseCompareAndAge) {
    const std::chrono::sys_days today{std::chrono::year{2026} / 3 / 1};
    struct Row {
        const char* text;
        bool valid;
        bool olderThan90Days;
    };
    const Row rows[] = {
        {"2025.12.01", true, false},    {"2025.12.01.7", true, false},
        {"2025.11.30", true, true},     {"2024.02.29", true, true},
        {"2023.02.29", false, false},   {"2025.1.01", false, false},
        {"2025.12.01.", false, false},  {" 2025.12.01", false, false},
        {"2025.12.01\n", false, false}, {"v2.5.6", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto version = parseDateVersion(row.text);
        ASSERT_EQ(version.has_value(), row.valid);
        if (version) {
            EXPECT_EQ(version->text(), row.text);
            EXPECT_EQ(isOlderThan(*version, today), row.olderThan90Days);
        }
    }
    EXPECT_LT(*parseDateVersion("2025.11.12"), *parseDateVersion("2025.11.12.1"));
    EXPECT_LT(*parseDateVersion("2025.11.12.9"), *parseDateVersion("2025.11.13"));
    EXPECT_LT(*parseTripleVersion("v9.99.0"), *parseTripleVersion("v22.1.0"));
    EXPECT_FALSE(parseTripleVersion("v2.5"));
    EXPECT_FALSE(parseTripleVersion("v2.5.6", false));
}

// A program in a folder that prints the text given for --version.
void plantProgram(const std::string& path, const std::string& answer) {
    fs::create_directories(fs::path(path).parent_path());
    writeWholeFile(path, "#!/bin/sh\necho '" + answer + "'\n");
    fs::permissions(path, fs::perms(0755));
}

TEST(EngineChoiceTest, YtDlpAndRuntimeComeFromTheRightPlace) {
    const TempFolder work("engine-choice");
    const std::string own = work.file("engines/");
    const std::string key = work.file("key/yt-dlp");
    const std::string onPath = work.file("bin");
    plantProgram(key, "2025.01.01");
    plantProgram(onPath + "/yt-dlp", "2025.01.01");
    plantProgram(onPath + "/my-yt-dlp", "2025.01.01");

    // No own copy yet: the key, else PATH.
    EXPECT_EQ(chooseYtDlp(key, own, onPath).path, key);
    EXPECT_EQ(chooseYtDlp("my-yt-dlp", own, "relative:" + onPath).path, onPath + "/my-yt-dlp");
    EXPECT_EQ(chooseYtDlp("key/yt-dlp", own, onPath).origin, EngineOrigin::Path);
    EXPECT_EQ(chooseYtDlp("", own, "").origin, EngineOrigin::None);
    plantProgram(own + "yt-dlp", "2025.12.08");
    EXPECT_EQ(chooseYtDlp(key, own, onPath).origin, EngineOrigin::ResolverKey);
    EXPECT_EQ(chooseYtDlp("", own, onPath).path, own + "yt-dlp");
    EXPECT_EQ(chooseYtDlp("/no/such/yt-dlp", own, onPath).origin, EngineOrigin::OwnCopy);
    EXPECT_EQ(readYtDlpVersion(own + "yt-dlp")->text(), "2025.12.08");

    // Runtimes: node only from 22 on; deno on PATH before the own one.
    const std::string oldNode = work.file("old-node");
    const std::string newNode = work.file("new-node");
    plantProgram(oldNode + "/node", "v20.19.2");
    plantProgram(newNode + "/node", "v22.12.0");
    EXPECT_EQ(chooseJsRuntime(own, oldNode).name, "");
    EXPECT_EQ(chooseJsRuntime(own, newNode).path, newNode + "/node");
    plantProgram(own + "deno", "deno 2.5.6");
    EXPECT_EQ(chooseJsRuntime(own, newNode).path, own + "deno");
    plantProgram(onPath + "/deno", "deno 2.5.6");
    EXPECT_EQ(chooseJsRuntime(own, newNode + ":" + onPath).path, onPath + "/deno");
}

TEST(EngineChoiceTest, FoldersFilesAndLocations) {
    EXPECT_EQ(enginesFolderFor("/data", "/home/me"), "/data/vantaro/engines/");
    EXPECT_EQ(enginesFolderFor("data", "/home/me"), "/home/me/.local/share/vantaro/engines/");
    EXPECT_EQ(enginesFolderFor("", ""), "");
    EXPECT_EQ(ytDlpAssetName(TripleVersion{3, 10, 0}, "aarch64"), "yt-dlp");
    EXPECT_EQ(ytDlpAssetName(TripleVersion{3, 9, 18}, "x86_64"), "yt-dlp_linux");
    EXPECT_EQ(ytDlpAssetName(std::nullopt, "aarch64"), "yt-dlp_linux_aarch64");
    EXPECT_EQ(ytDlpAssetName(std::nullopt, "riscv64"), "");
    EXPECT_EQ(denoAssetName("aarch64"), "deno-aarch64-unknown-linux-gnu.zip");
    EXPECT_EQ(releaseLocations("").ytDlp, "https://github.com/yt-dlp/yt-dlp/releases");
    EXPECT_EQ(releaseLocations("http://127.0.0.1:8080/r/").deno, "http://127.0.0.1:8080/r/deno");
}

TEST(ReleaseFetchTest, OnlyHttpsOrTheLoopbackTestServer) {
    struct Row {
        const char* url;
        bool loopbackHttp;
        bool allowed;
    };
    const Row rows[] = {
        {"https://github.com/yt-dlp/yt-dlp/releases", false, true},
        {"http://github.com/yt-dlp/yt-dlp/releases", false, false},
        {"http://127.0.0.1:8080/yt-dlp", false, false},
        {"http://127.0.0.1:8080/yt-dlp", true, true},
        {"http://127.0.0.1/yt-dlp", true, true},
        {"http://localhost:8080/yt-dlp", true, false},
        {"http://127.0.0.2:8080/yt-dlp", true, false},
        {"http://127.0.0.1.example.com/yt-dlp", true, false},
        {"https://user:secret@github.com/x", false, false},
        {"ftp://127.0.0.1/yt-dlp", true, false},
        {"file:///etc/passwd", true, false},
        {"not a url", true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isAllowedReleaseUrl(row.url, row.loopbackHttp), row.allowed) << row.url;
}

TEST(VerificationTest, ChecksumListsAndDigests) {
    const std::string a(64, 'a');
    const std::string b(64, 'b');
    struct Row {
        std::string list;
        const char* name;
        bool bare;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {a + "  yt-dlp\n" + b + "  yt-dlp_linux\n", "yt-dlp", false, a},
        {a + "  yt-dlp\r\n" + b + " *yt-dlp_linux\r\n", "yt-dlp_linux", false, b},
        {a + "  yt-dlp_linux\n", "yt-dlp", false, std::nullopt},
        {a + "  yt-dlp\n" + b + "  yt-dlp\n", "yt-dlp", false, std::nullopt}, // contradiction
        {std::string(63, 'a') + "  yt-dlp\n", "yt-dlp", false, std::nullopt},
        {std::string(64, 'A') + "  yt-dlp\n", "yt-dlp", false, a},
        {std::string(64, 'g') + "  yt-dlp\n", "yt-dlp", false, std::nullopt},
        {a + "  yt-dlp extra\n", "yt-dlp", false, std::nullopt},
        {a + "\n", "deno.zip", true, a},
        {a + "\n", "deno.zip", false, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(listedSum(row.list, row.name, row.bare), row.expected) << row.list;
    EXPECT_EQ(sha256OfText(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256OfText("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The key shipped for gpgv is yt-dlp's release key and no other.
TEST(VerificationTest, ShippedKeyringHoldsOnlyTheReleaseKey) {
    const TempFolder home("gpg-show");
    const std::string keyring = VANTARO_SOURCE_DIR "/packaging/keys/yt-dlp-release-key.gpg";
    std::FILE* pipe = ::popen(("gpg --homedir '" + home.path() +
                               "' --batch --with-colons --show-keys '" + keyring + "' 2>/dev/null")
                                  .c_str(),
                              "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> primaryFingerprints;
    std::string previous;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        if (text.starts_with("fpr:") && previous.starts_with("pub:"))
            primaryFingerprints.push_back(text.substr(12, 40));
        previous = text;
    }
    ::pclose(pipe);
    EXPECT_THAT(primaryFingerprints,
                ElementsAreArray({std::string("AC0CBBE6848D6A873464AF4E57CF65933B5A7581")}));
    EXPECT_EQ(shippedYtDlpKeyring("/usr/lib/vantaro/"),
              "/usr/lib/vantaro/keys/yt-dlp-release-key.gpg");
    EXPECT_TRUE(fs::exists(shippedYtDlpKeyring(VANTARO_PROGRAM_DIR)));
}

} // namespace
} // namespace vantaro
