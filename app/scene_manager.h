// The frame loop's heart: owns the four scenes, creates the current one on
// demand, paces, polls the input once, runs the scene and presents.
#pragma once

#include <cstdint>

class TitleScene;
class SelectScene;
class PlayScene;
class EditScene;

// A scene's set-up or creation failure travels as this text.
struct SceneError {
    const char* text;
};

class SceneManager {
public:
    SceneManager() = default;
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Makes sure the scene's object exists; throws SceneError{"Create Error"}.
    void Create(int32_t nScene);
    // One drawn frame; 0 ends the program.
    int Frame();
    // Shows the finished back buffer.
    void PresentFrame();
    // Deletes every scene (shutdown; safe to repeat).
    void Release();

    TitleScene* m_lpTitle = nullptr;
    SelectScene* m_lpSelect = nullptr;
    PlayScene* m_lpPlay = nullptr;
    EditScene* m_lpEdit = nullptr;
    int32_t m_nFileMenuRow = 0; // select scene's construction-menu row, kept across visits
    int32_t m_nListRow = 0;     // select scene's list row, kept likewise
};

extern SceneManager g_SceneManager;

// The DirectDraw frame gate.
void WaitFrame();
