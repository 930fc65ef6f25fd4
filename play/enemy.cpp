// The characters other than the player and their list. Their set-up,
// movement, actions and drawing come with the characters; until then the
// operations below keep a character inert.
#include "play/enemy.h"

#include "play/play_math.h"
#include "play/play_scene.h"

CharacterList* g_lpCharacterList = nullptr;

void DestroyCharacterList() {
    delete g_lpCharacterList;
    g_lpCharacterList = nullptr;
}

namespace {
// Frees the list at exit when shutdown did not.
struct CharacterListHolder {
    ~CharacterListHolder() { DestroyCharacterList(); }
} g_CharacterListHolder;
} // namespace

Enemy* FindCharacter(int serial) {
    if (!g_lpCharacterList) return nullptr;
    for (Enemy& e : *g_lpCharacterList)
        if (e.m_nSerial == serial) return &e;
    return nullptr;
}

// Comes with the characters: only what identifies the character and what it carries.
void Enemy::SetParameter(int serial, const CharaDef* def, const Item* item) {
    if (def) {
        m_Def = *def;
        m_nTeam = def->m_nTeam;
        m_dwSwitchMask = def->m_nSwitch != 0 ? play::Bit(def->m_nSwitch) : 0;
    }
    m_nKind = 2;
    m_nSerial = serial;
    m_Item = item ? *item : Item();
}

// Comes with the characters: the cell's place only.
void Enemy::SetPos(int column, int row, int bClamp) {
    (void)bClamp;
    const int padX = g_lpPlayScene ? g_lpPlayScene->m_ScrollX.nPad : 0;
    const int padY = g_lpPlayScene ? g_lpPlayScene->m_ScrollY.nPad : 0;
    m_dX = (column + padX) * 32 + m_Sprite.nBaseOffX + 0.5;
    m_dY = (row + padY) * 32 + m_Sprite.nBaseOffY;
    m_dRight = m_dX + m_nBodyW - 1;
    m_dBottom = m_dY + m_nBodyH - 1;
    CalcCellsX();
    CalcCellsY();
}

// Comes with the characters.
void Enemy::SetSpeed() {}
void Enemy::MakeActionList() { m_lpActions.Make(); }
void Enemy::SetScale(int newScale, int oldScale) {}
int Enemy::FixX() { return 0; }
int Enemy::FixY() { return 0; }
int Enemy::MoveX() { return 0; }
int Enemy::MoveY() { return 0; }
int Enemy::TestAction(const Player* player, ActionRecord* rec) { return 0; }
int Enemy::CheckSwitch(uint32_t* groupBits) { return 0; }
int Enemy::CheckTrigger(uint32_t groupBits) { return 0; }
int Enemy::DoActions(Player* player, ShotList* shots) { return 0; }
void Enemy::Draw(SD* target, int still) {}
int Enemy::DrawDead(SD* target, int still) { return 1; }

void Enemy::DecodeCondition(int32_t* dist, int32_t* type, int b) {
    const int u = b & 0xFF;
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
        met = (m_nFacing == 1 ? IsInReach(player, 0, dist, type) : IsInReach(player, dist, 0, type)) != 0;
        latches = type == 6;
        break;
    default:
        return 0;
    }
    if (met && latches && latch) *latch = 1;
    return met ? 1 : 0;
}
