// Every libFuzzer target in one executable: it runs the harness its own name gives, fuzz_<name>
// (the build links one such name to it per line of targets.def). With $ASTROVANE_FUZZ_WRITE_SEEDS
// set to a folder, it writes the harness's seeds there ("seed-000" ...) and exits instead of
// fuzzing. Its home and data folders are its own, made before the set-up (support/own_folders.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include "harness.h"
#include "support/own_folders.h"

namespace {

const FuzzTarget *g_target = nullptr;

void write_seeds(const FuzzTarget *target, const std::string &dir) {
    ::mkdir(dir.c_str(), 0755);
    std::vector<FuzzInput> seeds;
    target->seeds(&seeds);
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03zu", i);
        FILE *f = std::fopen((dir + name).c_str(), "wb");
        if (!f) std::exit(1);
        if (!seeds[i].empty()) std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        std::fclose(f);
    }
    std::printf("%s: %zu seeds in %s\n", target->name, seeds.size(), dir.c_str());
}

// The harness's name from the executable's: what follows "fuzz_" in its last path component.
std::string target_name(const char *argv0) {
    const char *base = std::strrchr(argv0, '/');
    base = base ? base + 1 : argv0;
    const char *prefix = "fuzz_";
    return std::strncmp(base, prefix, std::strlen(prefix)) == 0 ? base + std::strlen(prefix) : "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    (void)own_folders_use("fuzz");
    const std::string name = *argc > 0 ? target_name((*argv)[0]) : "";
    g_target = fuzz_find_target(name);
    if (!g_target) {
        std::fprintf(stderr, "no fuzz target named \"%s\": run this program as fuzz_<name>, a name of targets.def\n",
                     name.c_str());
        std::abort();
    }
    fuzz_prepare(g_target);
    if (const char *dir = std::getenv("ASTROVANE_FUZZ_WRITE_SEEDS")) {
        write_seeds(g_target, dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    g_target->run(data, size);
    return 0;
}
