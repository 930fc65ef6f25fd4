// Solid characters: moving blocks for the player and every other character.
// The solid test, the overlap and below-the-feet queries, the push-out of an
// actor against all solids (landing, riding, head and side contacts, the
// crush tests), the one-axis push-out, the corner crush test and the
// carrying of a rider. The walks go over the global character list (the
// one-axis push-out over the list it is given).
#include "play/play_math.h"
#include "play/play_scene.h"

namespace {

bool PassesBlocks(const GameObject* a) { return a->m_bFly && a->m_cFlyMode == 0; }

DRect BoxOf(const GameObject& o) { return DRect{o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom}; }
DRect SavedBoxOf(const Character& c) { return DRect{c.m_dSavedX, c.m_dSavedY, c.m_dSavedRight, c.m_dSavedBottom}; }

bool Touches(const DRect& line, const DRect& s) { return line.IsOverlap(s); }

bool Contains(const DRect& s, double x, double y) { return s.x0 <= x && x <= s.x1 && s.y0 <= y && y <= s.y1; }

// How far box a reaches into box s on each axis; both 0 when apart.
struct Penetration {
    double ox = 0, oy = 0;
};
Penetration PenOf(const DRect& a, const DRect& s) {
    Penetration p;
    if (!a.IsOverlap(s)) return p;
    p.ox = (a.x1 >= s.x0 && s.x0 > a.x0) ? a.x1 - s.x0 + 1 : s.x1 - a.x0 + 1;
    p.oy = (a.y1 >= s.y0 && s.y0 > a.y0) ? a.y1 - s.y0 + 1 : s.y1 - a.y0 + 1;
    return p;
}

// A push target with the pushing solid's speed on that axis and its serial;
// the first solid found keeps a tie.
struct Target {
    bool set = false;
    double v = 0;
    double speed = 0;
    int serial = -1;
    bool TakeMax(double value, double s, int n) {
        if (set && !(value > v)) return false;
        set = true;
        v = value;
        speed = s;
        serial = n;
        return true;
    }
    bool TakeMin(double value, double s, int n) {
        if (set && !(value < v)) return false;
        set = true;
        v = value;
        speed = s;
        serial = n;
        return true;
    }
};

CharacterList* Solids(CharacterList* list) { return list ? list : g_lpCharacterList; }

// The 1/N thresholds of the on-foot push (a stage without sub-steps gives 0).
double PerSubStep(double v) { return play::SafeDiv(v, g_StageHeader.m_dSubSteps); }

// The solid candidates of a list: the scene's cache for the global list.
const std::vector<const Enemy*>& CandidatesOf(const PlayScene* scene, const CharacterList* list) {
    if (!list || list == g_lpCharacterList) return scene->SolidCandidates();
    static std::vector<const Enemy*> other;
    other.clear();
    for (const Enemy& e : *list)
        if (e.m_Def.m_bSolid == 1) other.push_back(&e);
    return other;
}

} // namespace

// The four corner cells as the edge cells were last computed: every position
// fix recomputes them, so a back-off step sees the cell it left; a copy whose
// y was changed without a fix still tests the actor's present corners.
int GameObject::HitBlockCorners2() const { return HitBlockCorners(); }

const std::vector<const Enemy*>& PlayScene::SolidCandidates() const {
    const size_t size = g_lpCharacterList ? g_lpCharacterList->size() : 0;
    if (!m_bInSubStep || m_bSolidsStale || m_pSolidsOf != g_lpCharacterList || m_nSolidsOfSize != size) {
        m_Solids.clear();
        if (g_lpCharacterList)
            for (const Enemy& e : *g_lpCharacterList)
                if (e.m_Def.m_bSolid == 1) m_Solids.push_back(&e);
        m_bSolidsStale = 0;
        m_pSolidsOf = g_lpCharacterList;
        m_nSolidsOfSize = size;
    }
    return m_Solids;
}

int PlayScene::IsSolidFor(const GameObject* a, const Enemy& s) const {
    return s.m_Def.m_bSolid == 1 && !s.m_bFinished && IsSwitchOn(s.m_dwSwitchMask) && s.m_nSerial != a->m_nSerial;
}

int PlayScene::OverlapSolid(const Character* a, const CharacterList* list, int ignoreSerial) const {
    (void)list; // the global list is walked
    if (PassesBlocks(a) || !g_lpCharacterList) return 0;
    const DRect box = BoxOf(*a);
    for (const Enemy* s : SolidCandidates())
        if (s->m_nSerial != ignoreSerial && IsSolidFor(a, *s) && box.IsOverlap(BoxOf(*s))) return 1;
    return 0;
}

int PlayScene::OverlapSolidList(const Character* a, const CharacterList* list) const {
    if (PassesBlocks(a) || !list) return 0;
    const DRect box = BoxOf(*a);
    if (list == g_lpCharacterList) {
        for (const Enemy* s : SolidCandidates())
            if (IsSolidFor(a, *s) && box.IsOverlap(BoxOf(*s))) return 1;
        return 0;
    }
    for (const Enemy& s : *list)
        if (IsSolidFor(a, s) && box.IsOverlap(BoxOf(s))) return 1;
    return 0;
}

void PlayScene::PushOutOfSolids(Character* a, CharacterList* list, int axis) {
    CharacterList* solids = Solids(list);
    if (!solids) return;
    const DRect box = BoxOf(*a);
    const double w = a->m_nBodyW;
    const double h = a->m_nBodyH;
    Target lo, hi; // left/top and right/bottom targets
    for (const Enemy* sp : CandidatesOf(this, solids)) {
        const Enemy& s = *sp;
        if (!IsSolidFor(a, s)) continue;
        const DRect sb = BoxOf(s);
        const Penetration p = PenOf(box, sb);
        if (p.ox == 0 && p.oy == 0) continue;
        if (axis == 0) {
            if (Touches(DRect{box.x0, box.y0 + 1, box.x0, box.y1 - 1}, sb)) {
                a->m_bContactL = 1;
                lo.TakeMax(sb.x1 + 1, s.m_dVX, s.m_nSerial);
            }
            if (Touches(DRect{box.x1, box.y0 + 1, box.x1, box.y1 - 1}, sb)) {
                a->m_bContactR = 1;
                hi.TakeMin(sb.x0 - w, s.m_dVX, s.m_nSerial);
            }
        } else {
            if (Touches(DRect{box.x0 + 1, box.y0, box.x1 - 1, box.y0}, sb)) {
                a->m_bContactT = 1;
                lo.TakeMax(sb.y1 + 1, s.m_dVY, s.m_nSerial);
            }
            if (Touches(DRect{box.x0 + 1, box.y1, box.x1 - 1, box.y1}, sb)) {
                a->m_bContactB = 1;
                hi.TakeMin(sb.y0 - h, s.m_dVY, s.m_nSerial);
            }
        }
    }
    for (const Target* t : {&lo, &hi}) {
        if (!t->set) continue;
        if (axis == 0) {
            if (!(a->m_bRiding && t->serial == a->m_nRideSerial)) a->m_bTurnRequest = 1;
            a->m_dX = t->v;
            a->FixX();
        } else {
            a->m_dY = t->v;
            a->FixY();
        }
    }
}

int PlayScene::PushBySolids(Character* a, CharacterList* list) {
    if (PassesBlocks(a)) return 0;
    CharacterList* solids = g_lpCharacterList; // the global list, whatever is passed
    if (!solids) return 0;

    const double w = a->m_nBodyW;
    const double h = a->m_nBodyH;
    Target A, B, C, D; // left push x, right push x, push-down y, landing y
    const DRect box = BoxOf(*a);

    if (a->m_bFly) {
        for (const Enemy* sp : CandidatesOf(this, solids)) {
            const Enemy& s = *sp;
            if (!IsSolidFor(a, s)) continue;
            const DRect sb = BoxOf(s);
            if (!box.IsOverlap(sb)) continue;
            const Penetration p = PenOf(box, sb);
            if (p.ox <= p.oy) {
                if (Touches(DRect{box.x0, box.y0 + 1, box.x0, box.y1 - 1}, sb)) {
                    a->m_bContactL = 1;
                    A.TakeMax(sb.x1 + 1, s.m_dVX, s.m_nSerial);
                }
                if (Touches(DRect{box.x1, box.y0 + 1, box.x1, box.y1 - 1}, sb)) {
                    a->m_bContactR = 1;
                    B.TakeMin(sb.x0 - w, s.m_dVX, s.m_nSerial);
                }
            } else {
                if (Touches(DRect{box.x0 + 1, box.y0, box.x1 - 1, box.y0}, sb)) {
                    a->m_bContactT = 1;
                    C.TakeMax(sb.y1 + 1, s.m_dVY, s.m_nSerial);
                }
                if (Touches(DRect{box.x0 + 1, box.y1, box.x1 - 1, box.y1}, sb)) {
                    a->m_bContactB = 1;
                    D.TakeMin(sb.y0 - h, s.m_dVY, s.m_nSerial);
                }
            }
        }
        if (a->m_cFlyMode == 2) return (A.set || B.set || C.set || D.set) ? 2 : 0;

        // A solid moving away does not drag the actor: it is pushed out along
        // the other axis instead.
        if (A.set) {
            a->m_dAX = 0;
            if (A.speed >= 0 || a->m_dVX < 0) {
                a->m_dX = A.v;
                a->m_bTurnRequest = 1;
                a->FixX();
            } else {
                a->m_bContactL = 0;
                PushOutOfSolids(a, list, 1);
            }
        }
        if (B.set) {
            a->m_dAX = 0;
            if (B.speed <= 0 || a->m_dVX > 0) {
                a->m_dX = B.v;
                a->m_bTurnRequest = 1;
                a->FixX();
            } else {
                a->m_bContactR = 0;
                PushOutOfSolids(a, list, 1);
            }
        }
        if (C.set) {
            a->m_dAY = 0;
            if (C.speed >= 0 || a->m_dVY < 0) {
                a->m_dY = C.v;
                a->FixY();
            } else {
                a->m_bContactT = 0;
                PushOutOfSolids(a, list, 0);
            }
        }
        if (D.set) {
            a->m_dAY = 0;
            if (D.speed <= 0 || a->m_dVY > 0) {
                a->m_dY = D.v;
                a->FixY();
            } else {
                a->m_bContactB = 0;
                PushOutOfSolids(a, list, 0);
            }
        }
        return 0;
    }

    // On foot: the entry box, the upper half, the lower third and the box
    // between the saved columns.
    const int hh = a->m_nBodyH / 2;
    const DRect E = box;
    const DRect U{box.x0, box.y0, box.x1, box.y0 + hh};
    const DRect L{box.x0 + 1, box.y1 - a->m_nBodyH / 3, box.x1 - 1, box.y1};
    const DRect P{a->m_dSavedX, box.y0, a->m_dSavedRight, box.y1};
    const DRect saved = SavedBoxOf(*a);
    const double fallSpeed = PerSubStep(2);
    const double headSlack = PerSubStep(0.4);

    // Standing on S: a rising S marks the floor contact; the highest floor
    // wins and becomes the ride reference.
    auto standOn = [&](const Enemy& s, const DRect& sb) {
        if (s.m_dVY < 0) a->m_bContactB = 1;
        if (D.TakeMin(sb.y0 - h, s.m_dVY, s.m_nSerial)) {
            a->m_nRideSerial = s.m_nSerial;
            a->m_dRideX = sb.x0;
            a->m_dRideY = sb.y0;
            a->m_dRideRight = sb.x1;
            a->m_dRideBottom = sb.y1;
        }
    };
    auto pushLeftTarget = [&](const Enemy& s, const DRect& sb) {
        a->m_bContactL = 1;
        A.TakeMax(sb.x1 + 1.5, s.m_dVX, s.m_nSerial);
    };
    auto pushRightTarget = [&](const Enemy& s, const DRect& sb) {
        a->m_bContactR = 1;
        B.TakeMin(sb.x0 - w - 0.5, s.m_dVX, s.m_nSerial);
    };

    for (const Enemy* sp : CandidatesOf(this, solids)) {
        const Enemy& s = *sp;
        if (!IsSolidFor(a, s)) continue;
        const DRect sb = BoxOf(s);
        if (!box.IsOverlap(sb)) continue;
        const Penetration p1 = PenOf(U, sb);
        if (p1.ox == 0) {
            // Only the lower half: a side contact over the full height, or a floor.
            const Penetration p = PenOf(box, sb);
            if (p.oy > p.ox) {
                if (Touches(DRect{box.x1, box.y0, box.x1, box.y1}, sb)) pushRightTarget(s, sb);
                if (Touches(DRect{box.x0, box.y0, box.x0, box.y1}, sb)) pushLeftTarget(s, sb);
            } else if (L.IsOverlap(sb)) {
                standOn(s, sb);
            }
            continue;
        }
        const Penetration p2 = PenOf(saved, sb);
        const double ox3 = PenOf(P, SavedBoxOf(s)).ox;
        if (a->m_dVY > fallSpeed && ox3 != 0 && a->m_dSavedY < s.m_dSavedY) {
            standOn(s, sb);
        } else if ((p1.ox - p1.oy > headSlack && box.y1 > sb.y1) ||
                   (ox3 != 0 && a->m_dSavedY > s.m_dSavedY && p2.ox == 0)) {
            if (s.m_dVY > 0) a->m_bContactT = 1;
            C.TakeMax(sb.y1 + 1, s.m_dVY, s.m_nSerial);
            if (a->m_bRiding && a->m_dVY < 0) a->m_bContactB = 1;
        } else {
            // A side contact over the upper half, the side moved to first.
            const bool left = Touches(DRect{box.x0, box.y0, box.x0, box.y0 + hh}, sb);
            const bool right = Touches(DRect{box.x1, box.y0, box.x1, box.y0 + hh}, sb);
            if (a->m_dVX < 0) {
                if (left) pushLeftTarget(s, sb);
                else if (right) pushRightTarget(s, sb);
            } else {
                if (right) pushRightTarget(s, sb);
                else if (left) pushLeftTarget(s, sb);
            }
        }
    }

    // The first solid over the upper half pushes the actor below it.
    auto pushBelow = [&](bool markFalling) {
        for (const Enemy* sp : CandidatesOf(this, solids)) {
            const Enemy& s = *sp;
            if (!IsSolidFor(a, s) || !U.IsOverlap(BoxOf(s))) continue;
            if (markFalling && s.m_dVY > 0) a->m_bContactT = 1;
            a->m_dAY = 0;
            a->m_bJumped = a->m_bRiseEnded = a->m_bHeadBump = 1;
            a->m_dVY = s.m_dVY;
            a->m_dY = s.m_dBottom + 1;
            a->FixY();
            return true;
        }
        return false;
    };
    auto sidePush = [&]() {
        for (const Target* t : {&A, &B}) {
            if (!t->set) continue;
            a->m_dAX = 0;
            if (!(a->m_bRiding && t->serial == a->m_nRideSerial)) a->m_bTurnRequest = 1;
            a->m_dX = t->v;
            a->FixX();
        }
    };

    bool landed = false;
    if (C.set && !D.set) {
        // Pushed down with nothing below. A rising pusher first needs room.
        bool push = true;
        if (C.speed < 0) {
            Character trial(*a); // motion state only: a copy has no lists
            trial.m_dY = C.v;
            push = !trial.HitBlockCorners() && !OverlapSolid(&trial, list, C.serial);
        }
        if (push) {
            a->m_bJumped = a->m_bRiseEnded = a->m_bHeadBump = 1;
            a->m_dVY = C.speed;
            a->m_dY = C.v;
            a->m_dAY = 0;
            a->FixY();
            LandOnBlock(a);
        }
        sidePush();
        if (A.set && B.set) {
            a->m_dX = E.x0;
            a->FixX();
            if (pushBelow(true)) a->m_bContactL = a->m_bContactR = 0;
        }
    } else if (A.set && B.set && !C.set && !D.set) {
        // Squeezed from both sides: under the first solid overhead.
        pushBelow(false);
        a->m_bContactL = a->m_bContactR = 0;
    } else if (D.set && !(A.set && B.set)) {
        // A falling floor first needs room at the present corners.
        bool land = true;
        if (D.speed > 0) {
            Character trial(*a);
            trial.m_dY = D.v;
            if (trial.HitBlockCorners2()) {
                a->m_bRiding = 0;
                land = false;
            }
        }
        if (land) {
            a->m_dAY = 0;
            a->m_bRiding = 1;
            a->m_dY = D.v;
            a->FixY();
            a->m_dVY = 0;
            a->m_nAirSteps = 0;
            a->m_bJumped = a->m_bRiseEnded = a->m_bFalling = a->m_bKnockedBack = 0;
            if (a->m_nKind == 2) a->m_bHeadBump = 0;
            if (Player* p = dynamic_cast<Player*>(a)) p->m_bJumpForbidden = 0;
            landed = true;
        }
        sidePush();
    } else {
        sidePush();
    }

    // Crushed between solids, or inside solids at every corner.
    if (a->m_bContactL && a->m_bContactR) return 2;
    if (a->m_bContactT && a->m_bContactB) return 2;
    if (SolidCorners(a, E)) return 2;

    // Pushed into a wall: back off towards the pushing side, 0.1 pixel a time.
    struct BackOff {
        int32_t* flag;
        double* pos;
        double step;
        bool x;
    };
    const BackOff backOffs[4] = {{&a->m_bContactL, &a->m_dX, -0.1, true},
                                 {&a->m_bContactR, &a->m_dX, 0.1, true},
                                 {&a->m_bContactT, &a->m_dY, -0.1, false},
                                 {&a->m_bContactB, &a->m_dY, 0.1, false}};
    for (const BackOff& b : backOffs) {
        if (!*b.flag) continue;
        for (int i = 0; i < 15 && a->HitBlockCorners2(); ++i) {
            *b.pos += b.step;
            if (b.x)
                a->FixX();
            else
                a->FixY();
        }
    }

    if (a->m_bRiding && !landed) {
        if (a->m_dPushY < 0) {
            a->StopPushY(1);
        } else if (OnRiddenSolid(a)) {
            a->m_nAirSteps = 0;
            a->m_bKnockedBack = 0;
            if (const Enemy* s = FindCharacter(a->m_nRideSerial)) {
                a->m_nRideSerial = s->m_nSerial;
                a->m_dRideX = s->m_dX;
                a->m_dRideY = s->m_dY;
                a->m_dRideRight = s->m_dRight;
                a->m_dRideBottom = s->m_dBottom;
            }
        } else if (OnAnySolid(a)) {
            a->StopPushY(0);
        } else {
            a->StopPushY(1);
        }
    }
    return 0;
}

int PlayScene::OnRiddenSolid(const Character* a) const {
    if (!g_lpCharacterList) return 0;
    const DRect feet{a->m_dX, a->m_dBottom, a->m_dRight, a->m_dBottom + 5};
    for (const Enemy* s : SolidCandidates())
        if (s->m_nSerial == a->m_nRideSerial && IsSolidFor(a, *s) && feet.IsOverlap(BoxOf(*s))) return 1;
    return 0;
}

int PlayScene::OnAnySolid(const Character* a) const {
    if (!g_lpCharacterList) return 0;
    const DRect feet{a->m_dX, a->m_dBottom, a->m_dRight, a->m_dBottom + 5};
    for (const Enemy* s : SolidCandidates())
        if (IsSolidFor(a, *s) && feet.IsOverlap(BoxOf(*s))) return 1;
    return 0;
}

int PlayScene::SolidCorners(const Character* a, const DRect& entry) const {
    if (PassesBlocks(a) || !g_lpCharacterList) return 0;
    const double now[4][2] = {
        {a->m_dX, a->m_dY}, {a->m_dRight, a->m_dY}, {a->m_dX, a->m_dBottom - 1}, {a->m_dRight, a->m_dBottom - 1}};
    const double then[4][2] = {
        {entry.x0, entry.y0}, {entry.x1, entry.y0}, {entry.x0, entry.y1 - 1}, {entry.x1, entry.y1 - 1}};
    for (int k = 0; k < 4; ++k) {
        bool inside = false;
        for (const Enemy* s : SolidCandidates()) {
            if (!IsSolidFor(a, *s)) continue;
            const DRect sb = BoxOf(*s);
            if (Contains(sb, now[k][0], now[k][1]) || Contains(sb, then[k][0], then[k][1])) {
                inside = true;
                break;
            }
        }
        if (!inside) return 0;
    }
    return 1;
}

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
