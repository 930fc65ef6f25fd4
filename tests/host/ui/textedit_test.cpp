/*
 * Checks the editing buffer behind the text fields, which takes typed UTF-8 but stores CP932 and
 * counts its limit and caret in bytes. The cases drive it the way a user would, by typing, moving
 * and deleting, and read back the text and the caret. The rule running through them is that a
 * double-byte character or a CR LF pair is never split.
 */
#include <gtest/gtest.h>

#include "host/text/cp932.h"
#include "host/ui/textedit.h"

using host::ui::Cp932FitPrefix;
using host::ui::TextBuffer;

namespace {
// Turns a UTF-8 literal into the stored CP932 form, so that expected values can be written
// readably.
std::string Sj(const char* utf8) { return host::text::Utf8ToCp932(utf8); }
}

TEST(UiTextBuffer, FitPrefixNeverSplitsACharacter) {
    struct Case {
        std::string text;
        size_t max, want;
    } cases[] = {
        {"abcdef", 4, 4},
        {Sj("あいう"), 5, 4},       // the third character would need bytes 4 and 5
        {Sj("あいう"), 6, 6},
        {"a" + Sj("あ"), 2, 1},
        {"ab\r\ncd", 3, 2},        // CR LF is one step
        {"", 10, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp932FitPrefix(c.text, c.max), c.want) << c.max;
}

TEST(UiTextBuffer, TypingStopsAtTheByteLimitAtACharacterBoundary) {
    TextBuffer t(false, 31);
    // Sixteen double-byte characters: the sixteenth would need bytes 31 and 32.
    EXPECT_FALSE(t.Type("あいうえおかきくけこさしすせそた"));
    // Fifteen characters take 30 bytes. The refused sixteenth leaves byte 31 free, and what was
    // typed before it stays.
    EXPECT_EQ(t.Text(), Sj("あいうえおかきくけこさしすせそ"));
    EXPECT_EQ(t.Text().size(), 30u);
    // One more single-byte character still fits.
    EXPECT_TRUE(t.Type("x"));
    EXPECT_EQ(t.Text().size(), 31u);
    EXPECT_FALSE(t.Type("y"));
}

TEST(UiTextBuffer, CharactersWithoutCp932FormAreRefused) {
    TextBuffer t(false, 100);
    // False means that something was refused, not that nothing was stored: the characters that
    // have a CP932 form still go in.
    EXPECT_FALSE(t.Type("a한b😀ｶ"));
    EXPECT_EQ(t.Text(), "ab\xB6");  // half-width katakana is one byte
    t.Type("\t");                    // control characters are dropped
    EXPECT_EQ(t.Text(), "ab\xB6");
}

TEST(UiTextBuffer, CaretMovesAndDeletesWholeCharacters) {
    TextBuffer t(false, 100);
    t.Type("aあb");
    EXPECT_EQ(t.Caret(), 4u);
    t.Left();
    EXPECT_EQ(t.Caret(), 3u);
    t.Left();
    EXPECT_EQ(t.Caret(), 1u);  // over the double-byte character
    t.Delete();
    EXPECT_EQ(t.Text(), "ab");
    t.End();
    t.Type("い");
    t.Backspace();
    EXPECT_EQ(t.Text(), "ab");
    t.Home();
    EXPECT_EQ(t.Caret(), 0u);
    t.Backspace();  // nothing before the caret
    EXPECT_EQ(t.Text(), "ab");
    // A position past the end is clamped to the length, here 2.
    t.SetCaret(99);
    EXPECT_EQ(t.Caret(), 2u);
}

TEST(UiTextBuffer, SetCaretSnapsOutOfADoubleByteCharacter) {
    TextBuffer t(false, 100);
    t.SetText(Sj("あい"));
    // Byte 3 is the second half of the second character, so the caret falls back to that
    // character's start at 2.
    t.SetCaret(3);
    EXPECT_EQ(t.Caret(), 2u);
}

TEST(UiTextBuffer, MultiLineBreaksAreCrLfAndStepAsOne) {
    TextBuffer t(true, 100);
    t.Type("ab");
    EXPECT_TRUE(t.NewLine());
    t.Type("c");
    EXPECT_EQ(t.Text(), "ab\r\nc");
    auto lines = t.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Two letters and the two bytes of CR LF come first, so the second line starts at 4; Home goes
    // there and not to 0.
    EXPECT_EQ(lines[1].start, 4u);
    EXPECT_EQ(t.LineOfCaret(), 1u);
    t.Home();
    EXPECT_EQ(t.Caret(), 4u);
    t.Backspace();  // removes the whole line break
    EXPECT_EQ(t.Text(), "abc");
    TextBuffer one(false, 100);
    EXPECT_FALSE(one.NewLine());
}

TEST(UiTextBuffer, SetTextIsCutToTheLimit) {
    TextBuffer t(false, 5);
    t.SetText("a" + Sj("あいう"));
    EXPECT_EQ(t.Text(), "a" + Sj("あい"));
    // Lowering the limit also cuts text already held: two bytes would split the second character,
    // so one remains.
    t.SetLimit(2);
    EXPECT_EQ(t.Text(), "a");
}
