// The emitters of the shot and summon actions and their six formations:
// a line beside the owner, a column at its feet, a fan, lightning columns,
// a bursting ring and a closing ring.
#pragma once

#include "play/character.h"
#include "play/shot.h"

// Size and direction (2-5 after conversion) of the objects to emit.
struct EmitShape {
    int w = 0, h = 0;
    int dir = 0;
};

// Shots of an action of kind 1 (the player passes its list and no target;
// a character the scene's list and the player).
void EmitShots(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject* target);
// Summons of kinds 3 and 4.
void EmitCharacters(GameObject* owner, ActionRecord* rec, GameObject* target);
void EmitItems(GameObject* owner, ActionRecord* rec, GameObject* target);
// The start coordinate just outside the owner on the side of the direction.
void EdgeStartPos(int* pos, int* sign, GameObject* owner, const EmitShape* shape);
// Creates one shot, character or item at (x, y) with a velocity per drawn frame.
void SpawnEmitted(ShotList* list, int x, int y, double vx, double vy, GameObject* owner, ActionRecord* rec,
                  const EmitShape* shape);

using FormationFn = void (*)(ShotList* list, GameObject* owner, ActionRecord* rec, GameObject* target,
                             EmitShape* shape);
constexpr int FORMATION_COUNT = 6;
extern const FormationFn g_FormationTable[FORMATION_COUNT];
