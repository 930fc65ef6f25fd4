// The drawing half of the play scene: the layer order of the play frame and
// of the still frame behind the other states, the play surfaces and the
// darkness mask, the scrolling background, the block layers and the 8-bit
// palette cycling. Drawing takes part in the game: it ends a character
// whose dying animation is over and restarts the stage, or ends the game,
// once the player's death animation is over.
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/sjis.h"

namespace {

constexpr auto kHintReplay = stage::Sjis("^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ﾀｲﾄﾙ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ");
constexpr auto kHintTestPlay = stage::Sjis("^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ｴﾃﾞｨｯﾄ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ");
constexpr int kStartLabelFrames = 50;

// The palette cycling's counters run for the whole program.
int g_nCycleFrame = 0;
int g_nCycleStep = 0;

// A block-map cell by index; outside the map the banner and cell 0, and a
// zero cell when the map is empty.
const BlockDef& MapCell(long long i) {
    static const BlockDef zero{};
    if (g_BlockMap.empty()) return zero;
    return CheckedAt(g_BlockMap, i);
}

void StageSetupAgain(PlayScene* s) { s->SetStage(&g_StageHeader, &g_StageCells, &g_lpCharacterList, &g_Items); }

// A value in [0, m) for m > 0 (the camera never sits left of or above the
// stage, but a file's scroll limits are not trusted to keep it there).
int Wrap(int v, int m) {
    const int r = play::CMod(v, m);
    return r < 0 ? r + m : r;
}

} // namespace

void PlayScene::DrawPlay(int still, int sound) {
    DrawBack(&g_sdBackBuffer);
    DrawLayers(still, sound, true);
}

void PlayScene::DrawStill(int still, int sound) {
    DrawBack(&g_sdBackBuffer);
    if (m_nState == PLAYSTATE_PAUSE && g_Construction.m_bPauseHidesStage) return;
    DrawLayers(still, sound, false);
}

void PlayScene::DrawLayers(int still, int sound, bool bPlay) {
    SD* bb = &g_sdBackBuffer;
    CharacterList* list = g_lpCharacterList;
    const bool playerFront = g_Player.m_Def.m_nLayer != 0;

    // The player; false when its death restarted the stage: the lists were
    // rebuilt, and the new stage is drawn from its intro on.
    auto drawPlayer = [&]() {
        if (!bPlay) {
            DrawPlayerStill(still);
            return true;
        }
        DrawPlayer(still);
        return m_nState != PLAYSTATE_INTRO && !m_bSetupFailed;
    };
    auto drawCharacters = [&](bool front) {
        if (!list) return;
        for (auto it = list->begin(); it != list->end();) {
            Enemy& c = *it;
            if ((c.m_Def.m_nLayer != 0) != front) {
                ++it;
                continue;
            }
            if (!bPlay) {
                DrawCharacterStill(&c, still);
                ++it;
            } else if (DrawCharacter(&c, still)) {
                it = RemoveCharacter(it); // its dying animation is over
            } else {
                ++it;
            }
        }
    };
    auto drawShots = [&](ShotList* shots, bool skipAttached) {
        if (!shots) return;
        DDBltBatchStart(0);
        for (Shot& m : *shots) {
            if (skipAttached && !m.m_bFree) continue;
            if (!m.IsOnScreen()) continue;
            m.CalcScreenRect();
            m.Draw(bb, still);
        }
        DDBltBatchFlush();
    };

    DrawBlocks(bb, 0);
    if (!playerFront && !drawPlayer()) return;

    DDBltBatchStart(0);
    for (Item& it : g_Items) {
        const bool shown = bPlay ? it.m_bOnScreen != 0 : IsSwitchOn(it.m_dwSwitchMask) != 0;
        if (!shown || it.m_ItemDef.m_bTransparent != 0 || it.m_bCarried) continue;
        it.CalcScreenRect();
        it.Draw(bb, still);
    }
    DDBltBatchFlush();

    drawCharacters(false);
    DrawMarkers(bb, list, 0);
    drawShots(&m_ShotList, false);
    drawShots(g_Player.m_pShotList.get(), g_Player.m_bFinished != 0);
    DrawBlocks(bb, 1);
    if (playerFront && !drawPlayer()) return;
    drawCharacters(true);
    DrawMarkers(bb, list, 1);

    g_Player.DrawDarkness(bb);
    DrawStatus(bb);
    DrawTime(bb, sound);
    DrawBubble(bb, &g_Player);
    if (bPlay && m_nCount < kStartLabelFrames) {
        m_nCount += 1;
        DDBltFast(bb, 288, 224, 64, 32, &g_Surface[SURFACE_FONTSP], 192, 160, 1);
    }
    if (bPlay && g_nGameMode == GAMEMODE_REPLAY)
        DDDrawText(bb, 144, 456, 16, 16, &g_Surface[SURFACE_FONT16], kHintReplay.c_str());
    else if (g_bTestPlay)
        DDDrawText(bb, 144, 456, 16, 16, &g_Surface[SURFACE_FONT16], kHintTestPlay.c_str());
    CyclePalette();
}

void PlayScene::DrawPlayer(int still) {
    SD* bb = &g_sdBackBuffer;
    g_Player.CalcScreenRect();
    if (!g_Player.m_bFinished) {
        g_Player.Draw(bb, still);
        g_Player.DrawLifeGauge(bb);
        return;
    }
    if (!g_Player.DrawDeath(bb, still)) return;
    // The death animation is over: the stage again, or the game is over.
    if (g_nGameMode == GAMEMODE_REPLAY || UseLife()) {
        StageSetupAgain(this);
        m_nState = PLAYSTATE_INTRO;
    } else {
        m_nState = PLAYSTATE_GAMEOVER;
    }
}

int PlayScene::DrawCharacter(Enemy* c, int still) {
    SD* bb = &g_sdBackBuffer;
    if (c->m_bFinished) {
        c->CalcScreenRect();
        return c->DrawDead(bb, still) ? 1 : 0;
    }
    if (!c->m_bOnScreen) {
        // Off screen a triggered character's animation still runs.
        if (c->CheckTrigger(m_dwGroup)) {
            c->CalcScreenRect();
            if (!still) Anime_Step(&c->m_Sprite.anime);
        }
        return 0;
    }
    c->CalcScreenRect();
    if (c->m_bActTransparent) {
        if (!still) Anime_Step(&c->m_Sprite.anime);
    } else {
        c->Draw(bb, still);
    }
    c->DrawLifeGauge(bb);
    return 0;
}

void PlayScene::DrawPlayerStill(int still) {
    if (g_Player.m_bFinished) return;
    SD* bb = &g_sdBackBuffer;
    g_Player.CalcScreenRect();
    g_Player.Draw(bb, still);
    g_Player.DrawLifeGauge(bb);
}

void PlayScene::DrawCharacterStill(Enemy* c, int still) {
    if (c->m_bTransparent || !IsSwitchOn(c->m_dwSwitchMask) || !c->m_bOnScreen) return;
    SD* bb = &g_sdBackBuffer;
    if (c->m_bFinished) {
        c->DrawDead(bb, still);
        return;
    }
    c->Draw(bb, still);
    c->DrawLifeGauge(bb);
}

bool PlayScene::CreateSurfaces(SD* table, const int* numbers, int count) {
    if (!table || !numbers) return false;
    for (int i = 0; i < count; ++i) {
        const int n = numbers[i];
        if (n < 0 || n >= SURFACE_MAX) continue;
        const BitmapListEntry& row = g_BitmapList[n];
        if (std::strcmp(row.file, "E") == 0) {
            if (!DDCreateSurface(&table[n], row.width, row.height, row.colorKey, row.sysMem, row.memType, row.shared, 0)) {
                static const std::string failed = Cp932("DDCreateSurface失敗！");
                DebugLogF("%s", failed.c_str());
                return false;
            }
        } else {
            const int rc = DDCreateSurfaceFromFile(&table[n], row.file, row.colorKey, g_nDDBpp, row.sysMem, row.memType,
                                                   row.shared, row.palMap, row.revW, row.revH, 0);
            if (!DDCheckSurfaceError(rc)) return false;
        }
    }
    return true;
}

void PlayScene::CreateDarkness(SD* mask, SD* hole) {
    if (!mask) return;
    const int r = g_Player.m_nLightSize;
    const int type = g_Player.m_nLightType;
    auto create = [](SD* sd, int row, int w, int h) {
        BitmapListEntry& e = g_BitmapList[row];
        e.width = w;
        e.height = h;
        if (DDCreateSurface(sd, w, h, e.colorKey, e.sysMem, e.memType, e.shared, 0)) return true;
        MemoryErrBox();
        host::PostMessage(WM_CLOSE);
        return false;
    };
    const int w = 2 * r + 1280, h = 2 * r + 960;
    if (!create(mask, SURFACE_WORK1, w, h)) return;
    DDFillRect(mask, 0, 0, w, h, 16);
    if (r == 0) return;
    if (type != 3 && type != 5) {
        DDFillRect(mask, w / 2 - r, h / 2 - r, 2 * r, 2 * r, 0); // a square hole
        return;
    }
    if (!hole || !create(hole, SURFACE_WORK2, 2 * r, 2 * r)) return;
    DDFillRect(hole, 0, 0, 2 * r, 2 * r, 0);
    DDBltCircle(mask, w / 2, h / 2, w, h, r, 1, hole, hole->nWidth / 2, hole->nHeight / 2, 0); // a disc
}

void PlayScene::DrawBack(SD* target) {
    SD* back = &g_Surface[SURFACE_BACK];
    const int W = back->nWidth, H = back->nHeight;
    if (W <= 0 || H <= 0) return;
    // The camera from the stage's top left corner.
    const int ox = play::Trunc(m_ScrollX.dPos) - 32 * m_ScrollX.nPad;
    const int oy = play::Trunc(m_ScrollY.dPos) - 32 * m_ScrollY.nPad;
    DDBltBatchStart(0);
    int sy = Wrap(oy, H), sh = H - sy;
    for (int y = 0, rows = 0; y < 480 && rows < 1000; ++rows) {
        int sx = Wrap(ox, W), sw = W - sx;
        for (int x = 0, cols = 0; x < 640 && cols < 1000; ++cols) {
            DDBltFast(target, x, y, sw, sh, back, sx, sy, 0);
            x += sw;
            sx = 0;
            sw = W;
        }
        y += sh;
        sy = 0;
        sh = H;
    }
    DDBltBatchFlush();
}

void PlayScene::DrawBlocks(SD* target, int layer) {
    const int cx = play::Trunc(m_ScrollX.dPos), cy = play::Trunc(m_ScrollY.dPos);
    const int col0 = play::Shr(cx, 5), row0 = play::Shr(cy, 5);
    const int fx = play::CMod(cx, 32), fy = play::CMod(cy, 32);
    SD* sheet = &g_Surface[SURFACE_BLOCK];
    DDBltBatchStart(0);
    for (int r = 0; r < 16; ++r) {
        const int row = row0 + r;
        if (row < 0 || row >= m_ScrollY.nPaddedCells) continue;
        for (int c = 0; c < 21; ++c) {
            const int column = col0 + c;
            if (column < 0 || column >= m_ScrollX.nPaddedCells) continue;
            const BlockDef& b = MapCell(static_cast<long long>(column) + play::Shl(row, m_ScrollX.nPaddedShift));
            // The picture number as the editor reads it: an unsigned byte.
            const int n = static_cast<uint8_t>(b.m_nBlockNo);
            if (n == 0 || b.m_nLayer != layer || !IsSwitchOn(b.m_dwSwitchMask) || b.m_bTransparent != 0) continue;
            DDBltFast(target, c * 32 - fx, r * 32 - fy, 32, 32, sheet, (n / 13) * 32, (n % 13) * 32, 1);
        }
    }
    DDBltBatchFlush();
}

void PlayScene::CyclePalette() {
    if (!IsDirectDraw() || g_nDDBpp != 8) return;
    if (++g_nCycleFrame < 6) return;
    g_nCycleFrame = 0;
    if (++g_nCycleStep > 7) g_nCycleStep = 0;
    for (int first = 192; first < 240; first += 8)
        PalRotate(g_PaletteBackup, first, first + 7, g_nCycleStep, 0, g_PaletteBackup);
    DDSetHardwarePalette(192, 48, g_PaletteBackup);
}
