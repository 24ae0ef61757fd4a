#include "platform/buffer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include "platform/log.h"

Buffer::~Buffer() { std::free(data); }

Buffer *buffer_create() { return new (std::nothrow) Buffer(); }

void buffer_free(Buffer *buf) { delete buf; }

void buffer_set_cursor(Buffer *buf, int32_t offset) { buf->cursor = offset < 0 ? 0 : offset; }

// Moves the data into `capacity` bytes, or `fallback` bytes when that many cannot be had.
static Result buffer_realloc(Buffer *buf, int64_t capacity, int64_t fallback) {
    void *grown = std::realloc(buf->data, static_cast<size_t>(capacity));
    if (!grown && fallback < capacity) {
        capacity = fallback;
        grown = std::realloc(buf->data, static_cast<size_t>(capacity));
    }
    if (!grown) {
        log_write(LOG_NONE, LOG_ERROR, "Failed to allocate heap memory (%lli bytes) for a buffer",
                  static_cast<long long>(capacity));
        return RES_NO_MEMORY;
    }
    buf->data = static_cast<uint8_t *>(grown);
    buf->capacity = static_cast<int32_t>(capacity);
    return RES_OK;
}

// Grows the capacity to hold at least `need` bytes in one realloc: to the larger of the need and
// twice the capacity, rounded up to whole growth steps, so that a buffer filled piece by piece is
// copied a number of times that grows with the log of its size. When the doubled size cannot be
// had, the need alone is tried before giving up.
static Result buffer_grow(Buffer *buf, int64_t need) {
    if (need <= buf->capacity) return RES_OK;
    const int64_t step = buf->growth_step > 0 ? buf->growth_step : BUFFER_GROWTH_STEP;
    const auto whole_steps = [step](int64_t bytes) {
        const int64_t rounded = (bytes + step - 1) / step * step;
        return rounded > INT32_MAX ? int64_t(INT32_MAX) : rounded;
    };
    return buffer_realloc(buf, whole_steps(std::max(need, 2 * static_cast<int64_t>(buf->capacity))),
                          whole_steps(need));
}

static bool buffer_can_grow_by(const Buffer *buf, size_t n) {
    if (n <= static_cast<size_t>(INT32_MAX - buf->length)) return true;
    log_write(LOG_NONE, LOG_ERROR, "Buffer of %i bytes cannot grow by %zu bytes", buf->length, n);
    return false;
}

Result buffer_append(Buffer *buf, const void *bytes, size_t n) {
    if (n == 0) return RES_OK;
    if (!buffer_can_grow_by(buf, n)) return RES_NO_MEMORY;
    if (Result r = buffer_grow(buf, static_cast<int64_t>(buf->length) + static_cast<int64_t>(n)); r != RES_OK)
        return r;
    std::memcpy(buf->data + buf->length, bytes, n);
    buf->length += static_cast<int32_t>(n);
    return RES_OK;
}

Result buffer_reserve(Buffer *buf, size_t n) {
    if (n == 0) return RES_OK;
    if (!buffer_can_grow_by(buf, n)) return RES_NO_MEMORY;
    const int64_t need = static_cast<int64_t>(buf->length) + static_cast<int64_t>(n);
    if (need <= buf->capacity) return RES_OK;
    return buffer_realloc(buf, need, need);   // exactly the room the caller is about to fill
}

void buffer_clear(Buffer *buf) { buf->length = 0; }

void buffer_truncate(Buffer *buf, int32_t length) {
    if (length >= 0 && length < buf->length) buf->length = length;
}

Result buffer_get_data(const Buffer *buf, const uint8_t **data, int32_t *length) {
    if (data) *data = buf->data;
    if (length) *length = buf->length;
    return RES_OK;
}

int64_t buffer_remaining(const Buffer *buf) {
    return static_cast<int64_t>(buf->length) - static_cast<int64_t>(buf->cursor);
}

// ---- writers ----

static void put_be32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

static uint32_t get_be32(const uint8_t *p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

Result buffer_write_u8(Buffer *buf, uint8_t value) { return buffer_append(buf, &value, 1); }

Result buffer_write_u32(Buffer *buf, uint32_t value) {
    uint8_t bytes[4];
    put_be32(bytes, value);
    return buffer_append(buf, bytes, sizeof bytes);
}

Result buffer_write_i32(Buffer *buf, int32_t value) {
    return buffer_write_u32(buf, static_cast<uint32_t>(value));
}

Result buffer_write_u64(Buffer *buf, uint64_t value) {
    uint8_t bytes[8];
    put_be32(bytes, static_cast<uint32_t>(value >> 32));
    put_be32(bytes + 4, static_cast<uint32_t>(value));
    return buffer_append(buf, bytes, sizeof bytes);
}

Result buffer_write_i64(Buffer *buf, int64_t value) {
    return buffer_write_u64(buf, static_cast<uint64_t>(value));
}

Result buffer_write_raw_u32(Buffer *buf, uint32_t bits) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    return buffer_append(buf, bytes, sizeof bytes);
}

Result buffer_write_f32(Buffer *buf, float value) {
    return buffer_write_raw_u32(buf, std::bit_cast<uint32_t>(value));
}

static Result write_string_bytes(Buffer *buf, const char *text, size_t n) {
    if (n > static_cast<size_t>(INT32_MAX)) return RES_NO_MEMORY;   // no reader could take it back
    if (Result r = buffer_write_u32(buf, static_cast<uint32_t>(n)); r != RES_OK) return r;
    return buffer_append(buf, text, n);
}

Result buffer_write_string(Buffer *buf, const char *text) {
    return write_string_bytes(buf, text, text ? std::strlen(text) : 0);
}

Result buffer_write_string(Buffer *buf, const std::string &text) {
    return write_string_bytes(buf, text.data(), text.size());
}

Result buffer_write_text(Buffer *buf, const std::string &text, uint32_t max_bytes) {
    return write_string_bytes(buf, text.data(), text.size() < max_bytes ? text.size() : max_bytes);
}

// ---- readers ----

// The next n bytes, or null (cursor untouched) when fewer remain.
static const uint8_t *take(Buffer *buf, int32_t n) {
    if (buf->cursor < 0 || buffer_remaining(buf) < n) return nullptr;
    const uint8_t *p = buf->data + buf->cursor;
    buf->cursor += n;
    return p;
}

Result buffer_read_u8(Buffer *buf, uint8_t *out) {
    const uint8_t *p = take(buf, 1);
    if (!p) return RES_SHORT_BUFFER;
    if (out) *out = *p;
    return RES_OK;
}

Result buffer_read_u32(Buffer *buf, uint32_t *out) {
    const uint8_t *p = take(buf, 4);
    if (!p) return RES_SHORT_BUFFER;
    if (out) *out = get_be32(p);
    return RES_OK;
}

Result buffer_read_i32(Buffer *buf, int32_t *out) {
    const uint8_t *p = take(buf, 4);
    if (!p) return RES_SHORT_BUFFER;
    if (out) *out = static_cast<int32_t>(get_be32(p));
    return RES_OK;
}

Result buffer_read_u64(Buffer *buf, uint64_t *out) {
    const uint8_t *p = take(buf, 8);
    if (!p) return RES_SHORT_BUFFER;
    if (out) *out = (static_cast<uint64_t>(get_be32(p)) << 32) | get_be32(p + 4);
    return RES_OK;
}

Result buffer_read_i64(Buffer *buf, int64_t *out) {
    uint64_t bits = 0;
    Result r = buffer_read_u64(buf, out ? &bits : nullptr);
    if (r == RES_OK && out) *out = static_cast<int64_t>(bits);
    return r;
}

Result buffer_read_raw_u32(Buffer *buf, uint32_t *out) {
    const uint8_t *p = take(buf, 4);
    if (!p) return RES_SHORT_BUFFER;
    if (out) {
        *out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return RES_OK;
}

Result buffer_read_f32(Buffer *buf, float *out) {
    uint32_t bits = 0;
    Result r = buffer_read_raw_u32(buf, out ? &bits : nullptr);
    if (r == RES_OK && out) *out = std::bit_cast<float>(bits);
    return r;
}

Result buffer_read_count(Buffer *buf, uint32_t min_item_bytes, int32_t *out) {
    int32_t count = 0;
    if (Result r = buffer_read_i32(buf, &count); r != RES_OK) return r;
    if (count < 0) return RES_MALFORMED;
    const uint64_t item_bytes = min_item_bytes ? min_item_bytes : 1;
    const int64_t left = buffer_remaining(buf);
    if (left < 0 || static_cast<uint64_t>(count) * item_bytes > static_cast<uint64_t>(left))
        return RES_SHORT_BUFFER;
    if (out) *out = count;
    return RES_OK;
}

Result buffer_read_string(Buffer *buf, std::string *out) {
    return buffer_read_string_max(buf, UINT32_MAX, out);
}

namespace {

// The string whose byte count n was just read and checked: its first `kept` bytes into *out (a null
// out skips them), the cursor past all n. Only the kept bytes are copied.
Result take_string(Buffer *buf, int32_t n, int32_t kept, std::string *out) {
    const char *bytes = reinterpret_cast<const char *>(buf->data + buf->cursor);
    buf->cursor += n;
    if (!out) return RES_OK;
    try {
        out->assign(bytes, static_cast<size_t>(kept));
    } catch (const std::bad_alloc &) {
        out->clear();
        log_write(LOG_NONE, LOG_ERROR, "Failed to allocate heap memory (%i bytes) for a string", kept);
        return RES_NO_MEMORY;
    }
    return RES_OK;
}

}  // namespace

Result buffer_read_string_max(Buffer *buf, uint32_t max_bytes, std::string *out) {
    int32_t n = 0;
    if (Result r = buffer_read_count(buf, 1, &n); r != RES_OK) return r;
    if (uint32_t(n) > max_bytes) return RES_MALFORMED;
    return take_string(buf, n, n, out);
}

// ---- Record rows ----

std::string buffer_record_label(const BufferRecord &record) {
    std::string label = record.what ? record.what : "Record";
    if (record.id != 0) label += " #" + std::to_string(record.id);
    // A record whose name is not read yet (or is empty) is named by what it has, never by "".
    if (record.name && !record.name->empty()) label += " \"" + *record.name + "\"";
    return label;
}

namespace {

// One figure against its row: RES_MALFORMED for a refused one (logged), else *value within range.
Result bound_figure(const BufferRecord &record, const BufferRow &row, int32_t *value) {
    if (*value >= row.lo && *value <= row.hi) return RES_OK;
    const int32_t near = *value < row.lo ? row.lo : row.hi;
    if (row.outside == BUFFER_REFUSE) {
        log_write(LOG_GAME, LOG_ERROR, "%s: saved %s %i outside %i..%i, refused", buffer_record_label(record).c_str(),
                  row.field, *value, row.lo, row.hi);
        return RES_MALFORMED;
    }
    log_write(LOG_GAME, LOG_WARN, "%s: saved %s %i outside %i..%i, held at %i", buffer_record_label(record).c_str(),
              row.field, *value, row.lo, row.hi, near);
    *value = near;
    return RES_OK;
}

void log_long_text(const BufferRecord &record, const BufferRow &row, int64_t bytes, bool refused) {
    log_write(LOG_GAME, refused ? LOG_ERROR : LOG_WARN, "%s: saved %s of %lld bytes past %i, %s",
              buffer_record_label(record).c_str(), row.field, (long long)bytes, row.hi, refused ? "refused" : "cut");
}

// The control bytes of a text read through a row, each replaced by a blank; one warning says how many.
void replace_control_bytes(const BufferRecord &record, const BufferRow &row) {
    if (!row.text) return;
    size_t replaced = 0;
    for (char &c : *row.text) {
        if (uint8_t(c) >= 0x20 && uint8_t(c) != 0x7F) continue;
        c = ' ';
        ++replaced;
    }
    if (replaced)
        log_write(LOG_GAME, LOG_WARN, "%s: saved %s held %zu control bytes, replaced by blanks",
                  buffer_record_label(record).c_str(), row.field, replaced);
}

Result read_row(Buffer *buf, const BufferRecord &record, const BufferRow &row) {
    if (row.figure) {
        if (!buf) return bound_figure(record, row, row.figure);
        int32_t v = 0;
        if (Result r = buffer_read_i32(buf, &v); r != RES_OK) return r;
        if (Result r = bound_figure(record, row, &v); r != RES_OK) return r;
        *row.figure = v;
        return RES_OK;
    }
    const uint32_t max = row.hi > 0 ? uint32_t(row.hi) : 0;
    if (!buf) {
        const int64_t bytes = row.text ? int64_t(row.text->size()) : 0;
        if (bytes > max && row.outside == BUFFER_REFUSE) {
            log_long_text(record, row, bytes, true);
            return RES_MALFORMED;
        }
        if (bytes > max) row.text->resize(max);
        replace_control_bytes(record, row);
        if (bytes > max) log_long_text(record, row, bytes, false);
        return RES_OK;
    }
    int32_t n = 0;
    if (Result r = buffer_read_count(buf, 1, &n); r != RES_OK) return r;
    if (uint32_t(n) > max && row.outside == BUFFER_REFUSE) {
        log_long_text(record, row, n, true);
        return RES_MALFORMED;
    }
    // A cut text's rest is passed over. Its line comes after the cut and the blanks: a record named
    // by this very text is then named by what was kept of it, and no byte of the file reaches the
    // log as it was.
    if (Result r = take_string(buf, n, uint32_t(n) > max ? int32_t(max) : n, row.text); r != RES_OK) return r;
    replace_control_bytes(record, row);
    if (uint32_t(n) > max) log_long_text(record, row, n, false);
    return RES_OK;
}

}  // namespace

Result buffer_read_rows(Buffer *buf, const BufferRecord &record, std::initializer_list<BufferRow> rows) {
    for (const BufferRow &row : rows)
        if (Result r = read_row(buf, record, row); r != RES_OK) return r;
    return RES_OK;
}
