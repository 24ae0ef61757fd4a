#pragma once
// Buffer: the growable byte array with a read cursor, and the codec of every file we keep.
//  - Owns its bytes. Holds whole files read from the store or the save folder, save games while they
//    are written, and a frame's draw commands. A Buffer may live on the stack (its destructor frees the
//    bytes) or come from buffer_create / buffer_free.
//  - Wire format: integers big-endian (u64 and i64 high 32-bit word first); f32 as its four IEEE bytes
//    little-endian; a string is a u32 byte count and the bytes, no terminator; a list is an i32 count
//    and the items; booleans, enums and flags are i32.
//  - Writers append at the end; a full buffer grows to twice its capacity (or to what the append
//    needs, when more), in whole growth steps (1024 bytes), up to the 2 GiB a length can count.
//    They fail only with RES_NO_MEMORY, leaving the contents as they were.
//  - Readers read at the cursor. A null out pointer skips the value. A fixed-size read that would
//    pass the length returns RES_SHORT_BUFFER and changes neither the cursor nor *out.
//  - A string length or list count read from a file is checked against the bytes left before anything
//    is allocated: negative gives RES_MALFORMED, more than the bytes left can hold gives
//    RES_SHORT_BUFFER. Either way the cursor has passed the length or count word.
//    Record readers take every count through buffer_read_count.
//  - Not thread-safe: the draw queue hands whole buffers between threads under its own lock.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include "platform/result.h"

constexpr int32_t BUFFER_GROWTH_STEP = 1024;

struct Buffer {
    uint8_t *data = nullptr;                     // null while nothing was ever appended
    int32_t  length = 0;                         // bytes in use
    int32_t  capacity = 0;                       // bytes allocated, doubled in whole growth steps
    int32_t  growth_step = BUFFER_GROWTH_STEP;   // never 0
    int32_t  cursor = 0;                         // next byte to read; may lie past the length

    Buffer() = default;
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer();
};

// Management.
Buffer *buffer_create();                          // empty buffer; null when out of memory
void    buffer_free(Buffer *buf);                 // null is ignored
void    buffer_set_cursor(Buffer *buf, int32_t offset);   // 0 rewinds; a negative offset counts as 0
Result  buffer_append(Buffer *buf, const void *bytes, size_t n);
// Room for n more bytes after the length, allocated at once and no more than that (for a file of
// known size, read straight into data + length). RES_NO_MEMORY leaves the buffer as it was.
Result  buffer_reserve(Buffer *buf, size_t n);
void    buffer_clear(Buffer *buf);                // length 0; cursor and capacity are kept
void    buffer_truncate(Buffer *buf, int32_t length);     // only when 0 <= length < current length
Result  buffer_get_data(const Buffer *buf, const uint8_t **data, int32_t *length);  // null outs skipped
int64_t buffer_remaining(const Buffer *buf);      // length - cursor; negative when the cursor is past it

// Writers.
Result buffer_write_u8(Buffer *buf, uint8_t value);
Result buffer_write_u32(Buffer *buf, uint32_t value);
Result buffer_write_i32(Buffer *buf, int32_t value);
Result buffer_write_u64(Buffer *buf, uint64_t value);
Result buffer_write_i64(Buffer *buf, int64_t value);
Result buffer_write_raw_u32(Buffer *buf, uint32_t bits);  // the four bytes little-endian (f32 form)
Result buffer_write_f32(Buffer *buf, float value);
Result buffer_write_string(Buffer *buf, const char *text);        // null is written as length 0
Result buffer_write_string(Buffer *buf, const std::string &text);
// At most the first max_bytes of the text: the writer of a field its reader bounds cuts it there.
Result buffer_write_text(Buffer *buf, const std::string &text, uint32_t max_bytes);

// Readers.
Result buffer_read_u8(Buffer *buf, uint8_t *out);
Result buffer_read_u32(Buffer *buf, uint32_t *out);
Result buffer_read_i32(Buffer *buf, int32_t *out);
Result buffer_read_u64(Buffer *buf, uint64_t *out);
Result buffer_read_i64(Buffer *buf, int64_t *out);
Result buffer_read_raw_u32(Buffer *buf, uint32_t *out);    // four bytes little-endian (f32 form)
Result buffer_read_f32(Buffer *buf, float *out);
inline Result buffer_read_be32(Buffer *buf, uint32_t *out) { return buffer_read_u32(buf, out); }

// ---- Record rows ----
// Every reader of a file's records names the figures and texts it reads in one table of rows, in
// record order, and reads them with buffer_read_rows. Each row holds the range the game itself
// produces; a value outside it is damage, and the row says what it means:
//  - BUFFER_HOLD: a figure takes the nearest bound (amounts, timers, skills: any value in range
//    plays); a text is cut at its bound (a label or name whose first bytes still name the thing).
//  - BUFFER_REFUSE: the record is refused with RES_MALFORMED and the field is left alone (kinds,
//    indices, states, and texts that must be whole).
// A refusal is logged once as an error, a hold as a warning, each as one line naming the record
// and the field: `Ship #12 "Fore": saved crew 900 outside 0..400, held at 400`.
// Every text the game writes is printable: a control byte (below 0x20, or 0x7F; a NUL too) in a
// text read through a row is damage, and each one is replaced by a blank, logged once as a warning
// for the field. The text keeps its length and every printable byte, so a name still names the
// thing and a save that held such bytes still loads; no drawing or C-string use stops at a NUL.
// The blanks come before any line about the field: a record named by the text is never named in
// the log by the bytes the file held.
enum BufferOutside : int32_t {
    BUFFER_HOLD   = 0,
    BUFFER_REFUSE = 1,
};

// The record a table belongs to, as its log lines name it: `<what> #<id> "<name>"`, or the parts
// it has (an id of 0 and no name, or an empty one, give `<what>` alone). The name is read when a
// line is written, so a table may read the name itself: a cut name's line names the record by the
// part kept.
struct BufferRecord {
    const char        *what = "Record";
    uint64_t           id = 0;
    const std::string *name = nullptr;
};

struct BufferRow {
    const char   *field;              // for the log line
    int32_t      *figure = nullptr;   // an i32 figure in lo..hi,
    std::string  *text = nullptr;     // or a string (u32 byte count and bytes) of at most hi bytes
    int32_t       lo = 0, hi = 0;
    BufferOutside outside = BUFFER_HOLD;

    BufferRow(const char *field_, int32_t *figure_, int32_t lo_, int32_t hi_, BufferOutside outside_)
        : field(field_), figure(figure_), lo(lo_), hi(hi_), outside(outside_) {}
    BufferRow(const char *field_, std::string *text_, uint32_t max_bytes, BufferOutside outside_)
        : field(field_), text(text_), hi(max_bytes > INT32_MAX ? INT32_MAX : int32_t(max_bytes)), outside(outside_) {}
};

// Reads the rows in order; the first failure is returned and the rows after it are left alone. A
// short read is passed on as buffer_read_i32 and buffer_read_string give it. A text longer than its
// bound costs no more than the bound: a refused one is never allocated, a cut one only its first
// bytes. With a null buf the fields hold what was read already (by a reader of a file descriptor)
// and each is checked and held or refused the same way.
Result buffer_read_rows(Buffer *buf, const BufferRecord &record, std::initializer_list<BufferRow> rows);

// `<what> #<id> "<name>"`, the record as the rows' log lines name it.
std::string buffer_record_label(const BufferRecord &record);

// Replaces *out by the string's bytes. RES_NO_MEMORY leaves *out empty; other failures leave it alone.
Result buffer_read_string(Buffer *buf, std::string *out);

// A string of at most max_bytes: a longer length word is RES_MALFORMED before anything is allocated
// (the cursor has passed the length word). For the fields the game writes with a bounded length.
Result buffer_read_string_max(Buffer *buf, uint32_t max_bytes, std::string *out);

// Reads an i32 count of items that take at least min_item_bytes each on the wire (0 counts as 1), and
// refuses it unless count * min_item_bytes bytes remain after the count word. Use it for every list
// count read from a file, before reserving room for the items.
Result buffer_read_count(Buffer *buf, uint32_t min_item_bytes, int32_t *out);
