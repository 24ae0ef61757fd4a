#pragma once
// Helpers the world modules share among themselves; not for other modules.
#include <cstddef>
#include <cstdint>
#include "game/game.h"
#include "game/player.h"
#include "platform/buffer.h"
#include "world/object.h"
#include "world/object_methods.h"

struct GameObject;

// The object's seen date equals the game clock (a snapshot taken this very minute).
bool object_seen_at_clock(const GameObject *obj);

namespace world_detail {

// One figure of a save record and the range play keeps it in.
struct Bound {
    int32_t *field;
    int32_t  lo, hi;
};

// Reads the figures in record order, each held to its range (buffer_read_i32_clamped); the first
// failure is returned and the figures after it are left alone.
template <size_t N>
Result read_clamped(Buffer *buf, const Bound (&bounds)[N]) {
    for (const Bound &b : bounds)
        if (Result r = buffer_read_i32_clamped(buf, b.lo, b.hi, b.field); r != RES_OK) return r;
    return RES_OK;
}

// The operation table row of the object's kind.
inline const ObjectMethods *row(const GameObject *obj) { return object_methods(obj->kind); }

inline int32_t centre_x(const GameObject *obj) { return obj->x + obj->w / 2; }
inline int32_t centre_y(const GameObject *obj) { return obj->y + obj->h / 2; }

// The player, when there is one, learns the object.
inline void learn(Player *player, GameObject *obj, int32_t version) {
    if (player) player_learn_object(player, obj, version);
}

// Battles resolve at once (the game's resolve-at-once flag).
inline bool resolving() {
    const Game *game = game_get();
    return game && (game->flags & GAME_FLAG_RESOLVE_AT_ONCE);
}

}  // namespace world_detail
