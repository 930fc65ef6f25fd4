// Solid characters: the solid test, the overlap and below-the-feet queries
// and the carrying of a rider. The push-out of actors against solids and the
// corner crush test come with the characters.
#include "play/play_scene.h"

namespace {

bool PassesBlocks(const GameObject* a) { return a->m_bFly && a->m_cFlyMode == 0; }

bool Overlaps(const GameObject& s, double x0, double y0, double x1, double y1) { return s.HitRect(x0, y0, x1, y1); }

} // namespace

int PlayScene::IsSolidFor(const GameObject* a, const Enemy& s) const {
    return s.m_Def.m_bSolid == 1 && !s.m_bFinished && IsSwitchOn(s.m_dwSwitchMask) && s.m_nSerial != a->m_nSerial;
}

int PlayScene::OverlapSolid(const Character* a, const CharacterList* list, int ignoreSerial) const {
    (void)list; // the global list is walked
    if (PassesBlocks(a) || !g_lpCharacterList) return 0;
    for (const Enemy& s : *g_lpCharacterList)
        if (s.m_nSerial != ignoreSerial && IsSolidFor(a, s) && Overlaps(s, a->m_dX, a->m_dY, a->m_dRight, a->m_dBottom))
            return 1;
    return 0;
}

int PlayScene::OverlapSolidList(const Character* a, const CharacterList* list) const {
    if (PassesBlocks(a) || !list) return 0;
    for (const Enemy& s : *list)
        if (IsSolidFor(a, s) && Overlaps(s, a->m_dX, a->m_dY, a->m_dRight, a->m_dBottom)) return 1;
    return 0;
}

// Comes with the characters: no solids push yet.
int PlayScene::PushBySolids(Character* a, CharacterList* list) { return 0; }

// Comes with the characters.
void PlayScene::PushOutOfSolids(Character* a, CharacterList* list, int axis) {}

int PlayScene::OnRiddenSolid(const Character* a) const {
    if (!g_lpCharacterList) return 0;
    for (const Enemy& s : *g_lpCharacterList)
        if (s.m_nSerial == a->m_nRideSerial && IsSolidFor(a, s) &&
            Overlaps(s, a->m_dX, a->m_dBottom, a->m_dRight, a->m_dBottom + 5))
            return 1;
    return 0;
}

int PlayScene::OnAnySolid(const Character* a) const {
    if (!g_lpCharacterList) return 0;
    for (const Enemy& s : *g_lpCharacterList)
        if (IsSolidFor(a, s) && Overlaps(s, a->m_dX, a->m_dBottom, a->m_dRight, a->m_dBottom + 5)) return 1;
    return 0;
}

// Comes with the characters.
int PlayScene::SolidCorners(const Character* a, const DRect& entry) const { return 0; }

int PlayScene::RideSolid(Character* a, CharacterList* list) {
    (void)list; // the global list is walked
    if (a->m_bFly) return 0;
    const Enemy* ridden = FindCharacter(a->m_nRideSerial);
    if (!ridden) return 0;
    // The rider follows the solid's movement since the reference was taken.
    a->m_dVX += ridden->m_dX - a->m_dRideX;
    a->m_dVY = ridden->m_dY - a->m_dRideY;
    return 0;
}
