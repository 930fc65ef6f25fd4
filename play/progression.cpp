// Contact results and stage progression: the one routine through which
// every item effect passes, the finishing of characters, the caps on the
// actor lists, the collectable total, the clear bonus, the next stage by
// game mode and the keeping of best results.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/loader_thread.h"

// Item sound codes 0-16; code 0 is the editor's preview sound.
const int g_ItemSoundTable[17] = {
    SOUND_CURSOR, SOUND_CLEAR,  SOUND_GEM,    SOUND_GEM2,    SOUND_SWITCH, SOUND_UP,
    SOUND_UP2,    SOUND_DOWN,   SOUND_DOWN2,  SOUND_HEAL,    SOUND_DAMAGE, SOUND_SCROLL,
    SOUND_MESSAGE, SOUND_EQUIP, SOUND_EQUIP2, SOUND_ROAR,    SOUND_ERROR,
};

namespace {

// An item field holding this value leaves the matching setting alone, so 0 stays a real value: an
// inertia of 0 is applied and also stops the player's acceleration.
constexpr int kUnchanged = -127;
constexpr int kRecordSlots = 100;

// A world or stage number 1-100 as an index of the record's tables; -1 outside.
int RecordIndex(int number) {
    if (number < 1 || number > kRecordSlots) {
        play::LogBounded("record number", number);
        return -1;
    }
    return number - 1;
}

// Both the words and the cursors must go back to zero, because recording writes at the cursor and
// then sizes the buffer to it.
void EmptyReplays() {
    g_ReplayNow.m_Words.clear();
    g_ReplayNow.m_nCursor = 0;
    g_ReplayPrev.m_Words.clear();
    g_ReplayPrev.m_nCursor = 0;
}

// Whether any version of a built-in stage name exists as a file, searched
// as the loader searches it.
int StageFileExists(const char* name) {
    // The callback accepts the first name it is given without reading any stage data, so this can
    // succeed where the real load failed. NextStage needs that difference.
    return FindAndLoadStageWith(name, [](const char*) { return 1; });
}

// Formats into g_szPlayFile; false when the name does not fit.
template <class... A>
bool FormatPlayFile(const char* format, A... args) {
    // snprintf returns the length the full text would have had, so a result equal to the buffer
    // size already means a cut name. The buffer is overwritten even when the answer is false.
    const int n = std::snprintf(g_szPlayFile, sizeof g_szPlayFile, format, args...);
    return n >= 0 && static_cast<size_t>(n) < sizeof g_szPlayFile;
}

} // namespace

// Applies the fields of one item in a fixed order and returns what the caller must do next. A
// death returns at once: the score and switch changes made before it stay, while later fields such
// as warp, sound and stage clear are not applied.
int PlayScene::ApplyEffect(const Item* item) {
    if (!item || item->m_Sprite.nImage == 0) return EFFECT_NONE;
    const ItemDefData& d = item->m_ItemDef;
    if (d.m_nPickUp == 2 || !IsSwitchOn(item->m_dwSwitchMask)) return EFFECT_NONE;

    if (d.m_nScore > 0) m_nCollected += d.m_nScore;
    // Target 0 means no switch. Operation 1 turns the bit on, 0 turns it off and any other value
    // flips it.
    if (d.m_nSwitchTarget != 0) {
        const uint32_t bit = play::Bit(d.m_nSwitchTarget);
        if (d.m_nSwitchOp == 1)
            m_dwSwitch |= bit;
        else if (d.m_nSwitchOp == 0)
            m_dwSwitch &= ~bit;
        else
            m_dwSwitch ^= bit;
    }
    // The time is held between 0 and 600: 590 plus 30 gives 600, while 10 minus 15 gives 0 and
    // counts as a death. A stage with unlimited time skips this.
    if (d.m_nTimeChange != 0 && m_nTime != TIME_UNLIMITED) {
        m_nTime += d.m_nTimeChange;
        if (m_nTime > 600) m_nTime = 600;
        if (m_nTime <= 0) {
            m_nTime = 0;
            return EFFECT_DEATH;
        }
    }

    Player& p = g_Player;
    if (d.m_nPlayerScale != kUnchanged) {
        // SetScale receives both the new and the old scale, so the definition may be overwritten
        // only after the call.
        p.SetScale(d.m_nPlayerScale, p.m_Def.m_nScale);
        p.m_Def.m_nScale = d.m_nPlayerScale;
    }
    // The change is a percentage of the present life: at life 80, a change of 50 adds 40. A life
    // of 255 is exempt from item changes.
    if (d.m_nLifeChange != 0 && p.m_Def.m_nLife != 255) {
        const int delta = play::IDiv(d.m_nLifeChange * static_cast<int>(p.m_Def.m_nLife), 100);
        if (p.ChangeLife(delta)) return EFFECT_DEATH;
    }
    if (d.m_nPlayerDamage != kUnchanged) p.m_Def.m_nDamage = static_cast<uint8_t>(d.m_nPlayerDamage);
    if (d.m_nPlayerImpact != kUnchanged) p.m_Def.m_nImpact = d.m_nPlayerImpact;
    if (d.m_nPlayerFlight != kUnchanged) p.ChangeMoveType(d.m_nPlayerFlight);
    if (d.m_nPlayerSpeed != kUnchanged) {
        p.m_Def.m_nSpeed = d.m_nPlayerSpeed;
        // The definition keeps the speed per drawn frame and the walking speed is per sub-step: a
        // speed of 8 with 4 sub-steps walks 2 each step. Both must change together.
        p.m_dWalkSpeed = d.m_nPlayerSpeed / g_StageHeader.m_dSubSteps;
    }
    if (d.m_nPlayerInertia != kUnchanged) {
        p.m_Def.m_nInertia = d.m_nPlayerInertia;
        if (d.m_nPlayerInertia == 0) p.m_dAX = p.m_dAY = 0;
    }
    if (d.m_nPlayerMaxSpeed != kUnchanged) {
        p.m_Def.m_nMaxSpeed = d.m_nPlayerMaxSpeed;
        p.m_dMaxSpeed = ByteToSpeed(d.m_nPlayerMaxSpeed);
    }
    if (d.m_nScrollX != kUnchanged) m_ScrollX.SetSpeed(d.m_nScrollX);
    if (d.m_nScrollY != kUnchanged) m_ScrollY.SetSpeed(d.m_nScrollY);
    // One coordinate other than -1 is enough to call the warp, which gets the whole record.
    if (d.m_nWarpX != -1 || d.m_nWarpY != -1) p.WarpToRecordPos(&d);
    // Code 0 is the editor's preview sound only; unknown codes play nothing.
    if (d.m_nSound >= 1 && d.m_nSound <= 16) PlaySe(g_ItemSoundTable[d.m_nSound]);
    for (const ActionPage& page : d.m_Pages) p.AddActionByButton(page, &g_Input);
    // -1 means no clear, 0 means the following stage, and other values name the stage itself: from
    // stage 3, 0 leads to 4 and 7 leads to 7.
    if (d.m_nStageClear != -1) m_nNextStage = d.m_nStageClear == 0 ? g_nStage + 1 : d.m_nStageClear;
    if (item->Text()) SetBubble(item->Text(), d.m_nItemNo, d.m_bPause);

    // The message takes precedence over the clear. An item with both returns EFFECT_MESSAGE, but
    // its next stage is already stored in m_nNextStage.
    if (d.m_bPause) return EFFECT_MESSAGE;
    return d.m_nStageClear != -1 ? EFFECT_CLEAR : EFFECT_NONE;
}

// The character ends up finished on either path, whatever the item did. A missing item is passed
// on, since ApplyEffect answers null with EFFECT_NONE.
int PlayScene::ApplyCarriedItem(Character* c) {
    const Item* item = c->GetCarriedItem();
    if (item && item->m_ItemDef.m_nPickUp == 2) {
        c->m_bFinished = 1;
        return EFFECT_NONE;
    }
    const int r = ApplyEffect(item);
    c->m_bFinished = 1;
    return r;
}

// Turns the effect of the carried item into a scene state. A death here finishes the player as
// well as the character passed in.
int PlayScene::FinishCharacter(Character* c) {
    const int r = ApplyCarriedItem(c);
    if (r == EFFECT_CLEAR) {
        m_nState = PLAYSTATE_TALLY;
    } else if (r == EFFECT_DEATH) {
        PlaySe(SOUND_SCREAM);
        g_Player.m_bFinished = 1;
    } else if (r == EFFECT_MESSAGE) {
        m_nState = PLAYSTATE_MESSAGE;
    }
    return r;
}

// Entries are dropped from the back until each list holds ACTOR_LIST_MAX. Each one must leave its
// team list before pop_back destroys it, as the removal works on its address. A null list is
// skipped.
void PlayScene::TrimActorLists(ShotList* playerShots, CharacterList* charas, ShotList* sceneShots) {
    const size_t cap = static_cast<size_t>(ACTOR_LIST_MAX);
    if (playerShots)
        while (playerShots->size() > cap) {
            RemoveShotFromTeam(&playerShots->back());
            playerShots->pop_back();
        }
    if (charas)
        while (charas->size() > cap) {
            RemoveFromTeam(&charas->back());
            charas->pop_back();
            CharactersChanged();
        }
    if (sceneShots)
        while (sceneShots->size() > cap) {
            RemoveShotFromTeam(&sceneShots->back());
            sceneShots->pop_back();
        }
}

// Adds up score values, not items, and includes what the characters carry.
int PlayScene::CountCollectables(const CharacterList* charas, const std::vector<Item>& items) const {
    int total = 0;
    if (charas)
        for (const Enemy& e : *charas) total += e.m_Item.m_ItemDef.m_nScore;
    for (const Item& it : items) total += it.m_ItemDef.m_nScore;
    return total;
}

void PlayScene::AddStageBonus() {
    const int old = g_nScore / 100;
    // Whole hundreds are compared before and after: 195 plus 80 gives 275, going from 1 to 2 and
    // earning a life. SaveBest runs last so that it sees the new total.
    g_nScore += g_nClearPercent;
    // At most one life per clear, however many hundreds were passed.
    if (g_nScore / 100 > old) {
        g_nLives += 1;
        if (g_nLives > 99) g_nLives = 99;
        SetBubble("1UP!!", 0, 0);
    }
    SaveBest();
}

// Picks the next scene and, where the mode has a following stage, loads it. Actors are cleared
// before the load, but the replay buffers are emptied only once it has succeeded.
int PlayScene::NextStage() {
    switch (g_nGameMode) {
    case GAMEMODE_WORLD: {
        const int before = g_nStage;
        g_nStage = m_nNextStage;
        ClearActors(1);
        static const std::string prefix = Cp932("data\\通常");
        // A name too long for the path buffer counts as no such stage.
        const bool named = FormatPlayFile("%s%d-%d.%s", prefix.c_str(), g_nWorld, g_nStage, "stg7k");
        if (named && FindAndLoadStage(g_szPlayFile)) {
            EmptyReplays();
            return SCENE_PLAY;
        }
        // A stage that exists but did not load leaves the world open.
        if (!named || !StageFileExists(g_szPlayFile)) {
            const int w = RecordIndex(g_nWorld);
            if (w >= 0) g_GameRecord.m_bWorldClear[w] = 1;
            // Clearing the highest open world opens one more, up to the number that exist: with 5
            // worlds, clearing world 3 opens 4, and clearing world 5 leaves 5. Replaying an
            // earlier world does not lower the count.
            if (g_GameRecord.m_nWorldsOpen <= g_nWorld) {
                g_GameRecord.m_nWorldsOpen = g_nWorld + 1;
                if (g_GameRecord.m_nWorldsOpen > g_Construction.m_nWorlds)
                    g_GameRecord.m_nWorldsOpen = g_Construction.m_nWorlds;
            }
            WriteGameRecord(&g_GameRecord);
        }
        // The stage number was advanced to build the file name, so it is put back when play does
        // not go on.
        g_nStage = before;
        return SCENE_SELECT;
    }
    case GAMEMODE_SINGLE: {
        const int s = RecordIndex(g_nStage);
        if (s >= 0) g_GameRecord.m_bSingleClear[s] = 1;
        if (g_GameRecord.m_nSinglesOpen <= g_nStage) {
            g_GameRecord.m_nSinglesOpen = g_nStage + 1;
            if (g_GameRecord.m_nSinglesOpen > g_Construction.m_nSingles)
                g_GameRecord.m_nSinglesOpen = g_Construction.m_nSingles;
        }
        WriteGameRecord(&g_GameRecord);
        return SCENE_SELECT;
    }
    case GAMEMODE_CONSTRUCTION: {
        // A test play returns to the editor before the stage number, the actors or the records are
        // touched.
        if (g_bTestPlay) return SCENE_EDIT;
        if (!g_StageFileInfo.m_bSeries) return SCENE_SELECT;
        const int before = g_nStage;
        g_nStage = m_nNextStage;
        if (g_nStage > 9) {
            SaveBest();
            return SCENE_SELECT;
        }
        ClearActors(1);
        // The base name ends in a dot: the series number goes before it.
        std::string base(g_StageFileInfo.m_szPlayBase, strnlen(g_StageFileInfo.m_szPlayBase, GAME_PATH_SIZE));
        if (!base.empty()) base.pop_back();
        const bool named = FormatPlayFile("%s-%d.%s", base.c_str(), g_nStage, "stg7k");
        if (named && FindAndLoadStage(g_szPlayFile)) {
            EmptyReplays();
            return SCENE_PLAY;
        }
        SaveBest();
        g_nStage = before;
        return SCENE_SELECT;
    }
    case GAMEMODE_REPLAY:
        return SCENE_PLAY;
    default:
        return SCENE_SELECT;
    }
}

// World and construction modes compare the running score, single mode the clear percentage of this
// stage. An equal result is also written, and a test play leaves all records alone.
void PlayScene::SaveBest() {
    if (g_bTestPlay) return;
    switch (g_nGameMode) {
    case GAMEMODE_WORLD: {
        const int w = RecordIndex(g_nWorld);
        if (w >= 0 && g_nScore >= g_GameRecord.m_nWorldBest[w]) {
            g_GameRecord.m_nWorldBest[w] = g_nScore;
            WriteGameRecord(&g_GameRecord);
        }
        break;
    }
    case GAMEMODE_SINGLE: {
        const int s = RecordIndex(g_nStage);
        if (s >= 0 && g_nClearPercent >= g_GameRecord.m_nSingleBest[s]) {
            g_GameRecord.m_nSingleBest[s] = g_nClearPercent;
            WriteGameRecord(&g_GameRecord);
        }
        break;
    }
    case GAMEMODE_CONSTRUCTION:
        if (g_nScore >= g_StageFileInfo.m_nPlayBest) {
            g_StageFileInfo.m_nPlayBest = g_nScore;
            WriteStageBestScore(&g_StageFileInfo);
        }
        break;
    default:
        break;
    }
}
