/*
 * Files the player's action pages as records on five lists and runs them. AddActionByButton
 * chooses the list from the key number and AddActionRecord builds the record. DoActions then goes
 * over the lists twice, runs down cool-downs, starts idle records whose button and life cost allow
 * it, and passes each record to the handler for its kind. Handlers count nRemain down while they
 * move the player or emit shots, characters and items. Shots, summons and the sword also mark
 * their list busy until the pose in the player's animation ends.
 */
#include <cstring>

#include "app/shell_services.h"
#include "play/emitters.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"

namespace {

bool IsFirstPassKind(int kind) { return kind == 12 || kind == 13; }

// Kinds that only one list may run at a time (shot, summon, sword).
bool IsExclusiveKind(int kind) { return kind == 1 || kind == 3 || kind == 11; }

// A record of a button trigger (1-4 once filed) and whether its button is down.
bool IsButtonTrigger(const ActionRecord* r) { return r->page.m_nKey >= 1 && r->page.m_nKey <= 4; }
// Automatic records and a null input read as not pressed. Keys 5-8 would too, which is why
// AddActionRecord renumbers them.
bool ButtonDown(const ActionRecord* r, const InputState* input) {
    return input && IsButtonTrigger(r) && (input->wButton & play::Bit(r->page.m_nKey)) != 0;
}

// The steps of a running action on which a repeated effect happens.
bool OnUseStep(const ActionRecord* r) { return play::CMod(r->nRemain, r->nUseStep) == 0; }

int ListIndex(const ActionRecord* r) { return play::Clamp(r->nList, 0, PLAYER_LISTS - 1); }

// Shot, summons and sword: the action pose, the list busy, walking off.
void StartActionPose(Player* p, const ActionRecord* r, int pattern) {
    Anime_Set(&p->m_Sprite.anime, pattern);
    p->m_bListBusy[ListIndex(r)] = 1;
    p->m_bWalking = 0;
}

int PlayerActNone(Player*, ActionRecord*, InputState*) { return 0; }

int PlayerActShot(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        // nRemain counts down, so a use of 9 with a step of 3 fires at 9, 6 and 3.
        if (OnUseStep(r)) {
            StartActionPose(p, r, PLAYER_SHOT);
            PlayActionSound(r->page.m_nGraphic);
            EmitShots(p->m_pShotList.get(), p, r, nullptr);
        }
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActCharaSummon(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        if (OnUseStep(r)) {
            StartActionPose(p, r, PLAYER_SHOT);
            PlayActionSound(0);
            EmitCharacters(p, r, nullptr);
        }
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActItemSummon(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        if (OnUseStep(r)) {
            StartActionPose(p, r, PLAYER_SHOT);
            PlayActionSound(0);
            EmitItems(p, r, nullptr);
        }
        r->nRemain -= 1;
    }
    return 0;
}

// One record covers the whole jump: nRemain stays up from take-off to landing while m_nJumpHold
// counts the calls with the button held. m_bJumpHandled lets a single jump record act in each
// DoActions call.
int PlayerActJump(Player* p, ActionRecord* r, InputState* input) {
    if (p->m_bFly || p->m_bJumpHandled || r->nRemain <= 0) return 0;

    const int n = g_StageHeader.m_nSubSteps;
    const int apex = FramesToApex(r->dSpeed);
    const int subStep = g_lpPlayScene ? g_lpPlayScene->m_nSubStep : 0;
    const bool automatic = !IsButtonTrigger(r);
    const bool down = ButtonDown(r, input);
    const bool held = automatic || down;

    if (held && !p->m_bJumpForbidden) {
        const int c = ++p->m_nJumpHold;
        const bool rising = !p->m_bRiseEnded || p->m_bRiding;
        if (c >= apex && rising && p->m_bJumpReady && !p->m_bHeadBump && (p->m_dVY < 0 || p->m_bRiding)) {
            // The rise is used up.
            p->m_bJumpReady = 0;
            p->m_bRiseEnded = 1;
        } else if (!p->m_bFalling && c <= n && rising && p->m_bJumpReady && !p->m_bHeadBump && !p->m_bKnockedBack) {
            // With 4 sub-steps, the first 4 held calls set the take-off speed again. From a ride,
            // take-off waits for the last sub-step and gets 2 percent more, so -8 becomes about
            // -8.16.
            p->m_bJumped = 1;
            if (!p->m_bRiding) {
                p->m_dVY = r->dSpeed;
            } else if (subStep == n) {
                p->m_dVY = r->dSpeed * 1.0199999809265137;
                p->m_bRiding = 0;
            }
            if (subStep == n) PlaySe(SOUND_JUMP);
        }
    } else {
        // Let go early: a low jump.
        if (p->m_nJumpHold > 0 && p->m_nJumpHold < apex && !p->m_bRiseEnded && !p->m_bHeadBump && !p->m_bJumpForbidden &&
            !p->m_bKnockedBack) {
            p->m_bRiding = 0;
            // Negative is upward: -4 drops to -1.2. m_bRiseEnded keeps the cut from being applied
            // twice in one jump.
            if (p->m_dVY < 0) p->m_dVY *= 0.3;
            p->m_bRiseEnded = 1;
        }
        p->m_nJumpHold = 0;
        p->m_bJumpReady = 1;
        p->m_bHeadBump = 0;
    }

    if (p->IsStanding()) {
        auto reset = [p] {
            p->m_nJumpHold = 0;
            p->m_bJumpReady = 1;
            p->m_bHeadBump = 0;
            p->m_bKnockedBack = 0;
        };
        if (automatic) reset();
        // An automatic jump ends on landing, a button jump only once the button is also up. Until
        // then an unbroken hold carries m_nJumpHold past n, which keeps the take-off branch shut.
        if (p->m_dVY >= 0) {
            if (automatic) {
                r->nRemain = 0;
            } else if (!down) {
                reset();
                r->nRemain = 0;
            }
        }
    }
    p->m_bJumpHandled = 1;
    return 0;
}

int PlayerActMove(Player* p, ActionRecord* r, InputState*) {
    const int dir = r->page.m_nDirection;
    // Directions 4 and 5 need flight; on foot the record ends at once.
    if (!p->m_bFly && (dir == 4 || dir == 5)) {
        r->nRemain = 0;
        return 0;
    }
    if (r->nRemain > 0) {
        p->Accelerate(r);
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActAccelMove(Player* p, ActionRecord* r, InputState*) {
    const int dir = r->page.m_nDirection;
    if (!p->m_bFly && (dir == 4 || dir == 5)) {
        r->nRemain = 0;
        return 0;
    }
    if (r->nRemain > 0) {
        p->AccelerateToCap(r);
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActWarp(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        if (p->TeleportRelative(r, p)) PlaySe(SOUND_INVISIBLE);
        else PlaySoundThrottled(SOUND_ERROR, &p->m_nSoundTimer);
        // One try per use, whether or not the warp succeeded.
        r->nRemain = 0;
    }
    return 0;
}

int PlayerActTransparent(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        if (r->nRemain == r->nUseLen) PlaySe(SOUND_INVISIBLE);
        // DoActions clears this flag at its start, so it is set again on each call for as long as
        // the action lasts.
        p->m_bActTransparent = 1;
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActTurnAround(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        if (OnUseStep(r)) {
            p->m_nFacing = p->m_nFacing == 1 ? 0 : 1;
            // Saved as well, or RestoreFacing in PlayerActMoveKeysOff would undo the turn.
            p->SaveFacing();
        }
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActSword(Player* p, ActionRecord* r, InputState*) {
    if (r->nRemain > 0) {
        // nRemain keeps counting for the whole use, but the sword is made once. DoActions clears
        // bOnce when a new use starts.
        if (!r->bOnce) {
            r->bOnce = 1;
            StartActionPose(p, r, PLAYER_SWORD);
            PlaySe(SOUND_SWORD);
            r->page.m_nGraphic = 1;
            r->page.m_nPierceBlock = 1;
            // The attached sword: a shot that follows the player.
            ShotRecord bytes;
            static_assert(sizeof(bytes.b) == 20);
            // Copies 20 bytes of the page from m_nGraphic onward, so the page's fields from there
            // must keep the layout of a shot record. Graphic and pierce are set first so that the
            // copy includes them; they change the record's own page, not the one it was filed
            // from.
            std::memcpy(bytes.b, &r->page.m_nGraphic, sizeof(bytes.b));
            if (g_lpPlayScene) {
                Shot sword;
                sword.Init(g_lpPlayScene->m_nShotSerial, p, 11, &bytes, 0, 0, 0, 0);
                if (p->m_pShotList) AddShotToList(p->m_pShotList.get(), sword);
                g_lpPlayScene->m_nShotSerial += 1;
            }
        }
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActMoveKeysOff(Player* p, ActionRecord* r, InputState* input) {
    if (r->nRemain > 0) {
        p->m_bMoveKeysOff = 1;
        if (!r->bOnce) {
            r->bOnce = 1;
            p->Stop();
            p->RestoreFacing();
            if (input) Input_Init(input);
        }
        r->nRemain -= 1;
    }
    return 0;
}

int PlayerActActionKeysOff(Player* p, ActionRecord* r, InputState* input) {
    if (r->nRemain > 0) {
        p->m_bActionKeysOff = 1;
        // Repeated on each call, because the second pass of DoActions reads the same input. A jump
        // whose button now reads as up is cut short like one let go early.
        if (input) Input_ClearButtons(input);
        r->nRemain -= 1;
    }
    return 0;
}

void RunHandler(Player* p, ActionRecord* r, InputState* input) {
    const PlayerActionFn none = PlayerActNone;
    play::TableAt(g_PlayerActionTable, r->page.m_nKind, none)(p, r, input);
}

} // namespace

// Indexed by kind, so the order is fixed: the kind numbers tested elsewhere, such as 2 for the
// jump and 11 for the sword, rely on it. RunHandler falls back to PlayerActNone for a kind outside
// the table.
const PlayerActionFn g_PlayerActionTable[14] = {
    PlayerActNone,        PlayerActShot,        PlayerActJump,      PlayerActCharaSummon, PlayerActItemSummon,
    PlayerActMove,        PlayerActMove,        PlayerActAccelMove, PlayerActWarp,        PlayerActTransparent,
    PlayerActTurnAround,  PlayerActSword,       PlayerActMoveKeysOff, PlayerActActionKeysOff,
};

// Keys 1-4 replace the list of that button, while 5-8 add to it: key 6 joins list 1 beside key 2.
// For the automatic list, -2 replaces and -1 adds. Other keys are ignored.
void Player::AddActionByButton(const ActionPage& page, const InputState* input) {
    const int t = page.m_nKey;
    auto clear = [this](int list) {
        if (m_pActionList[list]) m_pActionList[list]->clear();
    };
    if (t >= 1 && t <= 4) {
        clear(t - 1);
        AddActionRecord(page, t - 1, input);
    } else if (t >= 5 && t <= 8) {
        AddActionRecord(page, t - 5, input);
    } else if (t == -2) {
        clear(4);
        AddActionRecord(page, 4, input);
    } else if (t == -1) {
        AddActionRecord(page, 4, input);
    }
}

int Player::AddActionRecord(const ActionPage& page, int list, const InputState* input) {
    if (list < 0 || list >= PLAYER_LISTS) return 0;
    ActionRecord rec{};
    rec.page = page;
    if (rec.page.m_nKey >= 5 && rec.page.m_nKey <= 8) rec.page.m_nKey = static_cast<int8_t>(rec.page.m_nKey - 4);
    BuildActionTimes(&rec, rec.page);
    rec.nList = list;

    // A button already down when the record is filed must not set it off.
    if (ButtonDown(&rec, input)) rec.bWaitRelease = 1;
    // With nRemain at 1, DoActions takes the jump as running and skips the start step, so no life
    // is charged for it.
    if (rec.page.m_nKind == 2) rec.nRemain = 1;  // the free first jump
    if (rec.page.m_nKind == 3) rec.page.m_nSpeed = 1;
    if (list < 4) rec.nCoolDown = COOLDOWN_IDLE;

    if (!m_pActionList[list]) m_pActionList[list].Make();
    play::PoolList<ActionRecord>& records = *m_pActionList[list];
    if (IsFirstPassKind(rec.page.m_nKind)) records.push_front(rec);
    else records.push_back(rec);
    return static_cast<int>(records.size());
}

int Player::DoActions(InputState* input) {
    m_bActTransparent = 0;
    m_bMoveKeysOff = 0;
    m_bActionKeysOff = 0;
    m_bJumpHandled = 0;

    // Kinds 12 and 13 first, so that their key blocks hold for the rest.
    for (int pass = 0; pass < 2; ++pass) {
        for (int list = 0; list < PLAYER_LISTS; ++list) {
            if (!m_pActionList[list]) continue;
            for (ActionRecord& rec : *m_pActionList[list]) {
                const int kind = rec.page.m_nKind;
                if (IsFirstPassKind(kind) != (pass == 0)) continue;

                // The cool-down runs alongside the action. From 3 it goes to 2, 1 and then idle,
                // and on that third call a record with nRemain 0 may start again.
                if (rec.nCoolDown != COOLDOWN_IDLE) {
                    rec.nCoolDown -= 1;
                    if (rec.nCoolDown <= 0) rec.nCoolDown = 0;
                    if (rec.nCoolDown == 0) rec.nCoolDown = COOLDOWN_IDLE;
                }
                if (rec.nCoolDown != COOLDOWN_IDLE || rec.nRemain > 0) {
                    RunHandler(this, &rec, input);
                    continue;
                }

                // Idle: a button list needs its button pressed afresh.
                if (list < 4) {
                    const bool down = ButtonDown(&rec, input);
                    // Holds the record back until an idle call finds the button up. Once cleared,
                    // a button kept down starts the next use as soon as the last one is over.
                    if (rec.bWaitRelease) {
                        if (down) continue;
                        rec.bWaitRelease = 0;
                    }
                    if (!down) continue;
                }

                if (IsExclusiveKind(kind)) {
                    bool busy = false;
                    // A list's own flag does not block it, so one list can start a new pose while
                    // its last is still showing.
                    for (int other = 0; other < PLAYER_LISTS; ++other) {
                        if (other != list && m_bListBusy[other]) busy = true;
                    }
                    if (busy) continue;
                }

                const int cost = rec.page.m_nLifeCost;
                // The comparison is strict, so an action cannot spend the last point: life 3
                // refuses a cost of 3 and accepts 2. Life 255 passes at any cost.
                if (static_cast<uint8_t>(m_Def.m_nLife) == 255 || m_nLife > cost) {
                    ChangeLife(-cost);
                    rec.nRemain = rec.nUseLen;
                    rec.nCoolDown = rec.nInterval;
                    rec.bOnce = 0;
                } else if (list < 4) {
                    PlaySoundThrottled(SOUND_ERROR, &m_nSoundTimer);
                }
                RunHandler(this, &rec, input);
            }
        }
    }

    m_nSoundTimer += 1;
    // No jump record ran, so the hold state is reset here and the next press counts from 1.
    if (!m_bJumpHandled) {
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bHeadBump = 0;
    }

    // The action pose is about to jump back to stand: every list is free again.
    if (Anime_PeekNext(&m_Sprite.anime) == ANIME_JUMP) {
        // Draw steps the animation, so the lists stay busy for as many drawn frames as the pose
        // lasts.
        Anime_Set(&m_Sprite.anime, PLAYER_STAND);
        for (auto& busy : m_bListBusy) busy = 0;
    }
    return 0;
}

void AddShotToList(ShotList* list, const Shot& shot) {
    if (!list) return;
    list->push_back(shot);  // the copy starts without a hit list
    Shot& stored = list->back();
    stored.CreateHitList();
    // The team list keeps the address of the stored copy, not of the argument, which may be a
    // local as in PlayerActSword. The stored shot therefore has to stay in place while the team
    // list refers to it.
    if (g_lpPlayScene) TeamShots(g_lpPlayScene, stored.m_nTeam).push_back(&stored);
}
