// Scene 0: the title picture with the menu of game modes.
#pragma once

#include <cstdint>

class TitleScene {
public:
    TitleScene();
    ~TitleScene();
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    void Frame();

    int32_t m_nPhase;                    // -1 set-up pending, 0 fade-in, 1 menu, 2 fade-out
    void (TitleScene::*m_Phase[3])();
    int32_t m_nBitmap[5];
    int32_t m_nEntryCount;
    int32_t m_nEntryMode[5];             // game mode of each row; 3 replay, 4 quit

private:
    void Init();
    void FadeIn();
    void Menu();
    void FadeOut();
    void DrawScreen(bool bCursor);
    void Decide(int32_t nMode);
};
