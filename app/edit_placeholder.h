// Scene 3 until the editor exists: it takes the hand-over (the stage in the
// stage globals) and shows an empty screen.
#pragma once

#include <cstdint>

class EditScene {
public:
    EditScene();
    void Frame();

    int32_t m_nFromScene = -1;
    int32_t m_nFrames = 0;
};
