// Scene 1: the world and single-stage lists, or the construction menu.
#pragma once

#include <cstdint>

class SelectScene {
public:
    SelectScene();
    ~SelectScene();
    SelectScene(const SelectScene&) = delete;
    SelectScene& operator=(const SelectScene&) = delete;

    void Frame();

    int32_t m_nPhase;                    // -1 set-up pending, 0 fade-in, 1 select, 2 fade-out
    void (SelectScene::*m_Phase[3])();
    int32_t m_nBitmap[3];
    int32_t m_nListTop;                  // first list row shown

    // Rows of the world or single-stage list: the ones the record opened.
    int32_t ListCount() const;

private:
    void Init();
    void FadeIn();
    void Select();
    void FadeOut();
    void DrawScreen(bool bCursor);
    void DrawList();
    void DrawFileMenu();
    void DecideList(int32_t nRow);
    void DecideFileMenu(int32_t nRow);
    void PlayStageFile();
};
