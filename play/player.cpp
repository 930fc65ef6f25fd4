/*
 * Prepares the steered character for a stage, places and resizes it, and draws it. StartStage
 * resets the state from the definition, then chooses the foot or flying form, applies the scale
 * and files the action pages. Placement by cell and switches between walking and flying go through
 * FixX or FixY, which move a following camera and renew the far edges, hit boxes and cells.
 * CalcScreenRect turns position and camera into the screen rectangle that the drawing methods
 * read, so it has to run before them.
 */
#include "play/player.h"

#include <algorithm>
#include <new>

#include "app/shell_services.h"
#include "platform/gfx/gfx.h"
#include "platform/log/log.h"
#include "play/play_math.h"
#include "play/play_scene.h"

using play::Trunc;

Player g_Player;

namespace {

// The player's animation. The character sheet's columns 0-3 are stand, step,
// wind-up and act. Stand holds column 0; walk alternates 0 and 1 every 8
// drawn frames; the sword shows the wind-up for 4 frames and the act for 10,
// shot and summons the wind-up for 4 and the act for 8. Both action patterns
// end in a jump back to stand, which the action pass sees coming and uses to
// free the action lists that were busy.
const AnimeCell kStand[] = {{0, 1, 0}, {ANIME_HOLD, 0, 0}};
const AnimeCell kWalk[] = {{0, 8, 0}, {1, 8, 0}, {ANIME_LOOP, 0, 0}};
const AnimeCell kSword[] = {{2, 4, 0}, {3, 10, 0}, {ANIME_JUMP, PLAYER_STAND, 0}};
const AnimeCell kShot[] = {{2, 4, 0}, {3, 8, 0}, {ANIME_JUMP, PLAYER_STAND, 0}};

// A scale as sizes apply it: below 1 counts as 1.
int AppliedScale(int scale) { return scale < 1 ? 1 : scale; }

// Body, sprite, margin and the two boxes of a form at scale 1.
struct Form {
    int bodyH;
    int sprite;
    int margin;
    int a[4];  // dx, dy, w, h
    int b[4];
};
constexpr Form kFootForm = {24, 32, 8, {0, 0, 16, 16}, {7, 8, 2, 8}};
constexpr Form kFlyForm = {16, 32, 8, {0, 2, 16, 12}, {7, 6, 2, 4}};

void SetBoxX(HitBox* box, int x) {
    box->box.x0 = x + box->dx;
    box->box.x1 = box->box.x0 + box->w - 1;
}

void SetBoxY(HitBox* box, int y) {
    box->box.y0 = y + box->dy;
    box->box.y1 = box->box.y0 + box->h - 1;
}

// The character sheet of a picture number 0-51 for a facing; -1 when the
// numbers would leave the surface table.
int CharaSheet(int image, int facing) {
    if (image < 0 || image > 51) return -1;
    // Each sheet holds 13 pictures and takes two surfaces, one per facing. Picture 14 with facing
    // 1 gives SURFACE_CHARA1 + 1 + 2, and the drawing methods take row 14 % 13 = 1 of it.
    const int sheet = SURFACE_CHARA1 + facing + (image / 13) * 2;
    if (sheet < SURFACE_CHARA1 || sheet > SURFACE_CHARA4_REV) return -1;
    return sheet;
}

} // namespace

const AnimeCell* const g_PlayerAnime[4] = {kStand, kWalk, kSword, kShot};

Player::~Player() { FreeLists(); }

void Player::FreeLists() {
    m_pShotList.reset();
    m_pHitList.reset();
    for (auto& list : m_pActionList) list.reset();
    m_lpContacts.reset();
}

void Player::StartStage(int serial, CharaDef* def) {
    if (def && def->m_nScale == 0) def->m_nScale = 1;
    ResetParam(def);

    Setup(1, serial, m_Def.m_nTeam, m_Def.m_nGraphic, g_PlayerAnime, PLAYER_ANIME_PATTERNS, PLAYER_STAND, 8, 8, 16, 24, 32,
          32, 1, 0, 1);

    m_dWalkSpeed = play::SafeDiv(m_Def.m_nSpeed, g_StageHeader.m_dSubSteps);
    // Rescale 0 leaves the sizes at scale 1, because the SetScale call below enlarges from scale
    // 1. SetScale also needs the base boxes that SetForm writes, so the order matters.
    SetForm(m_Def.m_nFlight, 0);
    m_nFacing = m_nSavedFacing = m_Def.m_nFacing;
    SetScale(m_Def.m_nScale, 1);

    m_dGimmickValue = 0;
    m_bHeadBump = 0;
    m_bJumpForbidden = 0;
    m_nJumpHold = 0;
    m_bMoveKeysOff = 0;
    m_bActionKeysOff = 0;
    m_nGimmickType = 0;
    m_nGimmickTimer = 0;
    m_nSoundTimer = 0;
    for (auto& busy : m_bListBusy) busy = 0;
    m_bJumpReady = 1;
    // DecodeLightByte leaves both values alone for 128 to 253; without the zeroes an earlier
    // stage's light would remain. The cast makes -1 read as 255, which is type 1.
    m_nLightSize = 0;
    m_nLightType = 0;
    DecodeLightByte(static_cast<uint8_t>(m_Def.m_nTerritory), &m_nLightSize, &m_nLightType);

    FreeLists();
    try {
        m_pShotList.Make();
        CreateContacts();
        m_pHitList.Make();
        for (auto& list : m_pActionList) list.Make();
    } catch (const std::bad_alloc&) {
        MemoryErrBox();
        host::PostMessage(WM_CLOSE);
        return;
    }

    // Page order matters: a page with key 1-4 or -2 clears what earlier pages put on its list.
    for (const ActionPage& page : m_Def.m_Pages) AddActionByButton(page, &g_Input);
}

void Player::SetBlockPos(int column, int row) {
    SetBlockX(column);
    SetBlockY(row);
}

void Player::SetBlockX(int column) {
    const int pad = g_lpPlayScene ? g_lpPlayScene->m_ScrollX.nPad : 0;
    // Position at scale 1: column 3 with no pad and a margin of 8 gives 96 + 8 + 0.5 = 104.5,
    // which centres the 16 wide body in its cell. KeepCentreX adapts this to the scale, and FixX
    // comes last so that edges and boxes follow.
    m_dX = ((column + pad) * 32) + m_Sprite.nBaseOffX + 0.5;
    KeepCentreX(AppliedScale(m_Def.m_nScale), 1);
    FixX();
}

void Player::SetBlockY(int row) {
    // Row 2 gives 12 * 32 + 8 = 392. A foot body of 24 then ends at 415, the last pixel of the
    // cell; a flying body of 16 ends at 407, in the middle of it.
    m_dY = ((row + 10) * 32) + m_Sprite.nBaseOffY;
    KeepBottomY(AppliedScale(m_Def.m_nScale), 1);
    FixY();
}

int Player::WarpToRecordPos(const ItemDefData* item) {
    if (!item) return 0;
    if (item->m_nWarpX != -1) SetBlockX(item->m_nWarpX);
    if (item->m_nWarpY != -1) SetBlockY(item->m_nWarpY);
    return 0;
}

int Player::FixX() {
    if (!g_lpPlayScene) return 0;
    ScrollAxis& a = g_lpPlayScene->m_ScrollX;
    if (a.dSpeed == 0 && !a.bFixed) {
        // Puts the body's middle at screen x 320: m_dX 1000 with width 16 gives 688. At m_dX 100
        // the result is -212, and an nMin of 0 stops the camera there.
        a.dPos = m_dX - (320 - (m_nBodyW >> 1));
        if (a.nMin > a.dPos) a.dPos = a.nMin;
        else if (a.nMax <= a.dPos + 640) a.dPos = a.nMax - 640;
    }
    const int r = ClampX(m_bFly ? 0 : 1);
    // Computed after ClampX, so that the edge, boxes and cells match the position it settles on.
    m_dRight = m_dX + m_nBodyW - 1;
    UpdateHitBoxX();
    CalcCellsX();
    return r;
}

int Player::FixY() {
    if (!g_lpPlayScene) return 0;
    ScrollAxis& a = g_lpPlayScene->m_ScrollY;
    if (a.dSpeed == 0 && !a.bFixed) {
        a.dPos = m_dY - (240 - (m_nBodyH >> 1));
        if (a.nMin > a.dPos) a.dPos = a.nMin;
        else if (a.nMax <= a.dPos + 480) a.dPos = a.nMax - 480;
    }
    const int r = ClampY(m_bFly ? 0 : 1);
    m_dBottom = m_dY + m_nBodyH - 1;
    UpdateHitBoxY();
    CalcCellsY();
    return r;
}

void Player::CalcScreenRect() {
    if (!g_lpPlayScene) return;
    const ScrollAxis& ax = g_lpPlayScene->m_ScrollX;
    const ScrollAxis& ay = g_lpPlayScene->m_ScrollY;
    SpriteInfo& s = m_Sprite;

    if (ax.dSpeed != 0 || ax.bFixed) {
        s.nScrL = Trunc(m_dX) - Trunc(ax.dPos) - s.nOffX;
        s.nScrR = s.nScrL + s.nDrawW - 1;
    } else if (ax.dPos <= ax.nMin || ax.nMax <= ax.dPos + 640) {
        s.nScrL = Trunc(m_dX - ax.dPos - s.nOffX);
        s.nScrR = s.nScrL + s.nDrawW - 1;
    } else {
        // A following camera keeps the sprite at the screen centre.
        s.nScrL = 320 - s.nDrawW / 2;
        s.nScrR = s.nDrawW / 2 + 319;
    }

    if (ay.dSpeed != 0 || ay.bFixed) s.nScrT = Trunc(m_dY) - Trunc(ay.dPos) - s.nOffY;
    else s.nScrT = Trunc(m_dY - ay.dPos - s.nOffY);
    s.nScrB = s.nScrT + s.nDrawH - 1;
}

void Player::UpdateHitBoxX() {
    const int x = Trunc(m_dX);
    SetBoxX(&m_HitA, x);
    SetBoxX(&m_HitB, x);
}

void Player::UpdateHitBoxY() {
    const int y = Trunc(m_dY);
    SetBoxY(&m_HitA, y);
    SetBoxY(&m_HitB, y);
}

// Both scales are compared as applied, so going from 0 to 1 changes nothing. The boxes are rebuilt
// from their base values, not multiplied, so repeated changes do not build up.
void Player::SetScale(int newScale, int oldScale) {
    newScale = AppliedScale(newScale);
    oldScale = AppliedScale(oldScale);
    if (newScale == oldScale) return;
    GameObject::SetScale(newScale, oldScale);
    for (HitBox* b : {&m_HitA, &m_HitB}) {
        b->dx = b->bdx * newScale;
        b->dy = b->bdy * newScale;
        b->w = b->bw * newScale;
        b->h = b->bh * newScale;
    }
    UpdateHitBoxX();
    UpdateHitBoxY();
}

// Writes the base values and the values in use. With rescale set, those in use are enlarged while
// the bases stay: at scale 2 a foot body is 32 by 48. Box edges and m_dBottom wait for FixX and
// FixY.
void Player::SetForm(int flight, int rescale) {
    SetMoveType(flight);
    const Form& f = m_bFly ? kFlyForm : kFootForm;

    m_nBodyBaseW = m_nBodyW = 16;
    m_nBodyBaseH = m_nBodyH = f.bodyH;
    m_Sprite.nBaseDrawW = m_Sprite.nDrawW = f.sprite;
    m_Sprite.nBaseDrawH = m_Sprite.nDrawH = f.sprite;
    m_Sprite.nBaseOffX = m_Sprite.nOffX = f.margin;
    m_Sprite.nBaseOffY = m_Sprite.nOffY = f.margin;
    m_HitA.bdx = m_HitA.dx = f.a[0];
    m_HitA.bdy = m_HitA.dy = f.a[1];
    m_HitA.bw = m_HitA.w = f.a[2];
    m_HitA.bh = m_HitA.h = f.a[3];
    m_HitB.bdx = m_HitB.dx = f.b[0];
    m_HitB.bdy = m_HitB.dy = f.b[1];
    m_HitB.bw = m_HitB.w = f.b[2];
    m_HitB.bh = m_HitB.h = f.b[3];

    if (rescale) {
        const int s = AppliedScale(m_Def.m_nScale);
        m_nBodyW = 16 * s;
        m_nBodyH = f.bodyH * s;
        m_HitA.w = f.a[2] * s;
        m_HitA.h = f.a[3] * s;
        m_HitA.dx = 0;
        m_HitA.dy = f.a[1] * s;
        m_Sprite.nOffX = m_Sprite.nOffY = 8 * s;
        m_Sprite.nDrawW = m_Sprite.nDrawH = 32 * s;
        m_HitB.dx = 7 * s;
        m_HitB.dy = f.b[1] * s;
        m_HitB.w = 2 * s;
        m_HitB.h = f.b[3] * s;
    }
}

void Player::ChangeMoveType(int flight) {
    const int wasFlying = m_bFly;
    m_Def.m_nFlight = play::Wrap8(flight);
    SetForm(m_Def.m_nFlight, 1);
    m_nFacing = 1;
    const int s = AppliedScale(m_Def.m_nScale);

    if (m_bFly) {
        m_bFalling = 1;
        if (!wasFlying) {
            // At scale 2 a foot body at y 100 ends at 147; the flying body is 32 high, so from y
            // 116 it ends at 147 too.
            m_dY += 8 * s;  // the feet stay where they were
            FixY();
        }
        if (m_Def.m_nFlight == 2) PushOutOfBlocksNear();
    } else if (wasFlying) {
        DebugLogF("Jump Clear 2 !");
        // The reverse shift: the body grows upward and may now reach into a block. Speed and jump
        // state are cleared so that nothing of the flight carries over, and FixY runs first so
        // that the pushes see the new bottom edge.
        m_dY -= 8 * s;
        m_dVX = m_dVY = m_dAX = m_dAY = 0;
        m_bFalling = 1;
        m_bJumped = 0;
        m_bRiseEnded = 0;
        m_nAirSteps = 0;
        m_bHeadBump = 0;
        m_nFootCell = -1;
        FixY();
        PushOutOfBlocks();
    }
}

void Player::PushOutOfBlocks() {
    PlayScene* scene = g_lpPlayScene;
    if (scene) {
        scene->HitBlockBottom(this);
        scene->HitBlockBottom(this);
        scene->HitBlockTop(this);
        scene->HitBlockTop(this);
        scene->HitBlockTop(this);
        scene->LimitViewX(this);
        if (g_lpCharacterList) scene->PushBySolids(this, g_lpCharacterList);
    }
    ClearContacts();
}

void Player::PushOutOfBlocksNear() {
    PlayScene* scene = g_lpPlayScene;
    if (scene) {
        // Settle toward the nearer cell edge first.
        const int m = play::CMod(Trunc((m_dBottom + m_dY + 1) * 0.5), 32);
        if (m <= 16) {
            scene->HitBlockBottom(this);
            scene->HitBlockTop(this);
        } else {
            scene->HitBlockTop(this);
            scene->HitBlockBottom(this);
        }
        scene->LimitViewX(this);
        if (g_lpCharacterList) scene->PushBySolids(this, g_lpCharacterList);
    }
    ClearContacts();
}

void Player::Draw(SD* target, int still) {
    // The animation has to step even when the player is transparent and nothing is drawn:
    // DoActions frees the busy lists only when the action pose nears its end. With still set, the
    // frame is read without advancing.
    const int value = still ? Anime_Get(&m_Sprite.anime) : Anime_Step(&m_Sprite.anime);
    if (m_Def.m_nTransparent != 0 || m_bActTransparent) return;

    const int image = m_Sprite.nImage;
    const int sheet = CharaSheet(image, m_nFacing);
    if (sheet < 0) return;
    const int sy = (image % 13) * 32;
    int sx = value * 32;
    if (image == 1 && m_bFly) sx += 8 * 32;
    if (static_cast<uint8_t>(m_Def.m_nLife) == 255) sx += 128;

    if (m_Def.m_nScale <= 1) {
        const int n = GetCharaSurfaceNo(sheet, 0);
        if (n < 0) return;
        DDBltFast(target, m_Sprite.nScrL, m_Sprite.nScrT, m_Sprite.nDrawW, m_Sprite.nDrawH, &g_Surface[n], sx, sy, 1);
    } else {
        const int n = GetCharaSurfaceNo(sheet, 1);
        if (n < 0) return;
        DDBltStretch(target, m_Sprite.nScrL, m_Sprite.nScrT, m_Sprite.nDrawW, m_Sprite.nDrawH, &g_Surface[n], sx, sy,
                     m_Sprite.nBaseDrawW, m_Sprite.nBaseDrawH, 1);
    }
}

// The death count advances even if no sheet was found, so the end comes regardless. Counted from
// 0, the 81st call without still returns 1.
int Player::DrawDeath(SD* target, int still) {
    const int image = m_Sprite.nImage;
    const int sheet = CharaSheet(image, m_nFacing);
    const int n = sheet < 0 ? -1 : GetCharaSurfaceNo(sheet, 0);
    if (n >= 0) {
        int sx = m_Def.m_bSolid ? 256 : 0;
        if (static_cast<uint8_t>(m_Def.m_nLife) == 255) sx += 128;
        const int sy = (image % 13) * 32;
        const SpriteInfo& s = m_Sprite;
        const int x = s.nScrL + (s.nDrawW >> 1) - (s.nBaseDrawW >> 1);
        const int y = s.nScrT + (s.nDrawH >> 1) - (s.nBaseDrawH >> 1);
        DDBltSplit(target, x, y, s.nBaseDrawW, s.nBaseDrawH, &g_Surface[n], sx, sy, 10 * m_nDeathFrames, 1);
    }
    if (still) return 0;
    m_nDeathFrames += 1;
    return m_nDeathFrames > 80 ? 1 : 0;
}

void Player::DrawDarkness(SD* target) {
    if (!target || m_nLightType == 0) return;
    SD* mask = &g_Surface[SURFACE_WORK1];
    const int dw = mask->nWidth;
    const int dh = mask->nHeight;
    if (dw < 640 || dh < 480) return;  // no darkness picture made
    // Picks the part of the darkness picture whose centre falls on the sprite's centre. With a
    // 1280 wide picture and a 32 wide sprite at x 304, h is 640 - 16 - 304 = 320, so the centre
    // shows at screen x 320.
    int h = dw / 2 - m_Sprite.nDrawW / 2 - m_Sprite.nScrL;
    const int v0 = dh / 2 - m_Sprite.nDrawH / 2 - m_Sprite.nScrT;
    if (m_nLightType == 5 || m_nLightType == 6) {
        const int d = m_nFacing == 1 ? 1 : -1;
        // Types 5 and 6 shift that centre by the light size less half the sprite, to the right for
        // facing 1 and otherwise to the left. Size 64 turns the 320 above into 272, with the
        // centre at 368.
        h += d * (m_Sprite.nDrawW / 2 - m_nLightSize);
    }
    h = play::Clamp(h, 0, dw - 640);
    const int v = play::Clamp(v0, 0, dh - 480);
    DDBltFast(target, 0, 0, 640, 480, mask, h, v, 1);
}

int Player::IsNotInHitList(int serial) const {
    if (!m_pHitList) return 1;
    return std::find(m_pHitList->begin(), m_pHitList->end(), serial) == m_pHitList->end() ? 1 : 0;
}

// Does not look for duplicates, and RemoveFromHitList takes out a single entry, so ask
// IsNotInHitList before adding.
void Player::AddToHitList(int serial) {
    if (!m_pHitList) m_pHitList.Make();
    m_pHitList->push_back(serial);
}

void Player::RemoveFromHitList(int serial) {
    if (!m_pHitList) return;
    auto it = std::find(m_pHitList->begin(), m_pHitList->end(), serial);
    if (it != m_pHitList->end()) m_pHitList->erase(it);
}

// Types 3 and 4 grow by 32 with each value: 5 gives 128. Types 5 and 6 grow with every second
// value through the integer division: 23 and 24 give 32, 25 gives 64.
void DecodeLightByte(int b, int32_t* size, int32_t* type) {
    if (b == 0) {
        *size = 0;
        *type = 0;
    } else if (b >= 1 && b <= 11) {
        *size = (b - 1) * 32;
        *type = 3;
    } else if (b >= 12 && b <= 22) {
        *size = (b - 12) * 32;
        *type = 4;
    } else if (b >= 23 && b <= 32) {
        *size = ((b - 21) / 2) * 32;
        *type = 5;
    } else if (b >= 33 && b <= 127) {
        *size = ((b - 31) / 2) * 32;
        *type = 6;
    } else if (b == 255) {
        *size = 0;
        *type = 1;
    } else if (b == 254) {
        *size = 0;
        *type = 2;
    }
}

// The caller has to advance the counter; DoActions adds 1 per call to the player's. With 4
// sub-steps a sound needs a count of at least 241, so errors soon after StartStage stay silent.
void PlaySoundThrottled(int sound, int32_t* counter) {
    if (*counter > 60 * g_StageHeader.m_nSubSteps) {
        PlaySe(sound);
        *counter = 0;
    }
}
