// Keyboard and joystick readers, filters, history, key table, mouse, cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/input/input.h"
#include "tests/driver/driver.h"

namespace {

using host::headless::Script;

// Gives each test a headless session and fresh input globals. g_Input and g_KeyConfig outlive a
// single test, so without SetUp the latches, repeat counters and key table of one test would leak
// into the next.
struct InputFixture : ::testing::Test {
    void SetUp() override {
        std::memset(&g_Input, 0, sizeof g_Input);
        // Must follow the memset, which would wipe the masks again.
        InitJoyButtonMask(g_Input.wJoyMask);
        SetDefaultKey(&g_KeyConfig);
    }
    testdriver::HeadlessSession session;
    host::headless::HeadlessHost& H() { return session.Host(); }
};

// One row of input and the state GetInput must produce from it. In flags, 1 reads the joystick, 2
// the keyboard and 3 both. wDir has left 1, right 2, up 4 and down 8. nDirCode numbers a 3 x 3
// grid row by row from the upper left, so 5 is neutral, 2 is up and 9 is down-right. wButton has
// Z, X, C and V as bits 1, 2, 4 and 8.
struct FixedCase {
    const char* what;
    std::vector<int> keys;
    bool joy;
    uint32_t x, y, buttons;
    int flags;
    uint16_t wDir;
    int nDirCode;
    uint16_t wButton;
};

TEST_F(InputFixture, FixedMappingTable) {
    // The stick overrides the keyboard per group: a deflected stick replaces the arrows and a
    // pressed stick button replaces the letters, while an idle group lets the keyboard through.
    // The centre zone runs from 10001 to 55534, and the rows on either side of each limit pin it
    // down. Opposite arrows both stay in wDir, although nDirCode reports neutral for them.
    const FixedCase cases[] = {
        {"nothing", {}, false, 0, 0, 0, 3, 0, 5, 0},
        {"left+right arrows keep both bits", {VK_LEFT, VK_RIGHT}, false, 0, 0, 0, 3, 3, 5, 0},
        {"up+down arrows", {VK_UP, VK_DOWN}, false, 0, 0, 0, 3, 12, 5, 0},
        {"up-left arrows", {VK_UP, VK_LEFT}, false, 0, 0, 0, 3, 5, 1, 0},
        {"letters", {'Z', 'V'}, false, 0, 0, 0, 3, 0, 5, 9},
        {"stick left hides right arrow", {VK_RIGHT}, true, 0, 32767, 0, 3, 1, 4, 0},
        {"stick centred leaves arrows", {VK_RIGHT}, true, 32767, 32767, 0, 3, 2, 6, 0},
        {"stick button hides all letters", {'X', 'C'}, true, 32767, 32767, 1, 3, 0, 5, 1},
        {"stick X 10000 is left", {}, true, 10000, 32767, 0, 3, 1, 4, 0},
        {"stick X 10001 is centre", {}, true, 10001, 32767, 0, 3, 0, 5, 0},
        {"stick X 55534 is centre", {}, true, 55534, 32767, 0, 3, 0, 5, 0},
        {"stick X 55535 is right", {}, true, 55535, 32767, 0, 3, 2, 6, 0},
        {"stick down-right", {}, true, 65535, 65535, 0, 3, 10, 9, 0},
        {"stick masks: bit 3 is button 4", {}, true, 32767, 32767, 8, 3, 0, 5, 8},
        {"joystick only: keys ignored", {VK_LEFT, 'Z'}, true, 32767, 32767, 0, 1, 0, 5, 0},
        {"keyboard only: stick ignored", {VK_UP}, true, 0, 0, 1, 2, 4, 2, 0},
    };
    for (const FixedCase& c : cases) {
        H().ReleaseAllKeys();
        for (int k : c.keys) H().SetKey(k, true);
        host::JoyInfo j;
        j.x = c.x;
        j.y = c.y;
        j.buttons = c.buttons;
        H().SetJoystick(0, c.joy, j);
        // The rows without a stick leave a retry wait behind. Unless both fields are cleared, the
        // next rows with a stick would not be polled.
        g_Input.bJoyPresent = 0;
        g_Input.nJoyRetry = 0;
        ASSERT_EQ(GetInput(&g_Input, 0, c.flags), 1) << c.what;
        EXPECT_EQ(g_Input.wDir, c.wDir) << c.what;
        EXPECT_EQ(g_Input.nDirCode, c.nDirCode) << c.what;
        EXPECT_EQ(g_Input.wButton, c.wButton) << c.what;
        EXPECT_EQ(g_Input.bJoyPresent, c.joy ? 1 : 0) << c.what;
    }
    // With the key table switched on, GetInput declines and must leave the state alone. The 7 is a
    // marker that would show any write.
    g_KeyConfig.bUseKeyConfig = 1;
    g_Input.wDir = 7;
    EXPECT_EQ(GetInput(&g_Input, 0, 3), 0);
    EXPECT_EQ(g_Input.wDir, 7);
}

// The first call finds no stick and starts a wait of 120. The next 120 calls only count down, and
// the one after them asks again, which makes one query in 121 calls.
TEST_F(InputFixture, AbsentStickIsAskedEvery121stFrame) {
    H().SetJoystick(0, false);
    EXPECT_EQ(GetInput(&g_Input, 0, 3), 1);
    EXPECT_EQ(g_Input.bJoyPresent, 0);
    EXPECT_EQ(g_Input.nJoyRetry, 120);
    host::JoyInfo left;
    left.x = 0;
    H().SetJoystick(0, true, left); // plugged in: seen only when asked again
    for (int i = 0; i < 120; ++i) {
        GetInput(&g_Input, 0, 3);
        ASSERT_EQ(g_Input.wDir, 0) << i;
    }
    GetInput(&g_Input, 0, 3);
    EXPECT_EQ(g_Input.bJoyPresent, 1);
    EXPECT_EQ(g_Input.wDir, INPUT_LEFT);
}

// Entries 0 to 3 are left, right, up and down, and entries from 4 on are buttons, with entry n
// setting bit n - 4 of wButton. Device 8 is the keyboard; smaller numbers name a stick. Unlike the
// fixed mapping, this reader reports one direction per axis, left before right and up before down.
TEST_F(InputFixture, ConfiguredMappingTable) {
    g_KeyConfig.bUseKeyConfig = 1;
    g_KeyConfig.key[3] = {0, JOYAXIS_DOWN, 0};  // down: stick 0 Y high
    g_KeyConfig.key[4] = {0, 0x0002, 0};        // button 1: stick button 2
    g_KeyConfig.key[5] = {8, 'A', 0};           // button 2: 'A'
    // The same code means an axis in a direction entry and a set of button bits here. Pushing the
    // stick left must leave this button up, while stick button bit 0x100 presses it and gives
    // wButton 4.
    g_KeyConfig.key[6] = {0, JOYAXIS_LEFT, 0};  // an axis code in a button entry is a button mask
    struct Case {
        const char* what;
        std::vector<int> keys;
        uint32_t x, y, buttons;
        uint16_t wDir;
        int nDirCode;
        uint16_t wButton;
    } cases[] = {
        {"left wins over right", {VK_LEFT, VK_RIGHT}, 32767, 32767, 0, 1, 4, 0},
        {"up wins over down", {VK_UP}, 32767, 65535, 0, 4, 2, 0},
        {"stick axis gives down", {}, 32767, 65535, 0, 8, 8, 0},
        {"stick button and key", {'A'}, 32767, 32767, 2, 0, 5, 3},
        {"axis in a button entry is no axis", {}, 0, 32767, 0, 0, 5, 0},
        {"button bits 0x100 reach entry 6", {}, 32767, 32767, 0x100, 0, 5, 4},
    };
    H().SetJoystick(0, true, {});
    for (const Case& c : cases) {
        H().ReleaseAllKeys();
        for (int k : c.keys) H().SetKey(k, true);
        host::JoyInfo j;
        j.x = c.x;
        j.y = c.y;
        j.buttons = c.buttons;
        H().SetJoystick(0, true, j);
        ASSERT_EQ(GetInputMulti(&g_Input, 1), 1);
        EXPECT_EQ(g_Input.wDir, c.wDir) << c.what;
        EXPECT_EQ(g_Input.nDirCode, c.nDirCode) << c.what;
        EXPECT_EQ(g_Input.wButton, c.wButton) << c.what;
    }
    // The flag picks the reader: GetInput refuses when it is set and GetInputMulti when it is
    // clear, so callers must pair the flag with the right call.
    g_KeyConfig.bUseKeyConfig = 0;
    EXPECT_EQ(GetInputMulti(&g_Input, 1), 0);
}

// nKeys counts the four directions too, so 6 leaves two buttons. Z and V are held, which gives 0x9
// when all four button entries are read. Both sticks report each button as pressed, so a wrong
// read through device 5 would show up as an extra bit in wButton.
TEST_F(InputFixture, KeyTableValuesBeyondTheLimitsStayInside) {
    g_KeyConfig.bUseKeyConfig = 1;
    H().SetKey('Z', true);
    H().SetKey('V', true);
    H().SetJoystick(0, true, {0, 0, 0xFFFFFFFF});
    H().SetJoystick(5, true, {0, 0, 0xFFFFFFFF});
    struct Case {
        int32_t nKeys, nJoysticks, device;
        uint16_t wButton;
    } cases[] = {
        {6, 1, 8, 0x1},           // two button entries: 'Z' held, 'X' not
        {1000, 1, 8, 0x9},        // more entries than the table: clamped to 8
        {-5, 1, 8, 0x0},          // negative: no buttons
        {8, 50, 5, 0x9},          // more sticks than records: only stick 0 is polled
        {8, 1, 5, 0x9},           // a device that is not polled reads as not held
        {8, 1, -3, 0x9},          // a negative device too
    };
    for (const Case& c : cases) {
        // Restores the entries that the previous row redirected. The flag is set after this call
        // so that it is on whatever the defaults do to it.
        SetDefaultKey(&g_KeyConfig);
        g_KeyConfig.bUseKeyConfig = 1;
        g_KeyConfig.nKeys = c.nKeys;
        g_KeyConfig.nJoysticks = c.nJoysticks;
        g_KeyConfig.key[5].nDevice = c.device; // button 2
        g_KeyConfig.key[1].nDevice = c.device; // right
        // A single record bounds what may be polled: with nJoysticks at 50, only stick 0 is.
        InputState one[1] = {};
        ASSERT_EQ(GetInputMulti(one, 1), 1);
        EXPECT_EQ(one[0].wButton, c.wButton) << c.nKeys << " " << c.nJoysticks << " " << c.device;
        EXPECT_EQ(one[0].wDir & INPUT_RIGHT, 0) << c.device;
    }
}

// Resets the globals by hand, because the session here has to be built from a parsed script. Both
// readers then see the same four frames, which brings out how differently they merge keyboard and
// stick.
TEST(InputScripted, BothReadersFollowAScriptedKeyboardAndStick) {
    std::memset(&g_Input, 0, sizeof g_Input);
    InitJoyButtonMask(g_Input.wJoyMask);
    SetDefaultKey(&g_KeyConfig);
    Script sc;
    std::string err;
    ASSERT_TRUE(host::headless::ParseScript("hold 1-3 RIGHT X\n"
                                            "joy 1-2 0 0 32767 1\n"
                                            "joy 4 0 32767 65535 0\n",
                                            sc, err))
        << err;
    testdriver::HeadlessSession s(sc);
    struct Want {
        uint16_t dir, buttons;
    };
    // Fixed mapping: the stick's direction and button hide the keyboard's.
    const Want fixed[] = {{INPUT_LEFT, 1}, {INPUT_LEFT, 1}, {INPUT_RIGHT, 2}, {INPUT_DOWN, 0}};
    for (const Want& w : fixed) {
        ASSERT_EQ(GetInput(&g_Input, 0, 3), 1);
        // Script frames count from 1 while Frame() starts at 0, so the frame being polled is
        // Frame() + 1.
        EXPECT_EQ(g_Input.wDir, w.dir) << s.Frame() + 1;
        EXPECT_EQ(g_Input.wButton, w.buttons) << s.Frame() + 1;
        s.StepFrame();
    }
    // Through the key table the groups mix, and left wins over right.
    g_KeyConfig.bUseKeyConfig = 1;
    g_KeyConfig.key[0] = {0, JOYAXIS_LEFT, 0};
    g_KeyConfig.key[4] = {0, 1, 0};
    // A second session plays the script again from its first frame.
    testdriver::HeadlessSession again(sc);
    g_Input.bJoyPresent = 0;
    g_Input.nJoyRetry = 0;
    // On frames 1 and 2 the stick gives left and button 1 while the keyboard holds RIGHT and X.
    // Left wins its axis, but the buttons add up to 1 + 2 = 3. On frame 4 the stick points down,
    // which has no stick entry in this table, so nothing is reported.
    const Want table[] = {{INPUT_LEFT, 3}, {INPUT_LEFT, 3}, {INPUT_RIGHT, 2}, {0, 0}};
    for (const Want& w : table) {
        ASSERT_EQ(GetInputMulti(&g_Input, 1), 1);
        EXPECT_EQ(g_Input.wDir, w.dir) << again.Frame() + 1;
        EXPECT_EQ(g_Input.wButton, w.buttons) << again.Frame() + 1;
        again.StepFrame();
    }
}

TEST(InputCodes, DirectionCode) {
    InputState in{};
    const struct {
        uint16_t dir;
        int code;
    } cases[] = {{0, 5}, {1, 4}, {2, 6}, {3, 4}, {4, 2}, {8, 8}, {12, 2}, {5, 1}, {10, 9}, {15, 1}};
    for (auto c : cases) {
        in.wDir = c.dir;
        EXPECT_EQ(GetDirectionCode(&in), c.code) << c.dir;
    }
    in.wButton = 3;
    Input_Init(&in);
    Input_ClearButtons(&in);
    EXPECT_EQ(in.wDir, 0);
    EXPECT_EQ(in.nDirCode, 5);
    EXPECT_EQ(in.wButton, 0);
    in.wDir = 0x1234;
    in.wButton = 0xABCD;
    // Buttons fill the upper 16 bits and directions the lower 16.
    EXPECT_EQ(InputWord(in), 0xABCD1234u);
}

// One frame of the scene manager and a menu: poll, then the filters.
std::vector<uint64_t> FramesPassing(testdriver::HeadlessSession& s, int frames, uint16_t dirBit, uint16_t buttonBit) {
    std::vector<uint64_t> out;
    for (int i = 0; i < frames; ++i) {
        GetInput(&g_Input, 0, 3);
        KeyRepeat(&g_Input);
        KeyTrigger(&g_Input, 0);
        if ((dirBit && (g_Input.wDir & dirBit)) || (buttonBit && (g_Input.wButton & buttonBit)))
            out.push_back(s.Frame() + 1);
        s.StepFrame();
    }
    return out;
}

TEST(InputFilters, KeyRepeatOverScriptedFrames) {
    std::memset(&g_Input, 0, sizeof g_Input);
    SetDefaultKey(&g_KeyConfig);
    Script sc;
    // RIGHT is up only on frame 50, which resets its count, so frame 51 passes at once and 52 does
    // not. UP joins at frame 30 and must not disturb the rhythm of RIGHT.
    sc.Hold(VK_RIGHT, 1, 49).Hold(VK_RIGHT, 51, 52).Hold(VK_UP, 30, 60);
    testdriver::HeadlessSession s(sc);
    // First frame, then 24, 32, 40, 48 calls later; after a release at once.
    EXPECT_EQ(FramesPassing(s, 53, INPUT_RIGHT, 0), (std::vector<uint64_t>{1, 25, 33, 41, 49, 51}));
}

TEST(InputFilters, VerticalRepeatCountsOnItsOwnAxis) {
    std::memset(&g_Input, 0, sizeof g_Input);
    SetDefaultKey(&g_KeyConfig);
    Script sc;
    // LEFT comes and goes during the initial wait of UP. A count shared by both axes would restart
    // and move the second pass away from frame 25.
    sc.Hold(VK_UP, 1, 30).Hold(VK_LEFT, 10, 12);
    testdriver::HeadlessSession s(sc);
    EXPECT_EQ(FramesPassing(s, 30, INPUT_UP, 0), (std::vector<uint64_t>{1, 25}));
}

// With mask 0 all buttons share one latch. Z passes on frame 1, and X pressed on frame 5 is
// swallowed because Z is still down; it stays blocked after Z is let go. Frame 13 is the first
// with nothing held, so X passes on frame 14. Entry i of the result is frame i + 1.
TEST(InputFilters, KeyTriggerOnePressOneAction) {
    std::memset(&g_Input, 0, sizeof g_Input);
    SetDefaultKey(&g_KeyConfig);
    Script sc;
    sc.Hold('Z', 1, 10).Hold('X', 5, 12).Hold('X', 14, 15).Hold('C', 20, 21);
    testdriver::HeadlessSession s(sc);
    std::vector<uint16_t> seen;
    for (int i = 0; i < 22; ++i) {
        GetInput(&g_Input, 0, 3);
        KeyTrigger(&g_Input, 0);
        seen.push_back(g_Input.wButton);
        s.StepFrame();
    }
    std::vector<uint16_t> want(22, 0);
    want[0] = 1;   // button 1 passes once
    want[13] = 2;  // both were up on frame 13: the next press passes at once
    want[19] = 4;
    EXPECT_EQ(seen, want);
}

TEST(InputFilters, KeyTriggerLeavesButtonsOutsideTheMask) {
    InputState in{};
    in.wButton = 3;
    KeyTrigger(&in, 1);
    EXPECT_EQ(in.wButton, 3);
    // The second call sees button 1 still held and clears it, turning 3 into 2. Button 2 is
    // outside the mask and stays.
    KeyTrigger(&in, 1);
    EXPECT_EQ(in.wButton, 2);
    in.wButton = 2;
    KeyTrigger(&in, 1); // button 1 up: the latch opens
    EXPECT_EQ(in.bTriggerLatch, 0);
}

TEST(InputHistory, RunLengthRings) {
    InputState in{};
    // Ring 0 records directions and ring 1 buttons, each as runs of equal values. Here ring 0
    // holds three frames of 1, two of 2 and one of 0. Looking back 1 or 2 frames lands in the run
    // of 2, and 3 to 5 in the run of 1. The buttons form one run of six frames.
    const uint16_t dirs[] = {1, 1, 1, 2, 2, 0};
    for (uint16_t d : dirs) {
        in.wDir = d;
        in.wButton = 4;
        PushInputHistory(&in);
    }
    EXPECT_EQ(GetInputHistory(&in, 0, 0), 0);
    EXPECT_EQ(GetInputHistory(&in, 0, 1), 2);
    EXPECT_EQ(GetInputHistory(&in, 0, 2), 2);
    EXPECT_EQ(GetInputHistory(&in, 0, 3), 1);
    EXPECT_EQ(GetInputHistory(&in, 0, 5), 1);
    EXPECT_EQ(GetInputHistory(&in, 1, 5), 4);
    // Beyond everything recorded: around the ring back to the newest value.
    EXPECT_EQ(GetInputHistory(&in, 0, 1000), 0);
    // Saturation.
    in.hist[1][in.nHistHead[1]].nFrames = 2147483647;
    PushInputHistory(&in);
    EXPECT_EQ(in.hist[1][in.nHistHead[1]].nFrames, 2147483647);
}

// Each value lasts one frame, so a step back in time is one record. The ring keeps 32 records,
// here the values 9 to 40: 31 steps back reach 9, and one more comes round to the newest, 40.
TEST(InputHistory, ManyChangesWrapTheRing) {
    InputState in{};
    for (int i = 1; i <= 40; ++i) {
        in.wDir = static_cast<uint16_t>(i);
        PushInputHistory(&in);
    }
    EXPECT_EQ(GetInputHistory(&in, 0, 0), 40);
    EXPECT_EQ(GetInputHistory(&in, 0, 31), 9);
    EXPECT_EQ(GetInputHistory(&in, 0, 32), 40);
}

class KeyFile : public ::testing::Test {
protected:
    // One file per test: CTest runs the tests of this fixture side by side.
    std::string path = ::testing::TempDir() + "/CustomKey_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
    void TearDown() override { std::remove(path.c_str()); }
    // Opening the stream drops the old content, so a test can write a shorter image over a longer
    // one. Binary mode keeps byte values from being translated on Windows. The stream closes on
    // return, which puts the data in the file before it is loaded.
    void Write(const std::vector<unsigned char>& bytes) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Builds the full 76 bytes: eight entries of 8 bytes with the device at 0, the code at 4 and
    // the reserved part at 6, then nKeys at 64, nJoysticks at 68 and bUseKeyConfig at 72, four
    // bytes each. Only low bytes are set, so the values are small.
    std::vector<unsigned char> Image() {
        std::vector<unsigned char> b(76, 0);
        for (int i = 0; i < 8; ++i) {
            b[i * 8] = 8;
            b[i * 8 + 4] = static_cast<unsigned char>('A' + i);
            b[i * 8 + 6] = 0xEE; // reserved bytes come along as they are
        }
        b[64] = 6;
        b[68] = 1;
        b[72] = 1;
        return b;
    }
};

TEST_F(KeyFile, FullFileIsReadLittleEndian) {
    auto img = Image();
    img[8 + 4] = 0x34; // key 1's code 0x1234
    img[8 + 5] = 0x12;
    // The loader hands over a negative count as it stands; limits are applied when GetInputMulti
    // reads the table.
    for (int k = 68; k < 72; ++k) img[k] = 0xFF; // joysticks -1
    Write(img);
    KeyConfig t;
    SetDefaultKey(&t);
    ASSERT_EQ(LoadCustomKey(path.c_str(), &t), 1);
    EXPECT_EQ(t.key[0].nDevice, 8);
    EXPECT_EQ(t.key[1].wCode, 0x1234);
    EXPECT_EQ(t.key[7].wCode, 'H');
    EXPECT_EQ(t.key[7].wReserved, 0xEE);
    EXPECT_EQ(t.nKeys, 6);
    EXPECT_EQ(t.nJoysticks, -1);
    EXPECT_EQ(t.bUseKeyConfig, 1);
}

TEST_F(KeyFile, ShortFileFillsOnlyItsBytes) {
    auto img = Image();
    // Drops exactly the last field, bUseKeyConfig, which keeps the value it had before the load. A
    // short file still counts as loaded.
    img.resize(72);
    Write(img);
    KeyConfig t{};
    SetDefaultKey(&t);
    ASSERT_EQ(LoadCustomKey(path.c_str(), &t), 1);
    EXPECT_EQ(t.nKeys, 6);
    EXPECT_EQ(t.bUseKeyConfig, 0); // so the fixed mapping is used
    // A cut inside a field replaces only the bytes the file has.
    img.resize(65);
    Write(img);
    // With 65 bytes only the lowest byte of nKeys is in the file, so 0x7F7F7F7F becomes
    // 0x7F7F7F06.
    t.nKeys = 0x7F7F7F7F;
    ASSERT_EQ(LoadCustomKey(path.c_str(), &t), 1);
    EXPECT_EQ(t.nKeys, 0x7F7F7F06);
    EXPECT_EQ(LoadCustomKey("no\\such\\CustomKey.dat", &t), 0);
}

// Each row is one frame. A click on frame 2 is down for that frame and released on frame 3. The
// right button is held on frames 4 and 5: the level stays set for both, the push flag for the
// first only, and the release flag appears on frame 6. The same MouseState is passed on each
// frame.
TEST_F(InputFixture, MouseEdgesAndLevels) {
    Script& sc = session.Script();
    sc.Click(2, 10, 20).MouseDown(4, host::headless::MouseButton::Right).MouseUp(6, host::headless::MouseButton::Right);
    MouseState m{};
    struct Row {
        int bLeft, push, release, bRight, rpush, rrelease;
    } want[] = {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
                {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1}};
    for (const Row& r : want) {
        ASSERT_EQ(GetMouseState(&m, 7, 1), 1);
        EXPECT_EQ(m.bLeft, r.bLeft);
        EXPECT_EQ(m.bLeftPush, r.push);
        EXPECT_EQ(m.bLeftRelease, r.release);
        EXPECT_EQ(m.bRight, r.bRight);
        EXPECT_EQ(m.bRightPush, r.rpush);
        EXPECT_EQ(m.bRightRelease, r.rrelease);
        session.StepFrame();
    }
    EXPECT_EQ(m.pt.x, 10);
    EXPECT_EQ(m.pt.y, 20);
    H().SetMouseKnown(false);
    // A marker that a normal poll would not produce, to show that a failed call leaves the state
    // as it was.
    m.bLeft = 5;
    EXPECT_EQ(GetMouseState(&m, 7, 0), 0);
    EXPECT_EQ(m.bLeft, 5);
}

TEST(MenuCursor, GridWrapsListClamps) {
    InputState in{};
    Cursor c{};
    in.wDir = INPUT_LEFT;
    // The arguments are the steps 10 and 20, the origin 100 and 50, and the highest column and
    // row, both inclusive. Left from column 0 wraps to 3, and x becomes 100 + 3 * 10 = 130.
    MoveGridCursor(&in, &c, 10, 20, 100, 50, 3, 2);
    EXPECT_EQ(c.nX, 3);
    EXPECT_EQ(c.nPosX, 130);
    in.wDir = INPUT_DOWN | INPUT_RIGHT;
    MoveGridCursor(&in, &c, 10, 20, 100, 50, 3, 2);
    EXPECT_EQ(c.nX, 0);
    EXPECT_EQ(c.nY, 1);
    EXPECT_EQ(c.nPosY, 70);
    MoveGridCursor(&in, &c, 10, 20, 100, 50, -1, 2); // negative maximum: nothing
    EXPECT_EQ(c.nX, 0);

    Cursor_Clear(&c);
    int32_t top = 0;
    in.wDir = INPUT_UP;
    // Step 16, list origin 40, fixed cross position 7, window of 5 rows, 20 entries; the last
    // argument turns paging on. Unlike the grid, the list stops at its ends.
    MoveListCursor(&in, &c, &c.nY, &top, 16, 40, 7, 5, 20, 0);
    EXPECT_EQ(c.nY, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(c.nPosY, 40);
    EXPECT_EQ(c.nPosX, 7);
    in.wDir = INPUT_DOWN;
    for (int i = 0; i < 6; ++i) MoveListCursor(&in, &c, &c.nY, &top, 16, 40, 7, 5, 20, 0);
    EXPECT_EQ(c.nY, 6);
    // The window scrolls just enough to keep the cursor on its last row: 6 - 4 = 2. The screen
    // position counts from top, hence row 4.
    EXPECT_EQ(top, 2);
    EXPECT_EQ(c.nPosY, 40 + 16 * 4);
    in.wDir = INPUT_RIGHT; // page on
    MoveListCursor(&in, &c, &c.nY, &top, 16, 40, 7, 5, 20, 1);
    // A page moves one row less than the window, from 6 to 10, and top moves along by the same 4.
    EXPECT_EQ(c.nY, 10);
    EXPECT_EQ(top, 6);
    for (int i = 0; i < 5; ++i) MoveListCursor(&in, &c, &c.nY, &top, 16, 40, 7, 5, 20, 1);
    EXPECT_EQ(c.nY, 19);
    // The last full window begins at 20 - 5 = 15, so paging past the end stops there.
    EXPECT_EQ(top, 15);
    in.wDir = INPUT_LEFT;
    for (int i = 0; i < 6; ++i) MoveListCursor(&in, &c, &c.nY, &top, 16, 40, 7, 5, 20, 1);
    EXPECT_EQ(c.nY, 0);
    EXPECT_EQ(top, 0);
    // The nX form, and a variable of its own (the cursor is not touched).
    Cursor_Clear(&c);
    in.wDir = INPUT_DOWN;
    // The address passed in selects the axis. With nX the list runs along x, 40 + 16 = 56, and the
    // cross position 7 goes to y. An index outside the cursor leaves all its fields alone.
    MoveListCursor(&in, &c, &c.nX, &top, 16, 40, 7, 5, 20, 0);
    EXPECT_EQ(c.nPosX, 56);
    EXPECT_EQ(c.nPosY, 7);
    int32_t own = 0;
    Cursor before = c;
    MoveListCursor(&in, &c, &own, &top, 16, 40, 7, 5, 20, 0);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    // A list shorter than the window.
    own = 0;
    top = 0;
    // One entry in a window of five: top must stay 0, although 1 - 5 is negative.
    MoveListCursor(&in, &c, &own, &top, 16, 40, 7, 5, 1, 0);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(top, 0);

    c.nX = 1;
    c.nY = 2;
    c.nPosX = 3;
    c.nPosY = 4;
    Cursor_Save(&c);
    Cursor_Clear(&c);
    // Clearing also wipes the saved copy, so a save does not outlast Cursor_Clear. That is why the
    // save fields are filled in by hand before the restore.
    EXPECT_EQ(c.nSaveX, 0);
    c.nSaveX = 1;
    c.nSaveY = 2;
    c.nSavePosX = 3;
    c.nSavePosY = 4;
    Cursor_Restore(&c);
    EXPECT_EQ(c.nPosY, 4);
}

} // namespace
