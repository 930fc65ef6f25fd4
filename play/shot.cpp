// Shots. Their set-up, movement and drawing come with the shots; until then
// a shot stays where it is and ends nothing. The hit list is real.
#include "play/shot.h"

#include <algorithm>

// Comes with the shots.
void Shot::Init(int serial, GameObject* owner, int kind, ShotRecord* record, double x, double y, double vx,
                double vy) {}
int Shot::ClampX() { return 0; }
int Shot::MoveX() { return 0; }
int Shot::MoveY() { return 0; }
int Shot::IsOut() { return 0; }
int Shot::HitBlock() { return 0; }
int Shot::Move(GameObject* target) { return 0; }
void Shot::Draw(SD* target, int still) {}
int Shot::AnimeEnded() const { return 0; }

int Shot::HasHit(int serial) const {
    if (!m_pHitCharas) return 0;
    const std::vector<int32_t>& v = *m_pHitCharas;
    return std::find(v.begin(), v.end(), serial) != v.end() ? 1 : 0;
}

void Shot::AddHit(int serial) {
    if (!m_pHitCharas) m_pHitCharas.Make();
    m_pHitCharas->push_back(serial);
}
