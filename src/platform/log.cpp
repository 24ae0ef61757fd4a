// Logger: filtering, line formatting, the create-new log file and the start-up errors said aloud.
#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include "platform/calendar.h"

namespace {

std::atomic<Logger *> g_logger{nullptr};
std::mutex g_logger_create_mutex;   // only logger_get and logger_destroy take it

const char *const LEVEL_NAMES[] = {"ERROR", "WARN", "NOTICE", "INFO", "DEBUG",
                                   "DEBUG1", "DEBUG2", "DEBUG3", "DEBUG4"};
constexpr int LEVEL_COUNT = 9;

const struct {
    uint32_t bit;
    const char *name;
} DEFAULT_CATEGORIES[] = {
    {LOG_GAME, "GAME"},   {LOG_GRAPHICS, "GRAPHICS"}, {LOG_INPUT, "INPUT"},
    {LOG_SPRITE, "SPRITE"}, {LOG_STORE, "STORE"},     {LOG_SOUND, "SOUND"},
    {LOG_AGENT, "AGENT"}, {LOG_CONTROL, "CONTROL"},   {LOG_RES, "RES"},
    {LOG_REFCOUNT, "REFCOUNT"},
};

std::string format_message(const char *format, va_list args) {
    if (!format) return {};
    va_list probe;
    va_copy(probe, args);
    int length = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// The name of the lowest set bit of the category among the first name_capacity bits, or null.
const std::string *category_name(const Logger *logger, int category) {
    uint32_t bits = static_cast<uint32_t>(category);
    for (int i = 0; i < logger->name_capacity && i < LOG_NAME_CAPACITY; ++i) {
        if (bits & (1u << i)) {
            const auto &name = logger->category_names[i];
            return name ? &*name : nullptr;
        }
    }
    return nullptr;
}

// A text as the log may write it: every control byte but a tab (below 0x20, and 0x7F) as "\xNN".
// A name or path read from a file may hold anything; a line feed or an escape in it must neither
// end a line early (a forged line after it would read as the game's own) nor reach a terminal.
std::string printable(const std::string &text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const uint8_t b = uint8_t(c);
        if ((b >= 0x20 && b != 0x7F) || b == '\t') {
            out += c;
            continue;
        }
        out += "\\x";
        out += HEX[b >> 4];
        out += HEX[b & 0xF];
    }
    return out;
}

// Standard error, for the few words a player must see without a log: one write per line, so that
// lines of two threads do not mix. The line's own end is the only control byte written.
void say_on_stderr(const std::string &said) {
    const bool ends_line = !said.empty() && said.back() == '\n';
    const std::string text = printable(ends_line ? said.substr(0, said.size() - 1) : said) + (ends_line ? "\n" : "");
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

// The log's path now holds something other than a regular file: no line goes there again.
void drop_log(Logger *logger) {
    logger->dropped = true;
    say_on_stderr("Log file \"" + logger->path + "\" is no longer a regular file: the log is dropped\n");
}

// A line that could not go into the log file (a link at its path, a full disk): the first of a run
// of them is said on standard error, so that a log that stops is not taken for a quiet game.
void lose_line(Logger *logger, int why) {
    if (logger->losing) return;
    logger->losing = true;
    const std::string reason = why == ELOOP ? std::string("a link stands at its path") : std::strerror(why);
    say_on_stderr("Log file \"" + logger->path + "\" cannot be written (" + reason +
                  "): its lines are lost until it can\n");
}

void write_line(Logger *logger, int category, int level, bool level_tag, const char *format,
                va_list args) {
    struct tm when = {};
    local_time(time_now(), &when);
    std::string line = log_format_stamp(when);
    if (category != LOG_NONE) {
        if (const std::string *name = category_name(logger, category)) {
            line += '[';
            line += printable(*name);
            line += "] ";
        }
    }
    if (level_tag) {
        line += '[';
        line += LEVEL_NAMES[level];
        line += "] ";
    }
    const size_t message_at = line.size();
    line += printable(format_message(format, args));
    if (level == LOG_ERROR && logger->echo_errors.load(std::memory_order_relaxed))
        say_on_stderr(line.substr(message_at) + "\n");
    line += "\r\n";

    std::lock_guard<std::mutex> lock(logger->mutex);
    if (!(logger->flags & LOG_FLAG_WRITE_FILE) || logger->dropped) return;
    // Never through a link: one planted at the log's path after it was accepted would have the
    // game append its lines to whatever file the link names. Never waiting: a FIFO put there
    // would hold every thread that logs (this lock is held) until someone read it.
    const int fd = ::open(logger->path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A FIFO without a reader (or a device without its unit) or a folder: not a file. Anything
        // else (a link, a full disk, a folder gone) loses this line only.
        if (errno == ENXIO || errno == EISDIR) drop_log(logger);
        else lose_line(logger, errno);
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        drop_log(logger);
        return;
    }
    size_t done = 0;
    int why = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    // Whole lines or none: the part of a line a full disk took is cut off again, so that the next
    // line does not go on from a torn one. Only this lock's holder appends, so the file ended where
    // it was looked at.
    if (done > 0 && done < line.size()) {
        const int cut = ::ftruncate(fd, st.st_size);   // failing, it leaves the torn part: nothing more to try
        (void)cut;
    }
    ::close(fd);
    if (done < line.size()) lose_line(logger, why);
    else logger->losing = false;
}

}  // namespace

void log_write(int category, int level, const char *format, ...) {
    va_list args;
    va_start(args, format);
    log_vwrite(category, level, format, args);
    va_end(args);
}

void log_vwrite(int category, int level, const char *format, va_list args) {
    Logger *logger = g_logger.load(std::memory_order_acquire);
    if (!logger) return;
    if ((logger->flags & (LOG_FLAG_ENABLED | LOG_FLAG_WRITE_FILE)) == 0) return;

    bool level_tag = static_cast<uint32_t>(level) < LEVEL_COUNT;
    bool bypass = (logger->flags & LOG_FLAG_ERROR_BYPASS) && level <= 0;
    if (!bypass) {
        if (category != LOG_NONE && (logger->category_mask & static_cast<uint32_t>(category)) == 0)
            return;
        if (level_tag && level > logger->max_level) return;
    }
    write_line(logger, category, level, level_tag, format, args);
}

Logger *logger_get() {
    Logger *logger = g_logger.load(std::memory_order_acquire);
    if (logger) return logger;
    std::lock_guard<std::mutex> lock(g_logger_create_mutex);
    logger = g_logger.load(std::memory_order_relaxed);
    if (!logger) {
        logger = log_create();
        g_logger.store(logger, std::memory_order_release);
    }
    return logger;
}

Logger *log_create() {
    Logger *logger = new (std::nothrow) Logger;
    if (!logger) return nullptr;
    logger->flags = LOG_FLAG_ENABLED;
    for (const auto &category : DEFAULT_CATEGORIES)
        (void)log_set_category_name(logger, category.bit, category.name);
    return logger;
}

void log_free(Logger *logger) { delete logger; }

void logger_destroy() {
    std::lock_guard<std::mutex> lock(g_logger_create_mutex);
    log_free(g_logger.exchange(nullptr, std::memory_order_acq_rel));
}

int log_set_category_name(Logger *logger, uint32_t bit, const char *name) {
    if (!logger || bit == 0 || (bit & (bit - 1)) != 0) return -1;   // exactly one bit
    int index = __builtin_ctz(bit);
    if (index >= logger->name_capacity || logger->category_names[index]) return -1;
    logger->category_names[index] = name ? name : "";
    return 1;
}

int log_level_from_name(const char *name) {
    if (!name) return LOG_UNKNOWN_LEVEL;
    for (int level = 0; level < LEVEL_COUNT; ++level)
        if (std::strcmp(name, LEVEL_NAMES[level]) == 0) return level;
    return LOG_UNKNOWN_LEVEL;
}

Result log_open_file(Logger *logger, const char *path) {
    if (!logger || !path) return RES_OPEN_FAILED;
    // A longer path is refused rather than cut: a cut name would accept one file and append
    // to another.
    if (std::strlen(path) > LOG_MAX_PATH) {
        say_on_stderr("Log file not written: its path is longer than " + std::to_string(LOG_MAX_PATH) + " bytes\n");
        return RES_OPEN_FAILED;
    }
    // Create-new, and never a link: a link at the path, even one naming no file yet, is refused.
    // Whatever already holds the name (a FIFO too) is refused without being opened.
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Said for what stood in the way: a name already taken, or a path that leads to no folder.
        const int why = errno;
        const char *after = why == EEXIST || why == ELOOP ? ": the log goes only to a file that does not exist yet"
                            : why == ENOENT                ? ": its folder does not exist"
                            : why == ENOTDIR               ? ": a part of its path is not a folder"
                                                           : "";
        say_on_stderr(std::string("Log file \"") + path + "\" not written (" + std::strerror(why) + ")" + after + "\n");
        return RES_OPEN_FAILED;
    }
    ::close(fd);
    logger->path = path;
    logger->flags |= LOG_FLAG_WRITE_FILE;
    return RES_OK;
}

void log_disable_categories(Logger *logger, uint32_t bits) {
    if (logger) logger->category_mask &= ~bits;
}

void log_set_error_bypass(Logger *logger) {
    if (logger) logger->flags |= LOG_FLAG_ERROR_BYPASS;
}

void log_set_error_only(Logger *logger) {
    if (logger) logger->max_level = LOG_ERROR;
}

void log_set_max_level(Logger *logger, int level) {
    if (logger) logger->max_level = level;
}

void log_set_echo_errors(Logger *logger, bool on) {
    if (logger) logger->echo_errors.store(on, std::memory_order_relaxed);
}

void log_lock(Logger *logger) {
    if (logger) logger->mutex.lock();
}

void log_unlock(Logger *logger) {
    if (logger) logger->mutex.unlock();
}

std::string log_format_stamp(const struct tm &when) {
    int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    char stamp[96];
    // Milliseconds and the zone offset are always printed as zero.
    std::snprintf(stamp, sizeof stamp, "[%.2d/%s/%.4d %.2d:%.2d:%.2d.%.3d %+.2ld00] ", when.tm_mday,
                  CALENDAR_MONTH_NAMES[month], when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec, 0,
                  0L);
    return stamp;
}

int64_t time_now() { return static_cast<int64_t>(std::time(nullptr)); }

bool local_time(int64_t seconds, struct tm *out) {
    if (!out) return false;
    time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, out) != nullptr;
}
