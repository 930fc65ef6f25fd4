// Contact between teams (shots against characters, bodies against bodies,
// shots against shots), the player's item touching, the checked access to
// the team lists and the cut of play texts.
#include <list>
#include <vector>

#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"

namespace {

DRect BoxOf(const GameObject& o) { return DRect{o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom}; }

// Solid with a defined life of 255. HitTeams lets piercing shots through such a character and
// spares it the damage sound and the knockback.
bool IsSolidInvulnerable(const Character& c) { return c.m_Def.m_bSolid == 1 && c.m_Def.m_nLife == 255; }

// A CP932 lead byte: the first of a two-byte character.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

template <class T>
play::PoolList<T*>& TeamList(std::vector<play::PoolList<T*>>& lists, int team) {
    // The first call grows the vector to its full size. Later calls never resize it, so the
    // references HitTeams holds to several lists at once stay valid.
    if (lists.size() < static_cast<size_t>(TEAM_COUNT)) lists.resize(TEAM_COUNT);
    if (team < 0 || team >= TEAM_COUNT) {
        LogOutOfRange();
        team = 0;
    }
    return lists[static_cast<size_t>(team)];
}

} // namespace

TeamCharaList& TeamCharas(PlayScene* s, int team) { return TeamList(s->m_TeamCharas, team); }
TeamShotList& TeamShots(PlayScene* s, int team) { return TeamList(s->m_TeamShots, team); }

// Copies whole characters until the next one would leave no room for the terminator; out must hold
// PLAY_TEXT_SIZE bytes, and a null text gives an empty string. With PLAY_TEXT_SIZE - 2 bytes
// written, a one-byte character still fits, but a two-byte one is dropped whole, so no half
// character is left at the cut.
void CopyPlayText(char* out, const char* text) {
    size_t n = 0;
    if (text) {
        while (text[n] != '\0') {
            // A lead byte right before the terminator counts as one byte; taking two would copy
            // the terminator and carry the scan past the end of text.
            const size_t len = IsLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
            if (n + len > static_cast<size_t>(PLAY_TEXT_SIZE - 1)) break;
            for (size_t k = 0; k < len; ++k) out[n + k] = text[n + k];
            n += len;
        }
    }
    out[n] = '\0';
}

namespace {

// Takes a shot out of its team list and destroys it in its owner's list
// (the player's for a shot of kind 1, else the scene's).
void RemoveShot(PlayScene* scene, Shot* s) {
    // The team list holds only pointers, so the shot leaves it before the erase below destroys the
    // object. The caller must not use s afterwards.
    scene->RemoveShotFromTeam(s);
    ShotList* owner = s->m_nKind == 1 ? g_Player.m_pShotList.get() : &scene->m_ShotList;
    if (!owner) return;
    for (auto it = owner->begin(); it != owner->end(); ++it)
        if (&*it == s) {
            owner->erase(it);
            return;
        }
}

} // namespace

// Turns a defeat into an effect code. Kind 1 answers EFFECT_DEATH without being marked finished;
// the others give up their carried item's effect once, since m_bFinished makes a second call
// answer EFFECT_NONE.
int PlayScene::DefeatEffect(Character* c) {
    if (c->m_nKind == 1) return EFFECT_DEATH;
    if (c->m_bFinished) return EFFECT_NONE;
    const int r = ApplyEffect(c->GetCarriedItem());
    c->m_bFinished = 1;
    return r;
}

// Runs the three contact passes in order. EFFECT_CLEAR or EFFECT_DEATH returns at once and leaves
// the remaining contacts untested; a message is reported only when all passes have run to the end.
int PlayScene::HitTeams(Player* p, CharacterList* list) {
    bool message = false;
    // Answers 1 or 2 end the passes at once; 3 is remembered.
    auto settle = [&message](int r) {
        if (r == EFFECT_MESSAGE) message = true;
        return r == EFFECT_CLEAR || r == EFFECT_DEATH;
    };

    // Pass 1: shots against the characters of other teams.
    for (int i = 0; i < TEAM_COUNT; ++i) {
        TeamShotList& shots = TeamShots(this, i);
        if (shots.empty()) continue;
        for (int j = 0; j < TEAM_COUNT; ++j) {
            if (j == i) continue;
            TeamCharaList& charas = TeamCharas(this, j);
            if (charas.empty()) continue;
            for (auto sit = shots.begin(); sit != shots.end();) {
                Shot* m = *sit;
                ++sit; // the walk survives the removal of m
                if (!m->m_bOnScreen) continue;
                bool remove = false;
                const DRect mbox = BoxOf(*m);
                for (Character* v : charas) {
                    if (!v->m_bOnScreen || v->m_bFinished) continue;
                    const bool solidInv = IsSolidInvulnerable(*v);
                    if (solidInv && m->m_bPierce) continue;
                    if (!mbox.IsOverlap(v->m_HitB.box)) continue;
                    if (m->HasHit(v->m_nSerial)) continue;

                    // The cast reads the power byte as 0 to 255, so a byte of 200 takes 200 off
                    // the life whatever the sign of the array's type.
                    const int power = static_cast<uint8_t>(m->m_Record.b[2]);
                    const int impact = m->m_Record.b[3];
                    if (v->ChangeLife(-power)) {
                        if (v->m_nKind == 2) PlaySe(SOUND_DEATH);
                        const int r = DefeatEffect(v);
                        if (settle(r)) return r;
                    } else if (!solidInv && (power != 0 || impact != 0)) {
                        PlaySe(SOUND_DAMAGE);
                    }
                    // This also reaches a character just defeated, when its defeat did not end the
                    // passes.
                    if (!solidInv) v->KnockbackByDir(*m);

                    if (!m->m_bFree) {
                        m->AddHit(v->m_nSerial); // the sword hits each character once
                    } else if (m->m_Record.b[18] == 0) {
                        // The flag does not stop the walk over charas, so a shot that ends here
                        // can still hit other characters of this team that overlap it in the same
                        // call.
                        remove = true;
                    } else {
                        m->AddHit(v->m_nSerial);
                        // A shot with a nonzero b[18] goes on through characters, hitting each
                        // serial once, until it meets a solid one; a piercing shot goes on even
                        // then.
                        if (v->m_Def.m_bSolid == 1 && !m->m_bPierce) remove = true;
                    }

                    // A nonzero b[17] is an index into g_PartsTable. That part's item is built as
                    // a temporary and takes effect on each counted hit, besides the damage; 0
                    // means no such item.
                    const int pen = m->m_Record.b[17];
                    if (pen != 0 && !g_PartsTable.empty()) {
                        Item given;
                        given.SetParameter(0, &CheckedAt(g_PartsTable, pen).m_Item, 0);
                        const int r = ApplyEffect(&given);
                        if (settle(r)) return r;
                    }
                }
                // Removal waits until the walk over charas is done, because m is read for each
                // character. Once out of its team list, the shot is not met again for the next
                // team j.
                if (remove) RemoveShot(this, m);
            }
        }
    }

    // Pass 2: bodies of different teams; solids take no part.
    const int invincible = g_StageHeader.m_nInvincibleFrames;
    for (int g = 0; g < TEAM_COUNT; ++g) {
        TeamCharaList& lowTeam = TeamCharas(this, g);
        if (lowTeam.empty()) continue;
        // Starting at g + 1 meets each pair of teams once and leaves out contact within a team;
        // the body below therefore handles both sides.
        for (int h = g + 1; h < TEAM_COUNT; ++h) {
            TeamCharaList& highTeam = TeamCharas(this, h);
            if (highTeam.empty()) continue;
            for (Character* t : lowTeam) {
                if (!t->m_bOnScreen || t->m_Def.m_bSolid == 1 || t->m_bFinished) continue;
                for (Character* a : highTeam) {
                    if (!a->m_bOnScreen || a->m_Def.m_bSolid == 1 || a->m_bFinished) continue;
                    if (!a->m_HitA.box.IsOverlap(t->m_HitA.box)) continue;
                    if (t->HasContact(a->m_nSerial)) continue;

                    // Both lives change before either defeat is settled, so two bodies can defeat
                    // each other in one contact. The lower team's defeat is settled first, and if
                    // it ends the passes the other is not reached.
                    const int tDead = t->ChangeLife(-static_cast<int>(a->m_Def.m_nDamage));
                    const int aDead = a->ChangeLife(-static_cast<int>(t->m_Def.m_nDamage));
                    t->KnockbackFrom(*a);
                    a->KnockbackFrom(*t);
                    if (a->m_Def.m_nDamage != 0 || t->m_Def.m_nDamage != 0 || a->m_Def.m_nImpact != 0 ||
                        t->m_Def.m_nImpact != 0)
                        PlaySe(SOUND_DAMAGE);

                    if (tDead) {
                        const int r = DefeatEffect(t);
                        if (settle(r)) return r;
                    } else {
                        // A survivor remembers the other's serial with the stage's invincible
                        // frame count, and the HasContact test above then skips the pair, so that
                        // lasting overlap does not cost life on each call.
                        t->AddContact(a->m_nSerial, invincible);
                    }
                    if (aDead) {
                        const int r = DefeatEffect(a);
                        if (settle(r)) return r;
                    } else {
                        a->AddContact(t->m_nSerial, invincible);
                    }
                }
            }
        }
    }

    // Pass 3: shots against shots of higher teams; only vanishing shots end.
    for (int j = 0; j < TEAM_COUNT; ++j) {
        TeamShotList& lowShots = TeamShots(this, j);
        if (lowShots.empty()) continue;
        for (int k = j + 1; k < TEAM_COUNT; ++k) {
            TeamShotList& highShots = TeamShots(this, k);
            if (highShots.empty()) continue;
            for (auto dit = lowShots.begin(); dit != lowShots.end();) {
                Shot* d = *dit;
                ++dit;
                bool removeD = false;
                const DRect dbox = BoxOf(*d);
                for (auto vit = highShots.begin(); vit != highShots.end();) {
                    Shot* v = *vit;
                    // Both iterators move on before anything is removed, as v may be erased in
                    // this loop. d goes only after it, so one vanishing shot can take out several
                    // others in the same call.
                    ++vit;
                    if (!dbox.IsOverlap(BoxOf(*v))) continue;
                    if (d->m_bVanish) removeD = true;
                    if (v->m_bVanish) RemoveShot(this, v);
                }
                if (removeD) RemoveShot(this, d);
            }
        }
    }
    (void)p;
    (void)list;
    return message ? EFFECT_MESSAGE : EFFECT_NONE;
}

// Applies the items the player touches. m_nPickUp decides what follows: 0 uses the item up, 1
// works once per touch by way of the hit list, 2 is passed over, and another value works on each
// call while touched. The first effect other than EFFECT_NONE ends the walk, leaving later items
// for another call.
int PlayScene::TouchItems(Player* p, std::vector<Item>* items) {
    if (!items) return EFFECT_NONE;
    for (size_t i = 0; i < items->size();) {
        Item& it = (*items)[i];
        const int take = it.m_ItemDef.m_nPickUp;
        if (!IsSwitchOn(it.m_dwSwitchMask) || it.m_bCarried || take == 2) {
            ++i;
            continue;
        }
        if (!p->HitRect(it.m_dX, it.m_dY, it.m_dRight, it.m_dBottom)) {
            // Left alone, an unlimited item works again on the next touch.
            if (take == 1) p->RemoveFromHitList(it.m_nSerial);
            ++i;
            continue;
        }
        if (take == 1) {
            if (!p->IsNotInHitList(it.m_nSerial)) {
                ++i;
                continue;
            }
            p->AddToHitList(it.m_nSerial);
        }
        const int r = ApplyEffect(&it);
        // The erase comes after ApplyEffect, which needs the item, and before the return, so a
        // used item is gone even when its effect ends the walk. The index stays put because the
        // next item moves into this place.
        if (take == 0)
            items->erase(items->begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
        if (r != EFFECT_NONE) return r;
    }
    return EFFECT_NONE;
}
