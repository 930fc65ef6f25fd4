// Stage set-up: the running stage built from the stage records (block map,
// camera axes, player, characters and items, riding links, team lists,
// counters and replay buffers), the run-time spawns from palette pens, and
// the camera axis operations.
#include <exception>
#include <vector>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"

namespace {

// Empty rows kept above and below the stage in the padded map, so stage row 0 is map row 10 and
// the stage's top edge lies at y = 10 * 32 = 320.
constexpr int kBorderRows = 10;

// A stage cell by column and row; null (after the banner) outside the cells.
StageCell* StageCellAt(std::vector<StageCell>* cells, const StageHeader* h, int x, int y) {
    // The row stride is a power of two: with a shift of 5, column 3 of row 2 is cell 3 + 64 = 67.
    // Only this flat index is checked, so the loops below keep x under the stage width themselves.
    const long long i = x + (static_cast<long long>(y) << (h->m_nWidthShift & 31));
    if (!cells || i < 0 || static_cast<unsigned long long>(i) >= cells->size()) {
        LogOutOfRange();
        return nullptr;
    }
    return &(*cells)[static_cast<size_t>(i)];
}

// The switch of a definition byte is absent (0) or on.
bool SwitchByteOn(const PlayScene* s, int b) { return b == 0 || s->IsSwitchOn(play::Bit(b)); }

// The first character of the list whose top-left cell is (column, row).
Enemy* FindAtCell(CharacterList* list, int column, int row) {
    // Column and row are cells of the padded map, so callers holding stage cells add the axis
    // padding first. Where clones share a cell, the one spawned first is returned.
    if (!list) return nullptr;
    for (Enemy& e : *list)
        if (e.m_nCellL == column && e.m_nCellT == row) return &e;
    return nullptr;
}

// The limits of an axis: a limit byte of -1 is the stage's own edge.
void SetLimits(ScrollAxis& a, int minByte, int maxByte, int minBase, int minOffset, int maxOffset) {
    // The offsets make equal limit bytes span exactly one view. On x with a base of 320, bytes 2
    // and 2 give 2 * 32 + 320 = 384 and 22 * 32 + 320 = 1024, which is 640 apart; on y the offsets
    // 10 and 25 leave 480.
    a.nMin = minByte == -1 ? a.nStageMin : (minByte + minOffset) * 32 + minBase;
    a.nMax = maxByte == -1 ? a.nStageMax : (maxByte + maxOffset) * 32 + minBase;
    if (a.nMax < a.nMin) a.nMax = a.nMin;
}

} // namespace

// ---- camera axes -----------------------------------------------------------

void ScrollAxis::Clamp() {
    // With limits 320 and 1280 and a view of 640, position 300 becomes 320 with the flag set, 400
    // stays with the flag cleared, and 700 becomes 640 with the flag set.
    if (nMin > dPos) {
        dPos = nMin;
        bAtLimit = 1;
    } else if (dPos + nView < nMax) {
        bAtLimit = 0;
    } else {
        dPos = nMax - nView;
        // A range narrower than the view puts nMax - nView below nMin, and then the left or top
        // limit wins.
        if (dPos < nMin) dPos = nMin;
        bAtLimit = 1;
    }
}

void ScrollAxis::Advance() {
    // dSpeed is already divided by the sub-steps, so one call scrolls one sub-step's share.
    dPos += dSpeed;
    Clamp();
}

void ScrollAxis::SetSpeedOnly(int s) {
    // 121 pins the axis. Any other value is in tenths, spread over the sub-steps: 20 with 4
    // sub-steps gives 2.0 / 4 = 0.5. A speed of 0 with bFixed clear means follow mode.
    if (s == 121) {
        bFixed = 1;
        dSpeed = 0;
    } else {
        bFixed = 0;
        // A stage whose level gives no sub-steps scrolls nothing.
        dSpeed = play::SafeDiv(s * 0.1, g_StageHeader.m_dSubSteps);
    }
}

void ScrollAxis::SetSpeed(int s) {
    // Unlike SetSpeedOnly this may also move the view, using the player's position. SetStage
    // therefore calls SetSpeedOnly, as the player is not placed yet at that point.
    SetSpeedOnly(s);
    if (dSpeed != 0 || bFixed) return;
    // Follow mode: the view is centred on the player at once.
    if (nAxis == 0)
        dPos = g_Player.m_dX - ((nView >> 1) - (g_Player.m_nBodyW >> 1));
    else
        dPos = g_Player.m_dY - ((nView >> 1) - (g_Player.m_nBodyH >> 1));
    if (dPos < nMin)
        dPos = nMin;
    else if (dPos + nView >= nMax)
        dPos = nMax - nView;
}

// ---- set-up ------------------------------------------------------------------

void PlayScene::SetStage(StageHeader* header, std::vector<StageCell>* cells, CharacterList** list,
                         std::vector<Item>* items) {
    DebugLog("In SetStage");
    // Serials restart with each stage. The player takes character serial 0 and the characters of
    // the cells follow from 1.
    m_nCharaSerial = m_nItemSerial = m_nShotSerial = 0;
    SetHitLevel(header, header->m_nHitLevel);

    const int w = header->m_nWidth;
    const int h = header->m_nHeight;

    ScrollAxis& ax = m_ScrollX;
    ax.nAxis = 0;
    ax.nView = 640;
    // The padded map is twice the stage width with the stage in the middle. A width of 20 gives a
    // padding of 10, stage columns 10 to 29, and stage edges at 320 and 960.
    ax.nPad = w / 2;
    ax.nPaddedPx = 2 * header->m_nWidthPx;
    ax.nPaddedCells = 2 * w;
    ax.nPaddedShift = header->m_nWidthShift + 1;
    ax.SetSpeedOnly(header->m_nScrollX);
    ax.nStageMin = ax.nPad * 32;
    ax.nStageMax = (ax.nPaddedCells - ax.nPad) * 32;
    if (ax.nStageMax < 0) ax.nStageMax = 0;
    SetLimits(ax, header->m_nScrollMinX, header->m_nScrollMaxX, ax.nStageMin, 0, 20);

    ScrollAxis& ay = m_ScrollY;
    ay.nAxis = 1;
    ay.nView = 480;
    ay.nPad = kBorderRows;
    // The extra 640 pixels are the two borders, 2 * 10 rows * 32.
    ay.nPaddedPx = header->m_nHeightPx + 640;
    ay.nPaddedCells = h + 2 * kBorderRows;
    ay.nPaddedShift = 0;
    ay.SetSpeedOnly(header->m_nScrollY);
    ay.nStageMin = kBorderRows * 32;
    ay.nStageMax = (ay.nPaddedCells - kBorderRows) * 32;
    if (ay.nStageMax < 0) ay.nStageMax = 0;
    SetLimits(ay, header->m_nScrollMinY, header->m_nScrollMaxY, 0, kBorderRows, 25);

    // The padded block map, zeroed.
    const long long mapCells = 2LL * w * (static_cast<long long>(h) + 2 * kBorderRows);
    // A negative product would turn into a huge size_t, so it is refused before the cast.
    bool sized = mapCells >= 0;
    if (sized) {
        try {
            g_BlockMap.assign(static_cast<size_t>(mapCells), BlockDef{});
        } catch (const std::exception&) {
            sized = false;
        }
    }
    // Returning here leaves the character list and the items as they were; callers can tell from
    // m_bSetupFailed that the stage was not built.
    if (!sized) {
        static const std::string msg = Cp932("メモリ不足により、ステージの初期設定に失敗しました！");
        ErrBoxF("%s", msg.c_str());
        host::PostMessage(WM_CLOSE);
        m_bSetupFailed = 1;
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const StageCell* c = StageCellAt(cells, header, x, y);
            if (!c) continue;
            // Stage cell (0, 0) lands at map cell (nPad, 10). The index is checked against the
            // map's real size before the write.
            const int i = CellIndex(x + ax.nPad, y + kBorderRows);
            if (i >= 0 && static_cast<size_t>(i) < g_BlockMap.size())
                g_BlockMap[static_cast<size_t>(i)] = c->m_Block;
            else
                LogOutOfRange();
        }

    // The player at its start cell, and the camera on it.
    int sx = 0, sy = 0;
    FindStartPos(header, cells, &sx, &sy);
    StageCell* start = StageCellAt(cells, header, sx, sy);
    // An empty definition stands in when the start cell is outside the cells, so StartStage still
    // gets a valid pointer.
    CharaDef none{};
    g_Player.StartStage(m_nCharaSerial, start ? &start->m_Chara : &none);
    m_nCharaSerial += 1;
    g_Player.SetBlockPos(sx, sy);
    // 320 and 240 are half of the two view sizes. Clamping straight away keeps a start near an
    // edge from showing the area beyond the limits.
    ax.dPos = g_Player.m_dX + g_Player.m_nBodyW / 2 - 320;
    ax.Clamp();
    ay.dPos = g_Player.m_dY + g_Player.m_nBodyH / 2 - 240;
    ay.Clamp();
    g_Player.CalcScreenRect();

    if (g_Player.m_Def.m_nTerritory != 0) {
        DDReleaseSurface(&g_Surface[SURFACE_WORK1]);
        DDReleaseSurface(&g_Surface[SURFACE_WORK2]);
        CreateDarkness(&g_Surface[SURFACE_WORK1], &g_Surface[SURFACE_WORK2]);
    }

    // Switch masks of the blocks that appear by a switch.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const StageCell* c = StageCellAt(cells, header, x, y);
            if (!c) continue;
            const int i = CellIndex(x + ax.nPad, y + kBorderRows);
            if (i < 0 || static_cast<size_t>(i) >= g_BlockMap.size()) continue;
            // This overwrites the mask copied along with the block, so the pass has to follow the
            // copy loop. A switch number of 0 or less gives an empty mask.
            const int b1 = c->m_Block.m_nSwitch;
            g_BlockMap[static_cast<size_t>(i)].m_dwSwitchMask = b1 > 0 ? play::Bit(b1) : 0;
        }
    // Set before the riding links, whose switch tests ask for the current switch state.
    m_dwSwitch = header->m_dwSwitch;

    // The list is owned through this pointer, which must be null or come from new. Every address
    // of an old character ends here; the team lists are rebuilt further down.
    delete *list;
    *list = new CharacterList();
    // The solid cache keeps addresses of characters. A new list could get the old one's address
    // and size, which the cache's own comparison would not notice, so the change is announced.
    CharactersChanged();
    CharacterList* charas = *list;
    items->clear();

    // Characters and items, rows top to bottom, columns left to right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            StageCell* c = StageCellAt(cells, header, x, y);
            if (!c) continue;
            // Only kind 2 spawns from a cell; kind 1 marks the player, as the riding links below
            // show.
            const bool hasChara = c->m_Chara.m_nKind == 2 && c->m_Chara.m_nGraphic != 0;
            if (c->m_Item.m_nItemNo != 0) {
                Item item;
                item.SetParameter(m_nItemSerial, &c->m_Item, hasChara ? 1 : 0);
                m_nItemSerial += 1;
                if (hasChara) {
                    // A carried item goes to the character and not into the item list, yet it
                    // still uses up an item serial.
                    SpawnCellCharacters(charas, x, y, &m_nCharaSerial, &c->m_Chara, &item);
                } else {
                    item.SetPos(x, y);
                    items->push_back(item);
                }
            } else if (hasChara) {
                SpawnCellCharacters(charas, x, y, &m_nCharaSerial, &c->m_Chara, nullptr);
            }
        }

    // Riding links: a character or the player start standing on a solid one.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y <= h - 2; ++y) {
            const StageCell* up = StageCellAt(cells, header, x, y);
            const StageCell* low = StageCellAt(cells, header, x, y + 1);
            if (!up || !low) continue;
            const CharaDef& u = up->m_Chara;
            const CharaDef& l = low->m_Chara;
            // A link needs a solid below and, above it, something that is neither solid nor
            // flying.
            if (u.m_nGraphic == 0 || l.m_nGraphic == 0 || l.m_bSolid != 1 || u.m_bSolid == 1 || u.m_nFlight != 0)
                continue;
            if (!SwitchByteOn(this, u.m_nSwitch) || !SwitchByteOn(this, l.m_nSwitch)) continue;
            Enemy* carrier = FindAtCell(charas, x + ax.nPad, y + kBorderRows + 1);
            if (!carrier) continue;
            Character* rider = nullptr;
            if (u.m_nKind == 1)
                rider = &g_Player;
            else if (u.m_nKind == 2)
                rider = FindAtCell(charas, x + ax.nPad, y + kBorderRows);
            if (!rider) continue;
            rider->m_bRiding = 1;
            rider->m_bFalling = 0;
            // RideSolid adds the carrier's movement since this reference to the rider's speed, so
            // it must be the carrier's present box; a stale one would jerk the rider on the first
            // step.
            rider->m_nRideSerial = carrier->m_nSerial;
            rider->m_dRideX = carrier->m_dX;
            rider->m_dRideY = carrier->m_dY;
            rider->m_dRideRight = carrier->m_dRight;
            rider->m_dRideBottom = carrier->m_dBottom;
        }

    for (Enemy& e : *charas) e.CalcScreenRect();
    // Mode 2 starts transparent unless the territory condition already holds for the player, who
    // must be in place by now.
    for (Enemy& e : *charas)
        if (e.m_Def.m_nTransparent == 2)
            e.m_bTransparent =
                e.TestCondition(&g_Player, &e.m_bTerritoryLatch, e.m_nTerritoryDist, e.m_nTerritoryType) ? 0 : 1;

    // The team lists hold addresses, so they are filled after the last spawn of the set-up. The
    // shot teams are emptied before the shots they point to are destroyed.
    m_TeamCharas.assign(TEAM_COUNT, {});
    TeamCharas(this, g_Player.m_nTeam).push_back(&g_Player);
    for (Enemy& e : *charas) TeamCharas(this, e.m_nTeam).push_back(&e);
    m_TeamShots.assign(TEAM_COUNT, {});

    m_nCollectTotal = CountCollectables(charas, *items);
    m_nCollected = 0;

    m_ShotList.clear();
    m_Messages.clear();
    m_szBubble[0] = '\0';
    m_nBubbleW = m_nBubbleH = 0;
    m_nBubbleItem = 0;
    m_nBubbleFrames = 0;

    // In replay mode the recorded words are the input and must survive; only the cursor is
    // rewound. Otherwise the last recording is handed to g_ReplayPrev before the buffer is
    // cleared.
    if (g_nGameMode != GAMEMODE_REPLAY) {
        g_ReplayPrev.Slide(&g_ReplayNow);
        g_ReplayNow.m_Words.clear();
        // Room for the words of the stage's time (ten minutes without a
        // limit), so that recording does not grow the buffer during play.
        const int64_t seconds = header->m_nTime > 0 && header->m_nTime <= 600 ? header->m_nTime : 600;
        // A stage of 600 seconds with 4 sub-steps reserves 600 * 60 * 4 = 144000 words. The clamp
        // keeps an odd sub-step count from asking for an absurd amount.
        const int64_t words = seconds * 60 * play::Clamp(header->m_nSubSteps, 1, 64);
        g_ReplayNow.m_Words.reserve(static_cast<size_t>(words));
    }
    g_ReplayNow.m_nCursor = 0;

    m_nFrame = 0;
    m_nCount = 0;
    m_dwGroup = 0;
    m_nTime = header->m_nTime;
    m_nNextStage = 0;
    g_nClearPercent = 0;
    if (g_nGameMode == GAMEMODE_REPLAY) g_nScore = 0;
    // Taken after the replay reset of the score, so a retry returns to the values the stage really
    // began with.
    g_nRetryLives = g_nLives;
    g_nRetryScore = g_nScore;

    Cursor_Clear(&g_Cursor);
    CountFrames(0, 60);
    if (!g_Construction.m_bForceFrameRate) g_nFrameRate = header->m_nFrameRate;
    DebugLog("Out SetStage");
}

// ---- spawns --------------------------------------------------------------------

void PlayScene::SpawnCellCharacters(CharacterList* list, int column, int row, int32_t* serial, const CharaDef* def,
                                    const Item* item) {
    if (!list || !def) return;
    // Every further clone is stepped in speed and range from the one before.
    CharaDef work = *def;
    // A clone count of 0 still gives one character. All copies start in the same cell, and each
    // receives the same item.
    const int copies = work.m_nCloneCount + 1;
    for (int k = 0; k < copies; ++k) {
        if (list->size() > static_cast<size_t>(ACTOR_LIST_MAX)) break;
        Enemy e;
        e.SetParameter(*serial, &work, item);
        e.SetPos(column, row, 1);
        list->push_back(e);
        CharactersChanged();
        // The list stores a copy, and copies do not carry the lists a character owns, so those are
        // built on the stored element and not on e.
        Enemy& c = list->back();
        c.SetSpeed();
        c.CreateTimedList();
        c.MakeActionList();
        *serial += 1;
        // Stepping after the spawn leaves the first character with the definition's own values;
        // work is a copy, so the stage cell stays unchanged.
        AddSpeedAndLevel(&work.m_nSpeed, work.m_nCloneSpeed, &work.m_nMoveRange, work.m_nCloneRange);
    }
}

void PlayScene::SpawnCharacter(CharacterList* list, double x, double y, int pen, int facing, int dirCode,
                               int reverse, int32_t* serial) {
    // No spawns happen while the frame rate is at 5 or below.
    if (m_nFps <= 5 || !list || g_PartsTable.empty()) return;
    const CharaDef& penDef = CheckedAt(g_PartsTable, pen).m_Chara;
    const int copies = penDef.m_nCloneCount + 1;
    for (int k = 0; k < copies; ++k) {
        if (list->size() > static_cast<size_t>(ACTOR_LIST_MAX)) break;
        // Each copy starts from the pen again, so these clones are not stepped in speed or range
        // as those of a cell are.
        CharaDef d = penDef;
        const bool vertical = d.m_nMoveType >= 5 && d.m_nMoveType <= 7;
        bool negate = false;
        // Codes 0, 1, 4 and 5 take the given facing, 2 and 3 force 0 and 1, and the rest keep the
        // pen's own. For movement types 5 to 7 a facing of 1 also flips the speeds: type 6 at
        // speed 20 with code 3 moves at -20.
        switch (dirCode) {
        case 0:
        case 1:
        case 4:
        case 5:
            d.m_nFacing = play::Wrap8(facing);
            negate = vertical && facing == 1;
            break;
        case 2:
            d.m_nFacing = 0;
            break;
        case 3:
            d.m_nFacing = 1;
            negate = vertical;
            break;
        default:
            break;
        }
        if (negate) {
            d.m_nSpeed = play::Wrap8(-d.m_nSpeed);
            d.m_nSubSpeed = play::Wrap8(-d.m_nSubSpeed);
        }
        // The reversal comes after the sign change, so it turns the facing but leaves the speeds
        // alone.
        if (reverse) d.m_nFacing = d.m_nFacing == 0 ? 1 : 0;

        Enemy e;
        e.SetParameter(*serial, &d, nullptr);
        e.m_dX = x + e.m_Sprite.nOffX;
        e.m_dY = y + e.m_Sprite.nOffY;
        // The edges are inclusive: x 100 and width 32 give 131. They are set by hand because
        // IsInStage is asked before FixX and FixY run.
        e.m_dRight = e.m_dX + e.m_nBodyW - 1;
        e.m_dBottom = e.m_dY + e.m_nBodyH - 1;
        if (!e.IsInStage(1)) continue;
        e.FixX();
        e.FixY();
        list->push_back(e);
        CharactersChanged();
        Enemy& c = list->back();
        c.SetSpeed();
        c.CreateTimedList();
        c.MakeActionList();
        c.CalcScreenRect();
        // A blocked character is removed before its address reaches a team list and before its
        // serial is used, so nothing keeps a trace of it.
        if (IsBlocked(&c)) {
            list->pop_back();
            CharactersChanged();
            continue;
        }
        TeamCharas(this, c.m_nTeam).push_back(&c);
        *serial += 1;
    }
}

void PlayScene::SpawnItem(std::vector<Item>* items, double x, double y, int pen, int32_t* serial) {
    // The same frame rate and list limits as for characters apply.
    if (m_nFps <= 5 || !items || items->size() > static_cast<size_t>(ACTOR_LIST_MAX) || g_PartsTable.empty())
        return;
    Item it;
    it.SetParameter(*serial, &CheckedAt(g_PartsTable, pen).m_Item, 0);
    it.m_dX = x + it.m_Sprite.nOffX;
    it.m_dY = y + it.m_Sprite.nOffY;
    it.m_dRight = it.m_dX + it.m_nBodyW - 1;
    it.m_dBottom = it.m_dY + it.m_nBodyH - 1;
    if (!it.IsInStage(1)) return;
    it.ClampX(2);
    it.ClampY(2);
    // The items live in a vector, so this may move the existing ones; pointers to items must not
    // be kept across a spawn.
    items->push_back(it);
    *serial += 1;
}
