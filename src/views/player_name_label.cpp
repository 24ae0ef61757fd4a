// The player name label over the text label.
#include "views/player_name_label.h"

#include <algorithm>

#include "game/game.h"
#include "game/player.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/views_local.h"

// Looks the player up once, at creation; an id of 0 skips the lookup and goes straight to the
// fallback. Later changes to the player's name or colour do not reach the label.
Control *player_name_label_create(int font, const char *fallback, uint64_t player_id, int width) {
    using views_detail::channel;
    // Each colour channel goes through channel(), and the name is cut to `width` first. The string
    // that ui_text_cut returns is a temporary, so it lives until the call returns, which is long
    // enough for c_str().
    if (const Player *player = player_id != 0 ? game_find_player(game_get(), player_id) : nullptr)
        return text_label_create_plain(font, channel(player->red), channel(player->green), channel(player->blue),
                                       ui_text_cut(font, player->name, width).c_str());
    // With no such player and no fallback the result is null, and the caller has to expect that.
    if (!fallback) return nullptr;
    return text_label_create_plain(font, PLAYER_NAME_FALLBACK_GREY, PLAYER_NAME_FALLBACK_GREY,
                                   PLAYER_NAME_FALLBACK_GREY, ui_text_cut(font, fallback, width).c_str());
}
