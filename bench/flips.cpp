// astrovane_flips: one-byte changes to a saved game, each loaded and played for a few days, for a
// build with the address and undefined-behaviour checks (a report there stops the process).
//  - Draws --flips changes from --seed (the same seed, the same changes): a byte of the save and a
//    non-zero value it is XORed with.
//  - Plays each change in a forked process of its own (at most --jobs at once): loads the changed
//    save as the load screen does, then plays --days days through headless_advance_day. A process
//    still running after --hang-seconds is stopped and counted as a hang.
//  - --only I plays change I of the seed's draw alone and prints its whole sanitizer report, if any.
//  - Prints the seed, a line per change (its byte, the old and new value, and what became of it:
//    played, refused with the load's code, the first line of a sanitizer report, a hang, or a crash
//    by signal), the totals and the refusals by code. Exits 1 when any change ended in a report, a
//    hang or a crash, else 0. The parent frees the model it loaded before it returns, so that the
//    leak checker at its exit sees what the children leaked at most, never the parent's templates.
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_model.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/save.h"
#include "platform/random.h"
#include "support/own_folders.h"

namespace {

struct Options {
    std::string save;
    uint64_t seed = 1;
    int32_t  flips = 300;
    int32_t  days = 3;
    int32_t  jobs = 2;
    int32_t  hang_seconds = 600;
    int32_t  only = -1;   // >= 0: play that change of the seed's draw alone
    std::string store = ASTROVANE_BINARY_DIR "/store.dat";
};

bool parse_args(int argc, char **argv, Options *out) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string word = argv[i], value = argv[i + 1];
        if (word == "--save") out->save = value;
        else if (word == "--store") out->store = value;
        else if (word == "--seed") out->seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (word == "--flips") out->flips = std::atoi(value.c_str());
        else if (word == "--days") out->days = std::atoi(value.c_str());
        else if (word == "--jobs") out->jobs = std::atoi(value.c_str());
        else if (word == "--hang-seconds") out->hang_seconds = std::atoi(value.c_str());
        else if (word == "--only") out->only = std::atoi(value.c_str());
        else return false;
    }
    return argc % 2 == 1 && !out->save.empty() && out->flips > 0 && out->days > 0 && out->jobs > 0 &&
           out->hang_seconds > 0;
}

// The changes' own generator (splitmix64): the game's generators are the game's to draw from.
uint64_t next_draw(uint64_t *state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct Flip {
    size_t  at = 0;
    uint8_t was = 0, now = 0;
};

// In the child: the changed save loaded and played. The outcome goes to `report`.
[[noreturn]] void play(const Options &o, const std::vector<uint8_t> &bytes, int32_t index, const std::string &folder) {
    const std::string base = folder + "/flip-" + std::to_string(index);
    const int err = ::open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) ::dup2(err, 2);
    alarm(unsigned(o.hang_seconds));   // a hang ends the process by SIGALRM
    std::ofstream(base + ".sav", std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    Game *game = game_get();
    const Result r = game_load_file(game, (base + ".sav").c_str(), 0);
    if (r != RES_OK) {
        std::ofstream(base + ".txt") << "refused (" << int(r) << ")";
        _exit(0);
    }
    random_seed(11);   // the same change plays the same days
    for (int32_t day = 0; day < o.days; ++day) (void)headless_advance_day(game, HeadlessOptions{});
    std::ofstream(base + ".txt") << "played";
    _exit(0);
}

// The first line of a sanitizer report in the child's error output, or "".
std::string report_line(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.find("runtime error:") != std::string::npos || line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos)
            return line;
    return "";
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse_args(argc, argv, &o)) {
        std::printf("usage: %s --save PATH [--seed S] [--flips N] [--days D] [--jobs J] [--hang-seconds S] "
                    "[--only I] [--store PATH]\n",
                    argv[0]);
        return 2;
    }
    const std::string folder = own_folders_use("flips");   // HOME and the XDG folders: never the player's
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(o.save, std::ios::binary);
    const std::vector<uint8_t> save{std::istreambuf_iterator<char>(in), {}};
    if (save.empty()) {
        std::printf("flips: no save at %s\n", o.save.c_str());
        return 2;
    }
    if (!bench_model_ready(o.store.c_str())) {
        std::printf("flips: the model did not load from %s\n", o.store.c_str());
        bench_model_free();
        return 2;
    }
    // Whatever way main returns from here, the model goes first (the children leave by _exit).
    struct ModelFree {
        ~ModelFree() { bench_model_free(); }
    } model_free;
    std::printf("flips: seed %" PRIu64 ", %d changes of one byte to %s (%zu bytes), %d days each\n", o.seed, o.flips,
                o.save.c_str(), save.size(), o.days);
    std::fflush(stdout);

    std::vector<Flip> flips;
    uint64_t state = o.seed;
    for (int32_t i = 0; i < o.flips; ++i) {
        Flip f;
        f.at = size_t(next_draw(&state) % save.size());
        f.was = save[f.at];
        f.now = uint8_t(f.was ^ uint8_t(1 + next_draw(&state) % 255));
        flips.push_back(f);
    }

    int32_t played = 0, refused = 0, reports = 0, hangs = 0, crashes = 0;
    std::map<int32_t, int32_t> refusals;   // the load's code -> how many changes it refused
    std::map<pid_t, int32_t> running;
    // The lines go out in the changes' order whatever order the processes end in.
    std::vector<std::string> lines(flips.size());
    size_t printed = 0;
    const auto reap = [&]() {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid <= 0 || !running.count(pid)) return;
        const int32_t i = running[pid];
        running.erase(pid);
        const std::string base = folder + "/flip-" + std::to_string(i);
        std::ifstream txt(base + ".txt");
        const std::string outcome{std::istreambuf_iterator<char>(txt), {}};
        const std::string report = report_line(base + ".err");
        std::string line;
        if (!report.empty()) {
            ++reports;
            line = "sanitizer: " + report;
            if (o.only >= 0) {   // the one change asked for: its whole report
                std::ifstream err(base + ".err");
                line += "\n" + std::string{std::istreambuf_iterator<char>(err), {}};
            }
        } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
            ++hangs;
            line = "hang";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || outcome.empty()) {
            ++crashes;
            line = WIFSIGNALED(status) ? "crash (signal " + std::to_string(WTERMSIG(status)) + ")"
                                       : "crash (status " + std::to_string(WEXITSTATUS(status)) + ")";
        } else {
            (outcome == "played" ? played : refused) += 1;
            if (outcome != "played") ++refusals[std::atoi(outcome.c_str() + outcome.find('(') + 1)];
            line = outcome;
        }
        char head[96];
        std::snprintf(head, sizeof head, "flip %d at byte %zu: 0x%02x -> 0x%02x: ", i, flips[size_t(i)].at,
                      flips[size_t(i)].was, flips[size_t(i)].now);
        lines[size_t(i)] = head + line;
        for (; printed < lines.size() && !lines[printed].empty(); ++printed)
            if (lines[printed] != "-") std::printf("%s\n", lines[printed].c_str());
        std::fflush(stdout);
        for (const char *end : {".sav", ".txt", ".err"}) std::remove((base + end).c_str());
    };
    for (int32_t i = 0; i < o.flips; ++i) {
        if (o.only >= 0 && i != o.only) {
            // A character, not "-": gcc 12 at -O3 takes the assignment of a literal here for an
            // overlapping copy and warns (-Wrestrict), which it is not.
            lines[size_t(i)].assign(1, '-');
            continue;
        }
        while (int32_t(running.size()) >= o.jobs) reap();
        std::vector<uint8_t> bytes = save;
        bytes[flips[size_t(i)].at] = flips[size_t(i)].now;
        const pid_t pid = fork();
        if (pid == 0) play(o, bytes, i, folder);
        if (pid < 0) return 2;
        running[pid] = i;
    }
    while (!running.empty()) reap();
    std::printf("totals: %d changes: played %d, refused %d, sanitizer reports %d, hangs %d, crashes %d\n", o.flips,
                played, refused, reports, hangs, crashes);
    if (!refusals.empty()) {
        std::string by_code;
        for (const auto &[code, count] : refusals) {
            if (!by_code.empty()) by_code += ", ";
            by_code += std::to_string(code) + ": " + std::to_string(count);
        }
        std::printf("refused by code: %s\n", by_code.c_str());
    }
    return reports + hangs + crashes > 0 ? 1 : 0;
}
