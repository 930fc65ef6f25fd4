// The play scene's data and its states other than the play step: set-up on
// the first frame, fade-in, the stage intro, the message window, the pause
// menu, the clear tally and clear screen, game over and fade-out.
#include "play/play_scene.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/shell_services.h"
#include "app/scene_manager.h"
#include "platform/gfx/font.h"
#include "play/play_math.h"
#include "stage/loader_thread.h"
#include "stage/sjis.h"

int32_t g_nWorld = 0;
int32_t g_nStage = 0;
int32_t g_nStartLives = 0;
int32_t g_nLives = 0;
int32_t g_nClearPercent = 0;
int32_t g_nScore = 0;
// The retry row of the pause menu copies these two back into g_nLives and g_nScore before it sets
// the stage up again.
int32_t g_nRetryLives = 0;
int32_t g_nRetryScore = 0;
char g_szPlayFile[260] = {};

// Window, the three fonts, the block, character, shot and item sheets with
// their copies, accessory, special font.
const int g_PlaySurfaceList[26] = {27, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29};

namespace {

constexpr int kFadeStep = 6;
constexpr int kIntroFrames = 80;
constexpr int kClearFlipFrames = 100;
// Counted from the start of the clear screen: below this, button 1 is ignored and the percentage
// is not drawn.
constexpr int kClearWaitFrames = 200;

// Pause menu texts: game mode 2 has the retry row.
constexpr auto kPauseTitle3 = stage::Sjis(" ^ﾀｲﾄﾙ@ﾍﾓﾄﾞﾙ\n ^ﾘﾄﾗｲ@\n ﾂﾂﾞｹﾙ");
// The row order of all four texts is tied to StatePause: row 0 leaves the scene, the last row
// continues, and retry is row 1 only in the three-row texts.
constexpr auto kPauseEdit3 = stage::Sjis(" ^ｴﾃﾞｨｯﾄ@ﾍﾓﾄﾞﾙ\n ^ﾘﾄﾗｲ@\n ﾂﾂﾞｹﾙ");
constexpr auto kPauseTitle2 = stage::Sjis(" ^ﾀｲﾄﾙ@ﾍﾓﾄﾞﾙ\n ﾂﾂﾞｹﾙ");
constexpr auto kPauseEdit2 = stage::Sjis(" ^ｴﾃﾞｨｯﾄ@ﾍﾓﾄﾞﾙ\n ﾂﾂﾞｹﾙ");

// Removes the first entry equal to p from the list of its team; when the
// actor changed teams since it was filed, the other lists are searched, so
// that no list keeps the address of a destroyed actor.
template <class T>
void EraseFromTeams(std::vector<play::PoolList<T*>>& teams, play::PoolList<T*>& own, const T* p) {
    auto f = std::find(own.begin(), own.end(), p);
    if (f != own.end()) {
        own.erase(f);
        return;
    }
    // Reached only when the own list had no match. The own list is searched a second time here,
    // which costs time but changes nothing.
    for (auto& l : teams) {
        f = std::find(l.begin(), l.end(), p);
        if (f != l.end()) {
            l.erase(f);
            return;
        }
    }
}

void SetUpStage(PlayScene* s) { s->SetStage(&g_StageHeader, &g_StageCells, &g_lpCharacterList, &g_Items); }

} // namespace

// The handlers stand in the order of the PlayState values 0 to 8, because Frame uses m_nState
// directly as the index. A new state needs its entry at the same position; PLAYSTATE_SETUP is -1
// and has none.
PlayScene::PlayScene()
    : m_pfnState{&PlayScene::StateFadeIn,  &PlayScene::StateIntro, &PlayScene::PlayStep,
                 &PlayScene::StateMessage, &PlayScene::StatePause, &PlayScene::StateTally,
                 &PlayScene::StateClear,   &PlayScene::StateGameOver, &PlayScene::StateFadeOut},
      m_TeamCharas(TEAM_COUNT),
      m_TeamShots(TEAM_COUNT) {}

PlayScene::~PlayScene() {
    for (int n : g_PlaySurfaceList) DDReleaseSurface(&g_Surface[n]);
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    // The editor keeps its stage texts after a test play.
    ClearActors(g_bTestPlay ? 0 : 1);
    // The team lists hold only addresses of actors that live in other lists, so emptying them
    // destroys no actor.
    for (auto& l : m_TeamCharas) l.clear();
    for (auto& l : m_TeamShots) l.clear();
    m_Messages.clear();
    m_ShotList.clear();
}

void PlayScene::Frame() {
    if (m_nState == PLAYSTATE_SETUP) {
        try {
            Init();
        } catch (const SceneError& e) {
            DebugLogFatal(g_hWnd, "%s", e.text);
        } catch (const char* text) {
            DebugLogFatal(g_hWnd, "%s", text);
        }
        // Set-up falls through, so the first fade-in frame is drawn in the same call. The state
        // also moves on after a caught error, which keeps Init from being run again on the next
        // frame.
        m_nState = PLAYSTATE_FADEIN;
    }
    // A stage that could not be set up is never run.
    if (m_bSetupFailed) {
        DDClear(&g_sdBackBuffer, 16);
        return;
    }
    // Guards the table index below: -1 or 9 would read outside the nine handlers.
    if (m_nState < PLAYSTATE_FADEIN || m_nState > PLAYSTATE_FADEOUT) return;
    (this->*m_pfnState[m_nState])();
}

void PlayScene::Init() {
    // One byte longer than the header field, so that a path filling the whole field still ends in
    // a NUL.
    char midi[MIDI_PATH_SIZE + 1];
    std::memcpy(midi, g_StageHeader.m_szMidi, MIDI_PATH_SIZE);
    midi[MIDI_PATH_SIZE] = 0;
    PlayMidi(&g_Midi, 0, 2, midi, 0, 1);

    // A new game (not the next stage or a replay restart).
    if (g_nPrevScene != SCENE_PLAY) {
        if (!CreateSurfaces(g_Surface, g_PlaySurfaceList, 26)) {
            MemoryErrBox();
            host::PostMessage(WM_CLOSE);
        }
        // The order matters: ResetCounters loads g_nLives from g_nStartLives, then UseLife takes
        // the life now being played. With 3 start lives the first stage runs with g_nLives at 2.
        ResetCounters();
        UseLife();
    }
    // Coming from another stage, this slot can still hold that stage's background, so it is
    // released before the new one is loaded.
    DDReleaseSurface(&g_Surface[SURFACE_BACK]);
    LoadBackSurface(&g_Surface[SURFACE_BACK], &g_StageHeader);
    SetUpStage(this);
}

void PlayScene::ResetCounters() {
    g_nLives = g_nStartLives;
    g_nClearPercent = 0;
    g_nScore = 0;
    m_ScrollX.dPos = 0;
    m_nSubState = 0;
    m_nCount = 0;
    m_bHoldKey = 0;
    m_nCollected = 0;
    m_nCollectTotal = 0;
    m_nTime = 0;
    m_dwSwitch = 0;
    m_dwGroup = 0;
    m_Messages.clear();
    m_szBubble[0] = 0;
    m_nBubbleW = m_nBubbleH = 0;
    m_nBubbleItem = 0;
    m_nBubbleFrames = 0;
    // In replay mode the recorded words are the input that SubStep plays back, so they must
    // survive the reset.
    if (g_nGameMode != GAMEMODE_REPLAY) {
        g_ReplayNow.m_Words.clear();
        g_ReplayNow.m_nCursor = 0;
        g_ReplayPrev.m_Words.clear();
        g_ReplayPrev.m_nCursor = 0;
    }
    if (g_bTestPlay) g_nStage = 1;
}

// Answers 1 when an attempt may start. g_nLives counts the lives left besides the current one: at
// 1 it drops to 0 and the answer is still 1, and only the next call answers 0. A test play costs
// no life.
int PlayScene::UseLife() {
    if (g_bTestPlay) return 1;
    if (g_nLives >= 1) {
        g_nLives -= 1;
        return 1;
    }
    return 0;
}

int PlayScene::CheckPauseKey() {
    if (!KeyDown(VK_SPACE)) return 0;
    PlaySe(SOUND_DECIDE);
    // State and sub-state are saved here for StatePause to restore. Callers therefore clear
    // m_nSubState and switch the state only after this has answered 1.
    m_nSavedState = m_nState;
    m_nSavedSubState = m_nSubState;
    return 1;
}

// Answers 1 when the time has run out. It keeps answering 1 on later counts at 0, since 0 - 1 is
// set back to 0, so PlayStep also checks that the player is not already dead.
int PlayScene::CountDownTime(int delta) {
    if (m_nTime == TIME_UNLIMITED) return 0;
    if (!CountFrames(1, 60)) return 0;
    m_nTime += delta;
    // The cap keeps a limited time below TIME_UNLIMITED (601); without it, a positive delta could
    // turn the limit off.
    if (m_nTime > 600) m_nTime = 600;
    if (m_nTime <= 0) {
        m_nTime = 0;
        return 1;
    }
    return 0;
}

void PlayScene::ClearActors(int bFreeTexts) {
    g_BlockMap.clear();
    if (g_lpCharacterList) g_lpCharacterList->clear();
    // The cached solid list holds pointers to the characters just destroyed, so it has to be
    // marked stale.
    CharactersChanged();
    g_Items.clear();
    g_ReplayNow.m_Words.clear();
    g_ReplayNow.m_nCursor = 0;
    g_ReplayPrev.m_Words.clear();
    g_ReplayPrev.m_nCursor = 0;
    if (bFreeTexts) {
        FreeCellTexts(&g_StageCells, 0);
        FreeCellTexts(&g_StageCellsUndo, 0);
    }
}

// ---- states ----------------------------------------------------------------------

void PlayScene::StateFadeIn() {
    DrawStill(1, 0);
    // The fade advances one step per frame, and the state changes only once DDFadeIn reports the
    // end.
    if (DDFadeIn(g_PaletteBackup, 0, 255, 0, 0, 0, kFadeStep, g_Palette, 0)) m_nState = PLAYSTATE_INTRO;
}

void PlayScene::StateIntro() {
    DrawStill(1, 0);
    m_nCount += 1;
    // Counts 1 to 79 show the stage number; the 80th frame draws only the scene and hands over to
    // play. The count goes back to 0 for its next user.
    if (m_nCount >= kIntroFrames) {
        g_Player.m_bWalking = 0;
        Anime_Set(&g_Player.m_Sprite.anime, PLAYER_STAND);
        m_nCount = 0;
        m_nState = PLAYSTATE_PLAY;
        return;
    }
    SD* bb = &g_sdBackBuffer;
    SD* sp = &g_Surface[SURFACE_FONTSP];
    if (g_nGameMode == GAMEMODE_CONSTRUCTION) {
        DDBltFast(bb, 210, 224, 128, 32, sp, 192, 128, 1);
        DDBltFast(bb, 322, 224, 64, 32, sp, 320, 128, 1);
        DDDrawNumber(bb, 402, 224, 32, 32, sp, 192, 288, 1, g_nStage, 1, 0);
    } else {
        DDBltFast(bb, 256, 224, 128, 32, sp, 192, 128, 1);
        DDDrawNumber(bb, 384, 224, 32, 32, sp, 192, 288, 1, g_nStage, 1, 0);
    }
}

void PlayScene::StateMessage() {
    PushInputHistory(&g_Input);
    KeyTrigger(&g_Input, 0);
    if (CheckPauseKey()) {
        // Sub-state 0 tells StatePause that the menu has just opened. The value saved by
        // CheckPauseKey brings the message back afterwards.
        m_nSubState = 0;
        m_nState = PLAYSTATE_PAUSE;
        return;
    }
    if (ReplayQuickSave()) return;
    if (m_nSubState == 0) m_nSubState = 1;

    // Button 1 pressed anew closes the first window. A pausing item without
    // a text queues nothing: an empty queue counts as one empty message.
    if ((g_Input.wButton & INPUT_BUTTON1) && !(GetInputHistory(&g_Input, 1, 1) & INPUT_BUTTON1)) {
        // One press removes one window: with two queued, the first press leaves the second to be
        // drawn below and the state stays.
        if (!m_Messages.empty()) m_Messages.erase(m_Messages.begin());
        if (m_Messages.empty()) {
            PlaySe(SOUND_DECIDE);
            // PlayStep drops the buttons until all are released, so the press that closed the
            // window does not also act in the game.
            m_bHoldKey = 1;
            m_nSubState = 0;
            m_nState = m_nNextStage ? PLAYSTATE_TALLY : PLAYSTATE_PLAY;
            return;
        }
    }

    // Still frame without stepping animations: play goes on in step afterwards.
    DrawStill(1, 0);
    if (m_Messages.empty()) return;
    const MessageRecord& m = m_Messages.front();
    // An empty text shows no window, but the state still waits for button 1.
    if (m.text[0] == 0) return;
    // Centres the text on the 640 x 480 screen. A width of 161 gives x = 320 - 80 = 240; the
    // window is 163 wide, leaving one pixel on each side.
    const int x = 320 - m.width / 2;
    const int y = 240 - m.height / 2;
    DDDrawWindow(&g_sdBackBuffer, x, y, m.width + 2, m.height + 2, &g_Surface[SURFACE_WINDOW], 1, 31);
    g_Font.Draw(&g_sdBackBuffer, x + 1, y + 2, m.text);
}

void PlayScene::StatePause() {
    if (ReplayQuickSave()) return;
    const bool bRetry = g_nGameMode == GAMEMODE_CONSTRUCTION;
    const int rows = bRetry ? 3 : 2;
    const int continueRow = rows - 1;
    if (m_nSubState == 0) {
        // Only on the menu's first frame, so later frames keep the row the player has chosen.
        g_Cursor.nY = continueRow;
        m_nSubState = 1;
    }
    KeyTrigger(&g_Input, 0);
    KeyRepeat(&g_Input);
    const int x0 = g_bTestPlay ? 224 : 240;
    const int y0 = bRetry ? 216 : 224;
    MoveGridCursor(&g_Input, &g_Cursor, 0, 16, x0, y0, 0, rows - 1);
    DSPlayCursorSound(&g_Input, 2, SOUND_CURSOR);

    if (g_Input.wButton & INPUT_BUTTON1) {
        if (g_Cursor.nY == 0) { // back
            PlaySe(SOUND_DECIDE);
            // The scene does not change here: StateFadeOut copies g_nNextScene into g_nScene when
            // the fade is over.
            m_nState = PLAYSTATE_FADEOUT;
            m_nSubState = 0;
            if (g_bTestPlay) {
                g_nNextScene = SCENE_EDIT;
            } else {
                g_nNextScene = SCENE_TITLE;
                // The cursor is shared between scenes, so this leaves it on the row numbered like
                // the game mode for the title.
                g_Cursor.nY = g_nGameMode;
            }
        } else if (bRetry && g_Cursor.nY == 1) {
            PlaySe(SOUND_DECIDE);
            g_nLives = g_nRetryLives;
            g_nScore = g_nRetryScore;
            // Retry sets up the actors again without Init, so the surfaces and background stay
            // loaded and the music is not restarted. It enters at the intro because the palette is
            // already faded in.
            SetUpStage(this);
            m_nSubState = 0;
            m_nState = PLAYSTATE_INTRO;
        } else { // continue
            PlaySe(SOUND_DECIDE);
            m_bHoldKey = 1;
            m_nState = m_nSavedState;
            m_nSubState = m_nSavedSubState;
        }
        return;
    }
    if (g_Input.wButton & INPUT_BUTTON2) {
        PlaySe(SOUND_CANCEL);
        // Cancel resumes like the continue row, with the same hold on the buttons.
        m_bHoldKey = 1;
        m_nState = m_nSavedState;
        // Outside mode 2 a paused clear screen restarts its animation.
        m_nSubState = bRetry ? m_nSavedSubState : 0;
        return;
    }

    // Still frame without stepping animations: play goes on in step afterwards.
    DrawStill(1, 0);
    const char* text = bRetry ? (g_bTestPlay ? kPauseEdit3.c_str() : kPauseTitle3.c_str())
                              : (g_bTestPlay ? kPauseEdit2.c_str() : kPauseTitle2.c_str());
    DDDrawWindowText(&g_sdBackBuffer, x0, y0, g_bTestPlay ? 192 : 160, bRetry ? 48 : 32, &g_Surface[SURFACE_WINDOW], 1,
                     31, &g_Surface[SURFACE_FONT16], 16, 16, text, 0);
    DDBltFast(&g_sdBackBuffer, g_Cursor.nPosX, g_Cursor.nPosY, 16, 16, &g_Surface[SURFACE_ACCESSORY], 112, 0, 1);
}

void PlayScene::StateTally() {
    // Widened product: collectables of unlimited items can pile up.
    int64_t percent = 0;
    // The cast comes before the product, so it is computed in 64 bits. The division truncates: 7
    // of 9 gives 700 / 9 = 77. A stage without collectables stays at 0 percent.
    if (m_nCollectTotal != 0) percent = static_cast<int64_t>(m_nCollected) * 100 / m_nCollectTotal;
    g_nClearPercent = static_cast<int32_t>(play::Clamp<int64_t>(percent, INT32_MIN, INT32_MAX));
    AddStageBonus();
    // Sub-state 0 makes StateClear restart its frame count. This state runs for one frame and
    // draws nothing itself.
    m_nSubState = 0;
    m_nState = PLAYSTATE_CLEAR;
}

void PlayScene::StateClear() {
    if (CheckPauseKey()) {
        m_nSubState = 0;
        m_nState = PLAYSTATE_PAUSE;
        return;
    }
    if (ReplayQuickSave()) return;
    if (m_nSubState == 0) {
        m_nCount = 0;
        m_nSubState = 1;
    }
    KeyTrigger(&g_Input, 0);
    KeyRepeat(&g_Input);
    // The count is raised further down, so the frame that reaches 200 shows the percentage and the
    // next one is the first to accept the button.
    if ((g_Input.wButton & INPUT_BUTTON1) && m_nCount >= kClearWaitFrames) {
        PlaySe(SOUND_DECIDE);
        g_nNextScene = NextStage();
        m_nCount = 0;
        m_nSubState = 0;
        m_nState = PLAYSTATE_FADEOUT;
        return;
    }
    DrawStill(0, 0);
    m_nCount += 1;
    SD* bb = &g_sdBackBuffer;
    SD* sp = &g_Surface[SURFACE_FONTSP];
    if (m_nCount < kClearFlipFrames) {
        // The last but one argument grows with the count: frame 50 gives 0.5 * 1536 = 768 and
        // frame 99 gives 1520. From frame 100 on, the plain picture replaces the flip.
        DDBltFlip(bb, 256, 224, 128, 32, sp, 192, 192, sp, 320, 192, 128, 32, 1, play::Trunc(m_nCount * 0.01 * 1536), 0);
        return;
    }
    DDBltFast(bb, 256, 224, 128, 32, sp, 192, 192, 1);
    if (m_nCount >= kClearWaitFrames) {
        DDBltFast(bb, 256, 256, 96, 32, sp, 192, 224, 1);
        DDDrawNumber(bb, 368, 256, 32, 32, sp, 192, 320, 1, g_nClearPercent, 3, 0);
    }
}

void PlayScene::StateGameOver() {
    if (CheckPauseKey()) {
        m_nSubState = 0;
        m_nState = PLAYSTATE_PAUSE;
        return;
    }
    if (ReplayQuickSave()) return;
    if (g_Input.wButton & INPUT_BUTTON1) {
        PlaySe(SOUND_DECIDE);
        SaveBest();
        g_nNextScene = SCENE_TITLE;
        m_nState = PLAYSTATE_FADEOUT;
        return;
    }
    DrawStill(0, 0);
    DDBltFast(&g_sdBackBuffer, 248, 224, 144, 32, &g_Surface[SURFACE_FONTSP], 192, 256, 1);
}

void PlayScene::StateFadeOut() {
    if (!DDFadeOut(g_PaletteBackup, 0, 255, 0, 0, 0, kFadeStep, g_Palette, 0)) return;
    // Going back to set-up makes the next Frame call run Init for the new stage.
    m_nState = PLAYSTATE_SETUP;
    // Init reads this: when the next scene is play again, it keeps the score, lives and sheets
    // instead of starting a new game.
    g_nPrevScene = SCENE_PLAY;
    g_nScene = g_nNextScene;
    g_nFrameRate = g_Construction.m_bForceFrameRate ? g_Construction.m_nForcedFrameRate : 60;
    DDClear(&g_sdBackBuffer, 16);
}

// ---- actors leaving play ------------------------------------------------------------

void PlayScene::Death() {
    PlaySe(SOUND_SCREAM);
    // Only the flag is set and m_nState stays as it is. The sub-steps go on running and use the
    // flag to skip the player, the other characters and the contact tests.
    g_Player.m_bFinished = 1;
}

void PlayScene::RemoveFromTeam(const Character* c) {
    // With no team lists at all, TeamCharas would have no list to return a reference to.
    if (!c || m_TeamCharas.empty()) return;
    EraseFromTeams(m_TeamCharas, TeamCharas(this, c->m_nTeam), c);
}

void PlayScene::RemoveShotFromTeam(const Shot* s) {
    if (!s || m_TeamShots.empty()) return;
    EraseFromTeams(m_TeamShots, TeamShots(this, s->m_nTeam), s);
}

CharacterList::iterator PlayScene::RemoveCharacter(CharacterList::iterator it) {
    // The team entry goes first, because the search reads the character's team number and address,
    // which are gone after the erase.
    RemoveFromTeam(&*it);
    // Needed before the next solid test, as the cache may hold this character's address.
    CharactersChanged();
    return g_lpCharacterList->erase(it);
}

// ---- shutdown -------------------------------------------------------------------------

void FreePlayItems() { std::vector<Item>().swap(g_Items); }

void DestroyPlayer() { g_Player.FreeLists(); }
