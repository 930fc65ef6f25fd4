// The base of every actor of the play scene: kind, team and serial, a box in
// world pixels (the padded block map) with its edge cells, the sprite record,
// speeds, body size and scale, facing and flight; and the small value types
// and free functions the actor code shares.
#pragma once

#include <cstdint>

#include "platform/util/anime.h"
#include "stage/records.h"

struct SD;

// Inclusive box of doubles.
struct DRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int IsOverlap(const DRect& o) const { return x0 <= o.x1 && x1 >= o.x0 && y0 <= o.y1 && y1 >= o.y0; }
};

// The draw record of an actor (17 words).
struct SpriteInfo {
    int32_t nImage = 0;     // character graphic, item or shot picture
    Anime anime{};
    int32_t nScrL = 0, nScrT = 0, nScrR = 0, nScrB = 0; // screen rectangle, inclusive
    int32_t nOffX = 0, nOffY = 0;   // draw margins at the current scale
    int32_t nDrawW = 0, nDrawH = 0; // drawn size at the current scale
    int32_t nBaseOffX = 0, nBaseOffY = 0, nBaseDrawW = 0, nBaseDrawH = 0; // the same at scale 1
};

class GameObject {
public:
    GameObject();
    virtual ~GameObject() = default;
    GameObject(const GameObject&) = default;
    GameObject& operator=(const GameObject&) = default;

    // Copies every field of the other object (identity and vtable stay).
    void CopyBase(const GameObject& other) { *this = other; }

    // kind, serial, team, image, pattern table (nPatterns entries), first
    // pattern, base margins, base body, base draw size, facing, move type, scale.
    void Setup(int kind, int serial, int team, int image, const AnimeCell* const* patterns, int nPatterns,
               int firstPattern, int bOffX, int bOffY, int bW, int bH, int bDrawW, int bDrawH, int facing,
               int moveType, int scale);
    void SetMoveType(int moveType);
    void SetScale(int newScale, int oldScale);
    void KeepAnchor(int newScale, int oldScale);
    void KeepCentreX(int newScale, int oldScale);
    void KeepBottomY(int newScale, int oldScale);
    // Clamp modes: 0 camera range, 1 stage, 2 padded map. Answer the exit code.
    int ClampX(int mode);
    int ClampY(int mode);
    int MoveXBySpeed(int mode);
    int MoveYBySpeed(int mode);
    void ApplyGravity();
    void ApplyFriction(double* accel) const;
    int GetDirSign() const { return m_nFacing == 1 ? 1 : -1; }
    void CalcScreenRect();
    int IsOnScreen() const;
    int IsOnScreenAxis(int skipX, int skipY) const;
    int IsInStage(int whole) const;
    int HitBlockCorners() const;
    // The corner-cell test of the solid push-out (defined with the solids).
    int HitBlockCorners2() const;
    int IsInReach(const GameObject* other, int reachL, int reachR, int type) const;
    // Push speeds for a power byte p along (dx, dy); p 0 leaves them as they are.
    static void LaunchSpeed(double* outX, double* outY, int p, double dx, double dy);
    int HitRect(double x0, double y0, double x1, double y1) const {
        return m_dX <= x1 && m_dRight >= x0 && m_dY <= y1 && m_dBottom >= y0;
    }
    // Edge cells from the box.
    void CalcCellsX();
    void CalcCellsY();

    int32_t m_nKind = 0;   // 1 the player and items, 2 other characters; shots take the owner's
    int32_t m_nTeam = 0;   // 0-7
    int32_t m_nSerial = 0;
    double m_dX = 0, m_dY = 0, m_dRight = 0, m_dBottom = 0;
    int32_t m_nCellL = 0, m_nCellT = 0, m_nCellR = 0, m_nCellB = 0;
    SpriteInfo m_Sprite;
    double m_dVX = 0, m_dVY = 0;
    double m_dAX = 0, m_dAY = 0;   // inertia speeds
    double m_dFriction = 0;
    double m_dMaxSpeed = 0;
    int32_t m_nBodyW = 0, m_nBodyH = 0;
    int32_t m_nBodyBaseW = 0, m_nBodyBaseH = 0;
    int32_t m_nFacing = 0;         // 1 right, 0 left
    int32_t m_bFly = 0;
    uint8_t m_cFlyMode = 0;        // 0 passes blocks, 1 stopped by them, 2 ended by them
    int32_t m_bOnScreen = 0;
    int32_t m_nWavePhase = 0;
};

// The hit type of a block-map cell for a team: 0 when switched off or
// passable for that team, else the cell's hit type.
int GetBlockHit(const BlockDef& cell, int team);
// Clone stepping: speed += add (int8), held within the stage's speed limit;
// level (unless null or 255) += add to level, held in 0-10.
void AddSpeedAndLevel(int8_t* speed, int add, int8_t* level, int addLevel);
double WaveSpeedCos(double amp, double freq, int32_t* phase, int step, double offset);
double WaveSpeedSin(double amp, double freq, int32_t* phase, int step, double offset);
// A character sheet surface, or its system-memory twin.
int GetCharaSurfaceNo(int n, int variant);
