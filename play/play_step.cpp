// State 2, the game itself: once per drawn frame the pause and time checks,
// then N logic sub-steps (input word, timed lists, flags, camera, solids,
// the player, the other characters, shots, team hits, trimming, items), then
// the frame is drawn. Any sub-step can end the frame without drawing.
#include <cstring>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "play/play_scene.h"

namespace {

// The characters of the running stage (none before the first set-up).
CharacterList& Characters() {
    static CharacterList none;
    return g_lpCharacterList ? *g_lpCharacterList : none;
}

// The direction code as the live poll computes it: each held direction
// moves it, so left and right together (or up and down) cancel out.
int LiveDirectionCode(uint16_t wDir) {
    int code = 5;
    if (wDir & INPUT_LEFT) code -= 1;
    if (wDir & INPUT_RIGHT) code += 1;
    if (wDir & INPUT_UP) code -= 3;
    if (wDir & INPUT_DOWN) code += 3;
    return code;
}

bool PlayerDead() { return g_Player.m_bFinished != 0; }

// Moves one character that is due this sub-step (solids first, then the
// others, which also ride, are pushed by solids and are squeezed by blocks).
// `it` moves on to the next character; false ends the frame.
bool MoveCharacter(PlayScene& s, CharacterList& list, CharacterList::iterator& it, bool bSolid) {
    Enemy& c = *it;
    if (c.DoActions(&g_Player, &s.m_ShotList)) {
        const int r = s.FinishCharacter(&c);
        it = s.RemoveCharacter(it);
        return r == EFFECT_NONE;
    }
    if (!bSolid && c.m_bRiding) s.RideSolid(&c, &list);
    bool leaving = c.MoveX() == 4;
    bool crushed = s.HitBlockX(&c) == 2;
    c.ApplyGravity();
    const int my = c.MoveY();
    if (my == 7) crushed = true;
    if (my == 8) leaving = true;
    if (s.HitBlockY(&c) == 2) crushed = true;
    if (!bSolid) {
        if (s.PushBySolids(&c, &list) == 2) crushed = true;
        s.HitBlockLR(&c);
        s.LandOnBlock(&c);
        if ((c.m_bContactL && c.m_bContactR) || (c.m_bContactT && c.m_bContactB)) crushed = true;
    }
    if (crushed) {
        PlaySe(SOUND_DEATH);
        const int r = s.FinishCharacter(&c);
        if (r == EFFECT_CLEAR) {
            it = s.RemoveCharacter(it);
            return false;
        }
        if (r == EFFECT_DEATH || r == EFFECT_MESSAGE) return false;
        ++it; // finished: its dying animation is drawn, then it goes
        return true;
    }
    if (leaving) {
        it = s.RemoveCharacter(it);
        return true;
    }
    c.DecayPushX();
    c.DecayPushY();
    ++it;
    return true;
}

// The characters of one kind (solid or not) that are due this sub-step.
bool MoveCharacters(PlayScene& s, bool bSolid) {
    CharacterList& list = Characters();
    for (auto it = list.begin(); it != list.end();) {
        Enemy& c = *it;
        const bool solid = c.m_Def.m_bSolid == 1;
        if (solid != bSolid || c.m_bFinished || !s.IsSwitchOn(c.m_dwSwitchMask) || !c.CheckTrigger(s.m_dwGroup)) {
            ++it;
            continue;
        }
        if (!MoveCharacter(s, list, it, bSolid)) return false;
    }
    return true;
}

// Moves the shots of one list; a shot that ends leaves its team list and the list.
void MoveShots(PlayScene& s, ShotList& list) {
    for (auto it = list.begin(); it != list.end();) {
        Shot& m = *it;
        bool gone = m.Move(&g_Player) != 0;
        if (!gone) {
            m.ApplyGravity();
            gone = m.MoveY() == 7;
        }
        if (!gone) {
            m.MoveX();
            gone = m.IsOut() != 0;
        }
        if (!gone) gone = !m.m_bFree && m.AnimeEnded();
        if (!gone) gone = m.HitBlock() != 0;
        if (gone) {
            s.RemoveShotFromTeam(&m);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

// Acts on a contact answer of team hits or item touching; false ends the frame.
bool ActOnContact(PlayScene& s, int r) {
    switch (r) {
    case EFFECT_CLEAR: s.m_nState = PLAYSTATE_TALLY; return false;
    case EFFECT_DEATH: s.Death(); return false;
    case EFFECT_MESSAGE: s.m_nState = PLAYSTATE_MESSAGE; return false;
    default: return true;
    }
}

} // namespace

void PlayScene::PlayStep() {
    if (g_Player.m_bMoveKeysOff) Input_Init(&g_Input);
    if (g_Player.m_bActionKeysOff) Input_ClearButtons(&g_Input);
    PushInputHistory(&g_Input);
    // A menu or message that returned to play holds the buttons until all are up.
    if (g_Input.wButton == 0)
        m_bHoldKey = 0;
    else if (m_bHoldKey)
        g_Input.wButton = 0;

    if (CheckPauseKey()) {
        m_nSubState = 0;
        m_nState = PLAYSTATE_PAUSE;
        return;
    }
    if (ReplayQuickSave()) return;
    m_nFrame += 1;
    if (CountDownTime(-1) && !PlayerDead()) {
        Death();
        return;
    }
    const int n = g_StageHeader.m_nSubSteps;
    for (int k = 1; k <= n; ++k)
        if (!SubStep(k)) return;
    DrawPlay(0, 1);
}

bool PlayScene::SubStep(int k) {
    CharacterList& list = Characters();
    m_nSubStep = k;
    // The solid list is kept for the length of the sub-step.
    struct InSubStep {
        PlayScene* s;
        explicit InSubStep(PlayScene* p) : s(p) {
            s->CharactersChanged();
            s->m_bInSubStep = 1;
        }
        ~InSubStep() { s->m_bInSubStep = 0; }
    } inSubStep(this);

    // The input word: played back in replay mode, recorded otherwise.
    if (g_nGameMode == GAMEMODE_REPLAY) {
        Input_Init(&g_Input);
        Input_ClearButtons(&g_Input);
        if (g_ReplayNow.Play(&g_Input)) {
            g_nNextScene = SCENE_PLAY;
            m_nState = PLAYSTATE_FADEOUT;
            return false;
        }
        g_Input.nDirCode = LiveDirectionCode(g_Input.wDir);
    } else {
        g_ReplayNow.Record(&g_Input);
    }

    g_Player.TickTimedList();
    for (Enemy& c : list) c.TickTimedList();

    g_Player.m_bOnScreen = 1;
    m_dwGroup = 0;
    for (Enemy& c : list) {
        if (IsSwitchOn(c.m_dwSwitchMask)) {
            c.m_bOnScreen = c.IsOnScreen();
            c.m_bInView = c.CheckSwitch(&m_dwGroup);
        } else {
            c.m_bOnScreen = 0;
            c.m_bInView = 0;
        }
    }
    for (Item& it : g_Items) it.m_bOnScreen = IsSwitchOn(it.m_dwSwitchMask) ? it.IsOnScreen() : 0;
    if (g_Player.m_pShotList)
        for (Shot& m : *g_Player.m_pShotList) m.m_bOnScreen = m.IsOnScreen();
    for (Shot& m : m_ShotList) m.m_bOnScreen = m.IsOnScreen();

    g_Player.ClearContacts();
    for (Enemy& c : list) c.ClearContacts();
    g_Player.SavePos();
    g_Player.SaveFacing();
    for (Enemy& c : list) c.SavePos();

    m_ScrollX.Advance();
    m_ScrollY.Advance();

    if (!PlayerDead()) {
        if (!MoveCharacters(*this, true)) return false;
    }

    if (!PlayerDead()) {
        Player& p = g_Player;
        ControlPlayer(&p, &g_Input);
        ApplyBlockGimmick(&p);
        if (p.m_bRiding) RideSolid(&p, &list);

        p.MoveX();
        LimitViewX(&p);
        if (HitBlockX(&p) == 2) {
            Death();
            return false;
        }
        LimitViewX(&p);

        p.ApplyGravity();
        if (p.MoveY() == 7 || LimitViewY(&p) == 2 || HitBlockY(&p) == 2 || LimitViewY(&p) == 2) {
            Death();
            return false;
        }

        if (PushBySolids(&p, &list) == 2 && !PlayerDead()) {
            DebugLog("Dead1");
            Death();
            return false;
        }
        if ((p.m_bContactL || p.m_bContactR) && HitBlockLR(&p) == 2 && !PlayerDead()) {
            Death();
            return false;
        }
        if ((p.m_bContactT || p.m_bContactB) && LandOnBlock(&p) == 2 && !PlayerDead()) {
            Death();
            return false;
        }
        if ((p.m_bContactL && p.m_bContactR) || (p.m_bContactT && p.m_bContactB)) {
            DebugLogF("Tovemi.LRUD = %d,%d,%d,%d", p.m_bContactL, p.m_bContactR, p.m_bContactT, p.m_bContactB);
            p.RestorePos();
            DebugLog("Dead4");
            Death();
            return false;
        }
        p.DecayPushX();
        p.DecayPushY();
    }

    if (!PlayerDead()) {
        if (!MoveCharacters(*this, false)) return false;
    }

    // While the player is dead only the scene's shots move.
    if (!PlayerDead() && g_Player.m_pShotList) MoveShots(*this, *g_Player.m_pShotList);
    MoveShots(*this, m_ShotList);

    if (!PlayerDead() && !ActOnContact(*this, HitTeams(&g_Player, &list))) return false;
    static ShotList noShots;
    TrimActorLists(g_Player.m_pShotList ? g_Player.m_pShotList.get() : &noShots, &list, &m_ShotList);
    if (!PlayerDead() && !ActOnContact(*this, TouchItems(&g_Player, &g_Items))) return false;
    return true;
}

// ---- the play-state hash ------------------------------------------------------------

namespace {

// FNV-1a, 64 bits.
struct StateHash {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void Real(double v) { Bytes(&v, sizeof v); }
    void Box(const GameObject& o) {
        Real(o.m_dX);
        Real(o.m_dY);
        Real(o.m_dVX);
        Real(o.m_dVY);
    }
};

} // namespace

uint64_t PlayStateHash() {
    StateHash h;
    const PlayScene* s = g_lpPlayScene;
    if (!s) return h.h;
    const Player& p = g_Player;
    h.Box(p);
    h.Real(p.m_dAX);
    h.Real(p.m_dAY);
    h.Real(p.m_dPushX);
    h.Real(p.m_dPushY);
    for (int32_t v : {p.m_nFacing, p.m_bFly, p.m_nLife, p.m_bFinished, p.m_bFalling, p.m_bJumped, p.m_bRiseEnded,
                      p.m_nAirSteps, p.m_bRiding, p.m_nRideSerial, p.m_nFootCell, p.m_bContactL, p.m_bContactR,
                      p.m_bContactT, p.m_bContactB, p.m_nJumpHold, p.m_bJumpReady, p.m_bWalking, p.m_nDeathFrames,
                      p.m_nGimmickType, p.m_nGimmickTimer})
        h.Int(v);

    for (int32_t v : {s->m_nState, s->m_nSubState, s->m_nFrame, s->m_nCount, s->m_nTime, s->m_nCollected,
                      s->m_nCollectTotal, s->m_nNextStage, s->m_nCharaSerial, s->m_nItemSerial, s->m_nShotSerial,
                      g_nLives, g_nScore, g_nClearPercent})
        h.Int(v);
    h.Int(s->m_dwSwitch);
    h.Int(s->m_dwGroup);
    h.Real(s->m_ScrollX.dPos);
    h.Real(s->m_ScrollY.dPos);

    const CharacterList& list = Characters();
    h.Int(static_cast<int64_t>(list.size()));
    h.Int(static_cast<int64_t>(g_Items.size()));
    h.Int(static_cast<int64_t>(s->m_ShotList.size()));
    h.Int(p.m_pShotList ? static_cast<int64_t>(p.m_pShotList->size()) : -1);
    h.Int(static_cast<int64_t>(s->m_Messages.size()));
    for (const Enemy& c : list) {
        h.Box(c);
        h.Int(c.m_nLife);
        h.Int(c.m_bFinished);
        h.Int(c.m_nFacing);
    }
    for (const Item& it : g_Items) {
        h.Real(it.m_dX);
        h.Real(it.m_dY);
    }
    for (const Shot& m : s->m_ShotList) h.Box(m);
    if (p.m_pShotList)
        for (const Shot& m : *p.m_pShotList) h.Box(m);
    return h.h;
}
