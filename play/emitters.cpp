/*
 * Turns an action page into shots, characters or items placed in one of six formations. An Emit
 * function works out the object size and the absolute direction, then RunFormation picks the
 * formation from a table. The formation computes the positions and velocities and calls
 * SpawnEmitted, which creates an object according to the page's kind. Positions come from sprite
 * screen rectangles plus the camera, so those rectangles must be up to date before a formation
 * runs. Serial numbers are counted in the scene.
 */
#include "play/emitters.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "play/enemy.h"
#include "play/item.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"

using play::Trunc;

namespace {

constexpr double kPi = 3.14159265358979323846;

double Rad(double degrees) { return degrees * kPi / 180.0; }
double Deg(double radians) { return radians * 180.0 / kPi; }

// Halving of an integer that drops the fraction downward.
int Half(int v) { return play::Shr(v, 1); }

// Added to a screen coordinate, this gives a world coordinate. Without a scene the two are the
// same.
double CamX() { return g_lpPlayScene ? g_lpPlayScene->m_ScrollX.dPos : 0.0; }
double CamY() { return g_lpPlayScene ? g_lpPlayScene->m_ScrollY.dPos : 0.0; }

// After conversion 2 is left, 3 right, 4 up and 5 down. World y grows downward, so up is a
// negative speed.
bool IsEmitDir(int dir) { return dir >= 2 && dir <= 5; }
bool IsHorizontal(int dir) { return dir == 2 || dir == 3; }

// Direction codes 0 (front) and 1 (back) turned by the owner's facing.
int ConvertDir(int code, const GameObject* owner) {
    // Codes other than 0 and 1 pass through unchanged, even unusable ones. The formations reject
    // those themselves.
    const bool right = owner->m_nFacing == 1;
    if (code == 0) return right ? 3 : 2;
    if (code == 1) return right ? 2 : 3;
    return code;
}

int Count(const ActionRecord* rec) { return rec->page.m_nCount; }
int Value(const ActionRecord* rec) { return rec->page.m_nFormValue; }
int Speed(const ActionRecord* rec) { return rec->page.m_nSpeed; }

void RunFormation(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject* target, EmitShape* shape) {
    // A formation number outside the table gives the null fallback, and nothing is emitted.
    const FormationFn fn = play::TableAt(g_FormationTable, rec->page.m_nFormation, FormationFn{nullptr});
    if (fn) fn(list, owner, rec, target, shape);
}

// The objects of one lightning line around centre c: odd v at c, then
// pairs 128 apart; even v a pair at c -/+ 64, then pairs 128 further out.
template <class Put>
void LightningLine(int c, int v, Put put) {
    // With c = 100, v = 3 puts 100, -28 and 228, while v = 4 puts 36, 164, -92 and 292.
    if (v % 2 != 0) {
        put(c);
        for (int k = 1; k <= v / 2; ++k) {
            put(c - 128 * k);
            put(c + 128 * k);
        }
    } else {
        put(c - 64);
        put(c + 64);
        for (int k = 1; k <= (v - 2) / 2; ++k) {
            put(c - 64 - 128 * k);
            put(c + 64 + 128 * k);
        }
    }
}

// First angle of the rings by direction; false for codes outside 2-5.
bool RingFirstAngle(int dir, double* angle) {
    // Angles run counter-clockwise with y upward, so the callers negate the sine to get world
    // coordinates.
    switch (dir) {
    case 2: *angle = 180; return true;
    case 3: *angle = 0; return true;
    case 4: *angle = 90; return true;
    case 5: *angle = 270; return true;
    default: return false;
    }
}

void FormationStraightA(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject*, EmitShape* shape) {
    const int dir = shape->dir;
    if (!IsEmitDir(dir)) return;
    const SpriteInfo& sp = owner->m_Sprite;
    // The gap is counted in units of 16 pixels, so a value of 2 leaves 32 between neighbours.
    const int n = Count(rec), g = 16 * Value(rec), s = Speed(rec);
    const int w = shape->w, h = shape->h;
    int pos = 0, sign = 0;
    EdgeStartPos(&pos, &sign, owner, shape);
    if (IsHorizontal(dir)) {
        // Centres the whole line on the sprite by going back half its length. Three objects 16
        // high with gaps of 16 span 80, so the first starts 40 above the centre.
        const int y0 = Trunc(CamY()) + sp.nScrT + Half(sp.nDrawH) - (n - 1) * Half(g) - n * Half(h);
        for (int i = 0; i < n; ++i)
            SpawnEmitted(list, pos, y0 + i * (h + g), s * sign, 0, owner, rec, shape);
    } else {
        const int x0 = Trunc(sp.nScrL + Half(sp.nDrawW) + CamX() - ((n - 1) * Half(g) + n * Half(w)));
        for (int i = 0; i < n; ++i)
            SpawnEmitted(list, x0 + i * (w + g), pos, 0, s * sign, owner, rec, shape);
    }
}

void FormationStraightB(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject*, EmitShape* shape) {
    const int dir = shape->dir;
    if (!IsEmitDir(dir)) return;
    const SpriteInfo& sp = owner->m_Sprite;
    const int n = Count(rec), g = 16 * Value(rec), s = Speed(rec);
    const int w = shape->w, h = shape->h;
    // m_dBottom is the last row inside the body, so the lowest object ends on that same row:
    // bottom 99 and height 16 give 84. Further objects stack upward from there.
    const int y0 = Trunc(owner->m_dBottom + 1 - h);
    if (IsHorizontal(dir)) {
        int x0 = 0, sign = 0;
        EdgeStartPos(&x0, &sign, owner, shape);
        for (int i = 0; i < n; ++i)
            SpawnEmitted(list, x0, y0 - i * (h + g), s * sign, 0, owner, rec, shape);
    } else {
        // For up and down the column still stands beside the owner, on the side it faces. The
        // direction decides just the velocity.
        const int x0 = owner->m_nFacing == 1 ? Trunc(sp.nScrR + CamX() + 1) : Trunc(sp.nScrL + CamX() - 1 - w);
        const int vy = dir == 4 ? -s : s;
        for (int i = 0; i < n; ++i)
            SpawnEmitted(list, x0, y0 - i * (h + g), 0, vy, owner, rec, shape);
    }
}

void FormationSpread(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject*, EmitShape* shape) {
    const int dir = shape->dir;
    if (!IsEmitDir(dir)) return;
    const SpriteInfo& sp = owner->m_Sprite;
    // Here the form value is the angle in degrees between neighbours, not a distance.
    const int n = Count(rec), g = Value(rec), s = Speed(rec);
    const int w = shape->w, h = shape->h;
    const bool horizontal = IsHorizontal(dir);
    int x0 = 0, y0 = 0, sign = 0;
    if (horizontal) {
        EdgeStartPos(&x0, &sign, owner, shape);
        y0 = Trunc(CamY()) - Half(h) + Half(sp.nDrawH) + sp.nScrT;
    } else {
        x0 = Trunc(Half(sp.nDrawW) + sp.nScrL + CamX() - Half(w));
        EdgeStartPos(&y0, &sign, owner, shape);
    }

    const int kind = rec->page.m_nKind;
    // Characters and items get no fan: all of them start at one point with no velocity. Leaving
    // here also matters because the probe below would create a real character or item that this
    // function could not take back.
    if (kind == 3 || kind == 4) {
        for (int i = 0; i < n; ++i) SpawnEmitted(list, x0, y0, 0, 0, owner, rec, shape);
        return;
    }

    // The probe: spawned straight, aimed when the movement type is 1, read
    // for its angle and erased unseen (its serial stays used).
    double angle = 0;
    // Shows whether the probe really was added. If it was not, the angle stays 0 and the fan
    // points straight ahead.
    const size_t before = list ? list->size() : 0;
    if (horizontal) SpawnEmitted(list, x0, y0, s * sign, 0, owner, rec, shape);
    else SpawnEmitted(list, x0, y0, 0, s * sign, owner, rec, shape);
    if (list && list->size() > before) {
        Shot& probe = list->back();
        if (rec->page.m_nMoveType == 1)
            Enemy::Homing(&probe, &g_Player, s / g_StageHeader.m_dSubSteps, 1, 1, 0);
        const double vx = probe.m_dVX, vy = probe.m_dVY;
        // Converts the probe's velocity to a deviation from straight ahead, the inverse of the
        // formulas in the loop below. For direction 2, a velocity of (-1, 1) gives 135 - 180 =
        // -45, which the loop turns back into left and down.
        switch (dir) {
        case 2: angle = Deg(std::atan2(vy, vx)) - 180; break;
        case 3: angle = Deg(std::atan2(vy, -vx)) - 180; break;
        case 4: angle = Deg(std::atan2(vx, vy)) - 180; break;
        default: angle = Deg(std::atan2(vx, -vy)) - 180; break;
        }
        // Must come before the erase, which destroys the shot this pointer refers to.
        if (g_lpPlayScene) g_lpPlayScene->RemoveShotFromTeam(&probe);
        list->erase(std::prev(list->end()));
    }

    if (n <= 0) return;
    // Centres the fan on the angle. With 10 degrees between shots, three go at -10, 0 and 10, and
    // four at -15, -5, 5 and 15.
    const double first = n % 2 != 0 ? angle - (n / 2) * g : angle - (n / 2 - 0.5) * g;
    // An unaimed probe with a negative speed has already turned the angle by 180 degrees. Using
    // the signed speed here would turn it back again.
    const double speed = std::abs(s);
    for (int i = 0; i < n; ++i) {
        const double t = Rad(first + i * g);
        if (horizontal)
            SpawnEmitted(list, x0, y0, sign * speed * std::cos(t), -speed * std::sin(t), owner, rec, shape);
        else
            SpawnEmitted(list, x0, y0, -speed * std::sin(t), sign * speed * std::cos(t), owner, rec, shape);
    }
}

void FormationLightning(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject* target,
                        EmitShape* shape) {
    const int dir = shape->dir;
    if (!IsEmitDir(dir)) return;
    // The lines are centred on the target, or on the owner when there is no target, as for a shot
    // of the player.
    const SpriteInfo& tp = (target ? target : owner)->m_Sprite;
    const int n = Count(rec), v = Value(rec), s = Speed(rec);
    const int w = shape->w, h = shape->h;
    if (IsHorizontal(dir)) {
        const int yc = Trunc(CamY()) - Half(h) + Half(tp.nDrawH) + tp.nScrT;
        // The lines start inside the edge of the 640 x 480 view opposite to their travel, so
        // direction 2 begins at the right. Each further line lies one object width inward: for a
        // width of 32, at 608, 576 and 544 from the camera.
        const int x0 = dir == 2 ? Trunc(CamX() + 640 - w) : Trunc(CamX());
        const int step = dir == 2 ? -w : w;
        const int vx = dir == 2 ? -s : s;
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i * step;
            LightningLine(yc, v, [&](int y) { SpawnEmitted(list, x, y, vx, 0, owner, rec, shape); });
        }
    } else {
        const int xc = Trunc(Half(tp.nDrawW) + tp.nScrL + CamX() - Half(w));
        const int y0 = dir == 4 ? Trunc(CamY() + 480 - h) : Trunc(CamY());
        const int step = dir == 4 ? -h : h;
        const int vy = dir == 4 ? -s : s;
        for (int i = 0; i < n; ++i) {
            const int y = y0 + i * step;
            LightningLine(xc, v, [&](int x) { SpawnEmitted(list, x, y, 0, vy, owner, rec, shape); });
        }
    }
}

// The ring starts with all its objects at the owner's centre, and their velocities drive them
// apart. The first one flies in the shape's direction.
void FormationExplosion(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject*, EmitShape* shape) {
    double first = 0;
    if (!RingFirstAngle(shape->dir, &first)) return;
    const SpriteInfo& sp = owner->m_Sprite;
    const int n = Count(rec), s = Speed(rec);
    // Also keeps the division of 360 by n below from dividing by zero. Eight objects are 45
    // degrees apart.
    if (n <= 0) return;
    const int xc = Trunc(sp.nScrL + Half(sp.nDrawW) + CamX() - Half(shape->w));
    const int yc = Trunc(CamY()) - Half(shape->h) + Half(sp.nDrawH) + sp.nScrT;
    const double step = 360.0 / n;
    for (int i = 0; i < n; ++i) {
        const double t = Rad(first + i * step);
        SpawnEmitted(list, xc, yc, s * std::cos(t), -s * std::sin(t), owner, rec, shape);
    }
}

void FormationSiege(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject* target, EmitShape* shape) {
    double first = 0;
    if (!RingFirstAngle(shape->dir, &first)) return;
    const SpriteInfo& tp = (target ? target : owner)->m_Sprite;
    const int n = Count(rec), s = Speed(rec);
    if (n <= 0) return;
    const int xc = Trunc(Half(tp.nDrawW) + tp.nScrL + CamX() - Half(shape->w));
    const int yc = Trunc(CamY()) - Half(shape->h) + Half(tp.nDrawH) + tp.nScrT;
    // The radius in pixels: a value of 5 puts the ring 80 from the centre.
    const int r = 16 * Value(rec);
    const double step = 360.0 / n;
    for (int i = 0; i < n; ++i) {
        const double t = Rad(first + i * step);
        // The velocity is opposite to the offset from the centre, so a positive speed closes the
        // ring. At angle 0 the object starts r to the right and moves left.
        SpawnEmitted(list, Trunc(xc + r * std::cos(t)), Trunc(yc - r * std::sin(t)), -s * std::cos(t),
                     s * std::sin(t), owner, rec, shape);
    }
}

}  // namespace

// The index is the page's formation number, so the order here decides what existing pages do.
const FormationFn g_FormationTable[FORMATION_COUNT] = {
    FormationStraightA, FormationStraightB, FormationSpread, FormationLightning, FormationExplosion, FormationSiege,
};

// The position is an x for directions 2 and 3 and a y for 4 and 5. The object's own size is
// subtracted on the left and top because positions name its upper left corner.
void EdgeStartPos(int* pos, int* sign, GameObject* owner, const EmitShape* shape) {
    const SpriteInfo& sp = owner->m_Sprite;
    switch (shape->dir) {
    case 2:
        *pos = Trunc(sp.nScrL + CamX() - 1 - shape->w);
        *sign = -1;
        break;
    case 3:
        *pos = Trunc(sp.nScrR + CamX() + 1);
        *sign = 1;
        break;
    case 4:
        *pos = Trunc(CamY()) + sp.nScrT - 1 - shape->h;
        *sign = -1;
        break;
    case 5:
        *pos = Trunc(CamY()) + sp.nScrB + 1;
        *sign = 1;
        break;
    // Both outputs keep the caller's values, so callers check the direction first.
    default:
        break;
    }
}

void SpawnEmitted(ShotList* list, int x, int y, double vx, double vy, GameObject* owner, ActionRecord* rec,
                  const EmitShape*) {
    PlayScene* scene = g_lpPlayScene;
    if (!scene) return;
    switch (rec->page.m_nKind) {
    case 1: {
        ShotRecord bytes;
        static_assert(sizeof(bytes.b) == 20);
        // Copies 20 bytes starting at m_nGraphic, across several page fields. The page's layout
        // from that field on must therefore keep matching ShotRecord.
        std::memcpy(bytes.b, &rec->page.m_nGraphic, sizeof(bytes.b));
        Shot shot;
        shot.Init(scene->m_nShotSerial, owner, rec->page.m_nKind, &bytes, x, y, vx, vy);
        // Init may fill in the size byte: keep it in the record it came from.
        std::memcpy(&rec->page.m_nGraphic, bytes.b, sizeof(bytes.b));
        AddShotToList(list, shot);
        // Counted up after each shot, the fan's probe included, so that the next one gets a new
        // serial.
        scene->m_nShotSerial += 1;
        break;
    }
    case 3: {
        // Set when the horizontal velocity points against the owner's facing, for example facing 0
        // (left) with vx = 3. A vx of 0 never counts as reversed.
        const int reversed = (owner->m_nFacing == 0 && vx > 0) || (owner->m_nFacing == 1 && vx < 0) ? 1 : 0;
        scene->SpawnCharacter(g_lpCharacterList, x, y, rec->page.m_nGraphic, owner->m_nFacing,
                              rec->page.m_nDirection, reversed, &scene->m_nCharaSerial);
        break;
    }
    case 4:
        // Items take no velocity, so the formation decides just where they appear.
        scene->SpawnItem(&g_Items, x, y, rec->page.m_nGraphic, &scene->m_nItemSerial);
        break;
    default:
        break;
    }
}

void EmitShots(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject* target) {
    if (!g_lpPlayScene || !list || !owner || !rec) return;
    // The list size is tested once per call, not for each shot, so a whole formation is either
    // started or dropped.
    if (g_lpPlayScene->m_nFps <= 5 || list->size() > static_cast<size_t>(ACTOR_LIST_MAX)) return;
    EmitShape shape;
    shape.w = shape.h = 16 * rec->page.m_nScale;
    shape.dir = ConvertDir(rec->page.m_nDirection, owner);
    // The passes below change the speed, and SpawnEmitted may write the shot bytes back. The copy
    // keeps both out of the caller's record, which is used again in later cycles.
    ActionRecord copy = *rec;
    // Kind 2 is the kind Enemy sets up. Its rectangle is refreshed here because the formations
    // read it for their positions.
    if (owner->m_nKind == 2) owner->CalcScreenRect();
    if (target && target->m_nKind == 2) target->CalcScreenRect();
    // A clone count of 2 runs the formation three times from the same place, with m_nCloneSpeed
    // applied to the speed between passes.
    for (int i = 0; i < copy.page.m_nCloneCount + 1; ++i) {
        RunFormation(list, owner, &copy, target, &shape);
        AddSpeedAndLevel(&copy.page.m_nSpeed, copy.page.m_nCloneSpeed, nullptr, 0);
    }
}

void EmitCharacters(GameObject* owner, ActionRecord* rec, GameObject* target) {
    if (!owner || !rec) return;
    owner->CalcScreenRect();
    int scale = 0;
    // The size comes from the definition of the character to be summoned, not from the owner. With
    // an empty table it stays 0, and the formations then place bare points.
    if (!g_PartsTable.empty()) scale = CheckedAt(g_PartsTable, rec->page.m_nGraphic).m_Chara.m_nScale;
    EmitShape shape;
    shape.w = shape.h = 32 * scale;
    shape.dir = ConvertDir(rec->page.m_nDirection, owner);
    // No shot list is needed, as SpawnEmitted hands characters to the scene. The record is passed
    // without a copy because that branch does not write to it.
    RunFormation(nullptr, owner, rec, target, &shape);
}

void EmitItems(GameObject* owner, ActionRecord* rec, GameObject* target) {
    if (!owner || !rec) return;
    owner->CalcScreenRect();
    if (!g_PartsTable.empty()) (void)CheckedAt(g_PartsTable, rec->page.m_nGraphic);
    EmitShape shape;
    // Items have one fixed size, so no scale is read for them.
    shape.w = shape.h = 32;
    shape.dir = ConvertDir(rec->page.m_nDirection, owner);
    RunFormation(nullptr, owner, rec, target, &shape);
}
