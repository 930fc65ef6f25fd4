// The characters other than the player: set-up from a cell's definition,
// the activation rules, the per-sub-step action pass (territory, mover,
// action cycles), the position fixes and moves, and the drawing of a
// character and of its dying animation.
#include "play/enemy.h"

#include <new>

#include "app/system_ini.h"
#include "host/core/host.h"
#include "platform/gfx/gfx.h"
#include "platform/log/log.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"

using play::Trunc;

CharacterList* g_lpCharacterList = nullptr;

void DestroyCharacterList() {
    delete g_lpCharacterList;
    g_lpCharacterList = nullptr;
    if (g_lpPlayScene) g_lpPlayScene->CharactersChanged();
}

namespace {

// Frees the list at exit when shutdown did not.
struct CharacterListHolder {
    ~CharacterListHolder() { DestroyCharacterList(); }
} g_CharacterListHolder;

// The characters' animation: 0 still, 1 walk, 2 action (wind-up pose 2, then
// the action pose 3, then back to still).
enum EnemyPattern { ENEMY_STILL = 0, ENEMY_WALK = 1, ENEMY_ACTION = 2 };
const AnimeCell kStill[] = {{0, 2147483647, 1}, {ANIME_LOOP, 0, 1}};
const AnimeCell kWalk[] = {{0, 15, 1}, {1, 15, 1}, {ANIME_LOOP, 0, 1}};
const AnimeCell kAction[] = {{2, 30, 0}, {3, 30, 0}, {ANIME_JUMP, ENEMY_STILL, 0}};
const AnimeCell* const kEnemyAnime[3] = {kStill, kWalk, kAction};

// Kinds whose handlers wind up for up to 30 frames before the first effect.
bool WindsUp(int kind) { return kind == 1 || kind == 3 || kind == 4; }

// A scale as sizes apply it: below 1 counts as 1.
int AppliedScale(int scale) { return scale < 1 ? 1 : scale; }

// The world boxes of the two hit boxes from the position (as the player's).
void UpdateHitBoxesX(Character* c) {
    const int x = Trunc(c->m_dX);
    for (HitBox* b : {&c->m_HitA, &c->m_HitB}) {
        b->box.x0 = x + b->dx;
        b->box.x1 = b->box.x0 + b->w - 1;
    }
}
void UpdateHitBoxesY(Character* c) {
    const int y = Trunc(c->m_dY);
    for (HitBox* b : {&c->m_HitA, &c->m_HitB}) {
        b->box.y0 = y + b->dy;
        b->box.y1 = b->box.y0 + b->h - 1;
    }
}

void SetBox(HitBox* b, int dx, int dy, int w, int h) {
    b->dx = b->bdx = dx;
    b->dy = b->bdy = dy;
    b->w = b->bw = w;
    b->h = b->bh = h;
}

// The character sheet of a picture 0-51 for a facing; -1 outside the sheets.
int CharaSheet(int image, int facing) {
    if (image < 0 || image > 51) return -1;
    const int sheet = SURFACE_CHARA1 + 2 * (image / 13) + facing;
    if (sheet < SURFACE_CHARA1 || sheet > SURFACE_CHARA4_REV) return -1;
    return sheet;
}

// A table entry by a kind byte from the stage; out of range gives null and
// one debug-log line per table.
template <class Fn, size_t N>
Fn LookUp(const Fn (&table)[N], int i, bool* logged, const char* what) {
    if (i < 0 || static_cast<size_t>(i) >= N) {
        if (!*logged) {
            *logged = true;
            DebugLogF("play: %s %d out of range", what, i);
        }
        return nullptr;
    }
    static const Fn kNone = nullptr;
    return play::TableAt(table, i, kNone);
}

bool g_bMoveTypeLogged = false;
bool g_bActionKindLogged = false;

} // namespace

Enemy* FindCharacter(int serial) {
    if (!g_lpCharacterList) return nullptr;
    for (Enemy& e : *g_lpCharacterList)
        if (e.m_nSerial == serial) return &e;
    return nullptr;
}

int CountDown(int32_t* n) {
    // The same as decrementing first, without underflow at the int minimum.
    if (*n <= 1) {
        *n = 0;
        return 1;
    }
    *n -= 1;
    return 0;
}

// ---- set-up ----------------------------------------------------------------------

void Enemy::SetParameter(int serial, const CharaDef* def, const Item* item) {
    if (def) {
        CharaDef d = *def;
        if (d.m_nScale == 0) d.m_nScale = 1;
        ResetParam(&d);
    } else {
        ResetParam(nullptr);
    }

    // Byte 5 of 1 is a solid character: a full 32 x 32 body. Other non-zero
    // values (not offered by the editor) keep the small body but take the
    // solid hit boxes.
    const int solid = m_Def.m_bSolid;
    const bool solidBody = solid == 1;
    Setup(2, serial, m_Def.m_nTeam, m_Def.m_nGraphic, kEnemyAnime, 3, ENEMY_STILL, solidBody ? 0 : 8,
          solidBody ? 0 : 2, solidBody ? 32 : 16, solidBody ? 32 : 30, 32, 32, m_Def.m_nFacing, m_Def.m_nFlight, 1);

    SetBox(&m_HitA, 2, 8, 12, 22);
    if (solid != 0) SetBox(&m_HitB, 0, 0, 32, 32);
    else SetBox(&m_HitB, 0, 0, 16, 30);
    SetScale(m_Def.m_nScale, 1);

    m_dSpeed = 0;
    m_dChargeVX = m_dChargeVY = 0;
    m_bState = 0;
    m_nLegCount = 0;
    m_bTerritoryLatch = 0;
    m_nTerritoryDist = 0;
    m_nTerritoryType = 0;
    m_nMoveSpan = 0;

    m_Item = item ? *item : Item();

    // Group byte: 0-2 and 3-5 no group (modes A, B), 6-65 and 66-125 groups
    // 1-20 (modes A, B), each with the axis choice of the in-view test;
    // 126 and anything above runs always, with no group.
    const int g = static_cast<uint8_t>(m_Def.m_nGroup);
    int group = 0, axis = 0;
    if (g <= 2) {
        m_nTriggerMode = 0;
        axis = g;
    } else if (g <= 5) {
        m_nTriggerMode = 1;
        axis = g - 3;
    } else if (g <= 65) {
        m_nTriggerMode = 0;
        group = (g - 6) / 3 + 1;
        axis = (g - 6) % 3;
    } else if (g <= 125) {
        m_nTriggerMode = 1;
        group = (g - 66) / 3 + 1;
        axis = (g - 66) % 3;
    } else {
        m_nTriggerMode = 2;
        axis = 3;
    }
    m_dwGroupBits = group != 0 ? play::Bit(group) : 0;
    m_bSkipViewX = (axis == 2 || axis == 3) ? 1 : 0;
    m_bSkipViewY = (axis == 1 || axis == 3) ? 1 : 0;
    m_bInView = 0;

    m_dwSwitchMask = m_Def.m_nSwitch != 0 ? play::Bit(m_Def.m_nSwitch) : 0;
    m_dSubSpeed = 0;
    m_bActivated = 0;
    m_bJumpedOnce = 0;

    Anime_Set(&m_Sprite.anime, m_bFly ? ENEMY_STILL : ENEMY_WALK);
}

void Enemy::SetScale(int newScale, int oldScale) {
    newScale = AppliedScale(newScale);
    oldScale = AppliedScale(oldScale);
    if (newScale == oldScale) return;
    GameObject::SetScale(newScale, oldScale);
    for (HitBox* b : {&m_HitA, &m_HitB}) {
        if (m_Def.m_bSolid != 0) {
            b->dx = 0;
            b->dy = 0;
            b->w = m_nBodyW;
            b->h = m_nBodyH;
        } else {
            b->dx = b->bdx * newScale;
            b->dy = b->bdy * newScale;
            b->w = b->bw * newScale;
            b->h = b->bh * newScale;
        }
    }
    UpdateHitBoxesX(this);
    UpdateHitBoxesY(this);
}

void Enemy::SetPos(int column, int row, int bClamp) {
    (void)bClamp;
    const int padX = g_lpPlayScene ? g_lpPlayScene->m_ScrollX.nPad : 0;
    const int padY = g_lpPlayScene ? g_lpPlayScene->m_ScrollY.nPad : 0;
    m_dX = (column + padX) * 32 + m_Sprite.nBaseOffX + 0.5;
    m_dY = (row + padY) * 32 + m_Sprite.nBaseOffY;
    KeepAnchor(m_Def.m_nScale, 1);
    FixX();
    FixY();
}

void Enemy::SetSpeed() {
    const double cap = g_StageHeader.m_dSpeedCap;
    m_dSpeed = play::Clamp(play::SafeDiv(m_Def.m_nSpeed, g_StageHeader.m_dSubSteps), -cap, cap);
    m_dSubSpeed = play::Clamp(play::SafeDiv(m_Def.m_nSubSpeed, g_StageHeader.m_dSubSteps), -cap, cap);
    const int n = g_StageHeader.m_nSubSteps;
    const double perFrame = n * m_dSpeed;
    const int range = m_Def.m_nMoveRange;
    const int r = range * 32;

    DecodeCondition(&m_nTerritoryDist, &m_nTerritoryType, m_Def.m_nTerritory);

    switch (m_Def.m_nMoveType) {
    case 3:
    case 6:
    case 11:
        // The drawn frames of one leg. The boss (11) takes the absolute value
        // as well, so a negative speed does not give a negative span.
        if (m_dSpeed != 0 && range != 0) {
            const int legs = Trunc(r / perFrame);
            m_nMoveSpan = ((legs < 0 ? -legs : legs) + 1) * n;
        }
        break;
    case 4:
    case 7:
        if (range != 0) m_nMoveSpan = r * n;
        break;
    case 8:
        if (range != 0) {
            m_nMoveSpan = r * n;
            if (m_nFacing == 1) {
                m_dY += r;
                m_nWavePhase = m_nLegCount = 0;
            } else {
                m_dY -= r;
                m_nWavePhase = m_nLegCount = 180 * n;
            }
            m_nCircleDirX = m_dSpeed < 0 ? -1 : 1;
            m_nCircleDirY = 1;
            FixY();
        }
        break;
    default: break;
    }
}

void Enemy::MakeActionList() {
    try {
        m_lpActions.Make();
    } catch (const std::bad_alloc&) {
        DebugLog("err");
        MemoryErrBox();
        host::PostMessage(WM_CLOSE);
        return;
    }
    const int n30 = 30 * g_StageHeader.m_nSubSteps;
    for (const ActionPage& page : m_Def.m_Pages) {
        if (page.m_nKind == 0) continue;
        ActionRecord rec{};
        rec.page = page;
        BuildActionTimes(&rec, page);
        DecodeCondition(&rec.nCondDist, &rec.nCondType, page.m_nTerritory);
        rec.nList = 0;

        // The first cycle of a winding-up kind starts 30 frames early, so the
        // first effect falls on the page's timing.
        if (WindsUp(page.m_nKind)) {
            const int old = rec.nCoolDown;
            rec.nCoolDown -= n30;
            if (g_SystemIni.nValue[INI_FIRSTCYCLE] == 0) {
                if (rec.nCoolDown < 0) {
                    // Less than the wind-up is left: the cycle is already running.
                    rec.nRemain = rec.nUseLen + old;
                    rec.nCoolDown = rec.nInterval - n30;
                    if (rec.nInterval < n30 && page.m_nTiming >= page.m_nInterval)
                        rec.nExtra = -6 * g_StageHeader.m_nSubSteps;
                }
            } else if (rec.nCoolDown < 0) {
                const int c = rec.nCoolDown;
                rec.nRemain = -c;
                rec.nCoolDown = rec.nInterval - c;
            }
        }
        if (page.m_nKind == 3) rec.page.m_nSpeed = 1;
        try {
            m_lpActions->push_back(rec);
        } catch (const std::bad_alloc&) {
            DebugLog("err");
            MemoryErrBox();
            host::PostMessage(WM_CLOSE);
            return;
        }
    }
}

// ---- conditions and activation ---------------------------------------------------

void Enemy::DecodeCondition(int32_t* dist, int32_t* type, int b) {
    const int u = static_cast<uint8_t>(b);
    if (u == 0) {
        *type = 0;
        *dist = 0;
    } else if (u == 255) {
        *type = 1;
        *dist = 0;
    } else if (u == 254) {
        *type = 2;
        *dist = 0;
    } else if (u <= 11) {
        *type = 3;
        *dist = (u - 1) * 32;
    } else if (u <= 22) {
        *type = 4;
        *dist = (u - 12) * 32;
    } else if (u <= 32) {
        *type = 5;
        *dist = (u - 22) * 32;
    } else if (u <= 127) {
        *type = 6;
        *dist = (u - 32) * 32;
    }
    // 128-253 leave both as they were.
}

int Enemy::TestCondition(const Player* player, int32_t* latch, int dist, int type) const {
    if (latch && *latch) return 1;
    bool met = false;
    bool latches = false;
    const bool ridden = player && player->m_bRiding && player->m_nRideSerial == m_nSerial;
    switch (type) {
    case 0:
        met = true;
        latches = true;
        break;
    case 1:
        met = ridden;
        break;
    case 2:
        met = ridden;
        latches = true;
        break;
    case 3:
    case 4:
        met = IsInReach(player, dist, dist, type) != 0;
        latches = type == 4;
        break;
    case 5:
    case 6:
        // Ahead of the character only.
        met = (m_nFacing == 1 ? IsInReach(player, 0, dist, type) : IsInReach(player, dist, 0, type)) != 0;
        latches = type == 6;
        break;
    default:
        return 0;
    }
    if (met && latches && latch) *latch = 1;
    return met ? 1 : 0;
}

int Enemy::TestAction(const Player* player, ActionRecord* rec) {
    if (rec->nRemain > 0 && rec->bStarted) return 1;
    if (TestCondition(player, &rec->bLatch, rec->nCondDist, rec->nCondType)) {
        rec->bStarted = 1;
        return 1;
    }
    return 0;
}

int Enemy::CheckSwitch(uint32_t* groupBits) {
    if (IsOnScreenAxis(m_bSkipViewX, m_bSkipViewY)) {
        if (groupBits) *groupBits |= m_dwGroupBits;
        m_bInView = 1;
        return 1;
    }
    m_bInView = 0;
    return 0;
}

int Enemy::CheckTrigger(uint32_t groupBits) {
    const bool runs = m_bInView || (m_dwGroupBits & groupBits) != 0 ||
                      (!m_bFly && (m_bJumped || (m_bActivated && m_bFalling)));
    if (!runs) return 0;
    m_bActivated = 1;
    // Mode B: once seen, it counts as in view for good.
    if (m_nTriggerMode == 1) m_bSkipViewX = m_bSkipViewY = 1;
    return 1;
}

// ---- the action pass -------------------------------------------------------------

int Enemy::DoActions(Player* player, ShotList* shots) {
    m_dVX = 0;
    if (m_bFly) m_dVY = 0;

    // Territory: movement (and the territory-bound flight and transparency)
    // only while the condition holds.
    const bool flightByTerritory = m_Def.m_nFlight == 4;
    const bool hiddenByTerritory = m_Def.m_nTransparent == 2;
    if (TestCondition(player, &m_bTerritoryLatch, m_nTerritoryDist, m_nTerritoryType)) {
        if (flightByTerritory) {
            m_bFly = 0;
            if (Anime_GetPattern(&m_Sprite.anime) == ENEMY_STILL) Anime_Set(&m_Sprite.anime, ENEMY_WALK);
        }
        if (hiddenByTerritory) m_bTransparent = 0;
        if (EnemyMoveFn move = LookUp(g_EnemyMoveTable, m_Def.m_nMoveType, &g_bMoveTypeLogged, "movement type"))
            move(this, player);
    } else {
        if (flightByTerritory) {
            m_bFly = 1;
            if (Anime_GetPattern(&m_Sprite.anime) == ENEMY_WALK) Anime_Set(&m_Sprite.anime, ENEMY_STILL);
        }
        if (hiddenByTerritory) m_bTransparent = 1;
    }

    m_bActTransparent = 0;
    int result = 0;
    if (m_lpActions) {
        const int n = g_StageHeader.m_nSubSteps;
        for (ActionRecord& rec : *m_lpActions) {
            const int kind = rec.page.m_nKind;
            // A kind outside the table does nothing at all.
            EnemyActionFn handler = LookUp(g_EnemyActionTable, kind, &g_bActionKindLogged, "action kind");
            if (!handler) continue;
            if (!TestAction(player, &rec)) continue;
            if (rec.nReady == 0 && CountDown(&rec.nCoolDown)) rec.nReady = 1;
            if (rec.nReady != 0 && rec.nRemain <= 0) {
                // A new cycle.
                rec.nReady = 0;
                if (WindsUp(kind)) {
                    rec.nRemain = rec.nUseLen + (rec.nInterval < 30 * n ? rec.nInterval : 30 * n);
                    rec.nCoolDown = rec.nInterval;
                    if (rec.nExtra != 0) {
                        rec.nRemain += rec.nExtra;
                        rec.nExtra = 0;
                    }
                } else if (kind == 2 && !m_bJumpedOnce) {
                    rec.nRemain = rec.nUseLen;
                    rec.nCoolDown = rec.nInterval;
                } else {
                    if (ChangeLife(-static_cast<int>(rec.page.m_nLifeCost))) result = 1;
                    rec.nRemain = rec.nUseLen;
                    rec.nCoolDown = rec.nInterval;
                }
            }
            if (handler(this, &rec, player, shots)) result = 1;
        }
    }

    if (Anime_GetPattern(&m_Sprite.anime) == ENEMY_ACTION && Anime_PeekNext(&m_Sprite.anime) == ANIME_JUMP)
        Anime_Set(&m_Sprite.anime, m_bFly ? ENEMY_STILL : ENEMY_WALK);
    return result;
}

// ---- position fixes and moves ----------------------------------------------------

int Enemy::FixX() {
    const int r = ClampX(2);
    m_dRight = m_dX + m_nBodyW - 1;
    UpdateHitBoxesX(this);
    CalcCellsX();
    return r;
}

int Enemy::FixY() {
    const int r = ClampY(2);
    m_dBottom = m_dY + m_nBodyH - 1;
    UpdateHitBoxesY(this);
    CalcCellsY();
    return r;
}

int Enemy::MoveX() {
    if (m_dPushX != 0) {
        m_dVX = m_dPushX;
    } else if (m_dAX != 0) {
        ApplyFriction(&m_dAX);
        m_dVX += m_dAX;
    }
    const int r = MoveXBySpeed(2);
    FixX();
    // At the edge of the padded map it leaves for good.
    return r == 3 ? 4 : r;
}

int Enemy::MoveY() {
    ApplyPushY();
    if (m_dPushY == 0 && m_bFly && m_dAY != 0) {
        ApplyFriction(&m_dAY);
        m_dVY += m_dAY;
    }
    const int r = MoveYBySpeed(2);
    FixY();
    if (m_bFly) {
        if (r == 3 || r == 6) return 8; // removed at the top or bottom of the padded map
    } else if (r == 5 || r == 6) {
        return 7; // fell out of the stage
    }
    return r;
}

// ---- drawing -------------------------------------------------------------------

void Enemy::Draw(SD* target, int still) {
    const int value = still ? Anime_Get(&m_Sprite.anime) : Anime_Step(&m_Sprite.anime);
    if (m_bActTransparent || m_bTransparent) return;

    const int image = m_Sprite.nImage;
    const int sheet = CharaSheet(image, m_nFacing);
    if (sheet < 0 || !target) return;
    int sx = (value + 8 * m_Def.m_bSolid) * 32;
    if (static_cast<uint8_t>(m_Def.m_nLife) == 255) sx += 128;
    const int sy = (image % 13) * 32;
    const SpriteInfo& s = m_Sprite;
    if (m_Def.m_nScale <= 1) {
        const int n = GetCharaSurfaceNo(sheet, 0);
        if (n < 0) return;
        DDBltFast(target, s.nScrL, s.nScrT, s.nDrawW, s.nDrawH, &g_Surface[n], sx, sy, 1);
    } else {
        const int n = GetCharaSurfaceNo(sheet, 1);
        if (n < 0) return;
        DDBltStretch(target, s.nScrL, s.nScrT, s.nDrawW, s.nDrawH, &g_Surface[n], sx, sy, s.nBaseDrawW, s.nBaseDrawH,
                     1);
    }
}

int Enemy::DrawDead(SD* target, int still) {
    if (m_bTransparent) return 1;

    const int image = m_Sprite.nImage;
    const int sheet = CharaSheet(image, m_nFacing);
    const int n = sheet < 0 ? -1 : GetCharaSurfaceNo(sheet, 0);
    if (n >= 0 && target) {
        // Animation value 0 of its strip, unscaled, centred on the sprite,
        // its quarters drifting apart by 4 pixels a frame.
        int sx = 8 * m_Def.m_bSolid * 32;
        if (static_cast<uint8_t>(m_Def.m_nLife) == 255) sx += 128;
        const int sy = (image % 13) * 32;
        const SpriteInfo& s = m_Sprite;
        const int x = s.nScrL + (s.nDrawW >> 1) - (s.nBaseDrawW >> 1);
        const int y = s.nScrT + (s.nDrawH >> 1) - (s.nBaseDrawH >> 1);
        DDBltSplit(target, x, y, s.nBaseDrawW, s.nBaseDrawH, &g_Surface[n], sx, sy, m_nDeathFrames * 4, 1);
    }
    if (still) return 0;
    m_nDeathFrames += 1;
    return m_nDeathFrames > 10 ? 1 : 0;
}

void Enemy::StartAnimation(const ActionRecord* rec) {
    if (Anime_GetPattern(&m_Sprite.anime) == ENEMY_ACTION) return;
    Anime_Set(&m_Sprite.anime, ENEMY_ACTION);
    // Skips what a shortened wind-up leaves out, so the action pose shows
    // when the wind-up ends.
    const int n = g_StageHeader.m_nSubSteps;
    m_Sprite.anime.nCount += play::IDiv(30 * n - rec->nRemain + rec->nUseLen, n);
}

void Enemy::PlaySoundIfNear(const Player* player, int code, int mode) const {
    if (mode == 0) {
        PlayActionSound(code);
    } else if (mode == 1) {
        const bool ahead =
            (m_nFacing == 1 ? IsInReach(player, 0, 1280, 5) : IsInReach(player, 1280, 0, 5)) != 0;
        if (m_bOnScreen || ahead) PlayActionSound(code);
    }
}
