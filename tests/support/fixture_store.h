#pragma once
// Test support shared by every folder: the generated data store with the real factories and system
// types loaded from it, and a catcher for the log lines a test provokes.
//  - GeneratedWorld loads what start-up loads (system types, the five factories and the load groups
//    the test asks for) from build/store.dat, and frees all of it when it goes out of scope.
//  - LogFileCatcher sends the log to a file of the test's own (at every level up to the one asked for)
//    and reads it back, whole or as lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "platform/log.h"
#include "platform/store.h"
#include "systems/system.h"
#include "world/factory.h"

constexpr const char *GENERATED_STORE_PATH = ASTROVANE_BINARY_DIR "/store.dat";

// Opens the generated store in place of whatever store was open.
inline ::testing::AssertionResult open_generated_store() {
    store_shutdown();
    store_set_path(GENERATED_STORE_PATH);
    if (store_open() != RES_OK)
        return ::testing::AssertionFailure() << GENERATED_STORE_PATH << " missing: the build makes it";
    return ::testing::AssertionSuccess();
}

// A copy of the generated store at `path` with one byte of an asset's body changed (the middle
// byte, xor 0x5a): the table stays whole, so the store opens and only a reader of that asset finds
// the damage.
inline ::testing::AssertionResult write_store_with_damaged_asset(const std::string &path, const char *asset_path) {
    std::ifstream in(GENERATED_STORE_PATH, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return ::testing::AssertionFailure() << GENERATED_STORE_PATH << " missing: the build makes it";
    Store table;
    {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const Result parsed = fd >= 0 ? store_parse_header(&table, fd) : RES_OPEN_FAILED;
        if (fd >= 0) ::close(fd);
        if (parsed != RES_OK) return ::testing::AssertionFailure() << "the copy's table did not read (" << int(parsed) << ")";
    }
    const StoreEntry *entry = store_find(&table, asset_path);
    if (!entry || entry->size == 0) return ::testing::AssertionFailure() << "no entry for " << asset_path;
    bytes[entry->offset + entry->size / 2] ^= 0x5a;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) return ::testing::AssertionFailure() << "could not write " << path;
    return ::testing::AssertionSuccess();
}

// Opens the store at `path` in place of whatever store was open.
inline ::testing::AssertionResult open_store_at(const std::string &path) {
    store_shutdown();
    store_set_path(path.c_str());
    if (Result r = store_open(); r != RES_OK) return ::testing::AssertionFailure() << path << " did not open (" << int(r) << ")";
    return ::testing::AssertionSuccess();
}

class GeneratedWorld {
public:
    GeneratedWorld() = default;
    GeneratedWorld(const GeneratedWorld &) = delete;
    GeneratedWorld &operator=(const GeneratedWorld &) = delete;
    ~GeneratedWorld() { unload(); }

    // The system types and every template of the kinds with the groups named, from the store.
    ::testing::AssertionResult load(std::initializer_list<int32_t> kinds, std::initializer_list<int32_t> groups) {
        unload();
        loaded_ = true;
        if (auto opened = open_generated_store(); !opened) return opened;
        if (system_types_load() != RES_OK) return ::testing::AssertionFailure() << "system types";
        if (factory_init() != RES_OK) return ::testing::AssertionFailure() << "factories";
        for (int32_t kind : kinds) {
            const Factory *f = factory_get(kind);
            if (!f) return ::testing::AssertionFailure() << "no factory of kind " << kind;
            for (int32_t t = 0; t < f->template_count; ++t)
                for (int32_t g : groups) factory_acquire_group(kind, t, g);
        }
        if (factory_resolve_load_groups() != RES_OK) return ::testing::AssertionFailure() << "load groups";
        return ::testing::AssertionSuccess();
    }

    void unload() {
        if (!loaded_) return;
        factory_free();
        system_types_free();
        store_shutdown();
        loaded_ = false;
    }

private:
    bool loaded_ = false;
};

// The lines of a log's text, without their CR LF, and how many of them hold a text.
struct LogLines {
    std::vector<std::string> lines;
    explicit LogLines(const std::string &text) {
        size_t at = 0;
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
    }
    int naming(const std::string &part) const {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string &line) { return line.find(part) != std::string::npos; }));
    }
};

class LogFileCatcher {
public:
    // max_level -1 keeps the logger's own level.
    explicit LogFileCatcher(const std::string &dir, int max_level = -1) : path_(dir + "/game.log") {
        logger_destroy();
        EXPECT_EQ(log_open_file(logger_get(), path_.c_str()), RES_OK);
        if (max_level >= 0) log_set_max_level(logger_get(), max_level);
    }
    ~LogFileCatcher() { logger_destroy(); }
    LogFileCatcher(const LogFileCatcher &) = delete;
    LogFileCatcher &operator=(const LogFileCatcher &) = delete;

    std::string text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    LogLines lines() const { return LogLines(text()); }

private:
    std::string path_;
};
