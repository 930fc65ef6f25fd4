// The 31 sound groups' files (CP932 paths; each row one buffer, volume unchanged).
#include "platform/sound/sound.h"

// Maps each sound number to the file its group is made from: the row's position is the number, so
// SOUND_SWORD (6) takes row 6, and rows must stay in the enum's order. A row missing at the end
// would still compile and leave a null path. The literals are split after the hex bytes because a
// hex escape takes every hex digit that follows: unsplit, "\x76" and "2.wav" in row 20 would read
// as \x762. The second byte of a character can equal a backslash (0x5C in rows 0 and 6), so code
// that splits these paths must step over whole CP932 characters.
const WaveTableEntry g_WaveTable[SOUND_GROUP_COUNT] = {
    {"wave\\" "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x88\xDA\x93\xAE" ".wav", 1, 0, 1}, // 0 wave\カーソル移動.wav
    {"wave\\" "\x8C\x88\x92\xE8" ".wav", 1, 0, 1}, // 1 wave\決定.wav
    {"wave\\" "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B" ".wav", 1, 0, 1}, // 2 wave\キャンセル.wav
    {"wave\\" "\x83\x47\x83\x89\x81\x5B" ".wav", 1, 0, 1}, // 3 wave\エラー.wav
    {"wave\\" "\x83\x4E\x83\x8A\x83\x41" ".wav", 1, 0, 1}, // 4 wave\クリア.wav
    {"wave\\" "\x83\x4A\x83\x45\x83\x93\x83\x67" ".wav", 1, 0, 1}, // 5 wave\カウント.wav
    {"wave\\" "\x83\x5C\x81\x5B\x83\x68" ".wav", 1, 0, 1}, // 6 wave\ソード.wav
    {"wave\\" "\x83\x57\x83\x83\x83\x93\x83\x76" ".wav", 1, 0, 1}, // 7 wave\ジャンプ.wav
    {"wave\\" "\x94\xDF\x96\xC2" ".wav", 1, 0, 1}, // 8 wave\悲鳴.wav
    {"wave\\" "\x83\x5F\x83\x81\x81\x5B\x83\x57" ".wav", 1, 0, 1}, // 9 wave\ダメージ.wav
    {"wave\\" "\x8E\x80" ".wav", 1, 0, 1}, // 10 wave\死.wav
    {"wave\\" "\x83\x56\x83\x87\x83\x62\x83\x67" ".wav", 1, 0, 1}, // 11 wave\ショット.wav
    {"wave\\" "\x89\xCE" ".wav", 1, 0, 1}, // 12 wave\火.wav
    {"wave\\" "\x8C\xF5" ".wav", 1, 0, 1}, // 13 wave\光.wav
    {"wave\\" "\x95\x97" ".wav", 1, 0, 1}, // 14 wave\風.wav
    {"wave\\" "\x97\x8B" ".wav", 1, 0, 1}, // 15 wave\雷.wav
    {"wave\\" "\x88\xC5" ".wav", 1, 0, 1}, // 16 wave\闇.wav
    {"wave\\" "\x93\xA7\x96\xBE\x89\xBB" ".wav", 1, 0, 1}, // 17 wave\透明化.wav
    {"wave\\" "\x97\x59\x8B\xA9\x82\xD1" ".wav", 1, 0, 1}, // 18 wave\雄叫び.wav
    {"wave\\" "\x83\x41\x83\x62\x83\x76" ".wav", 1, 0, 1}, // 19 wave\アップ.wav
    {"wave\\" "\x83\x41\x83\x62\x83\x76" "2.wav", 1, 0, 1}, // 20 wave\アップ2.wav
    {"wave\\" "\x83\x5F\x83\x45\x83\x93" ".wav", 1, 0, 1}, // 21 wave\ダウン.wav
    {"wave\\" "\x83\x5F\x83\x45\x83\x93" "2.wav", 1, 0, 1}, // 22 wave\ダウン2.wav
    {"wave\\" "\x89\xF1\x95\x9C" ".wav", 1, 0, 1}, // 23 wave\回復.wav
    {"wave\\" "\x83\x57\x83\x46\x83\x80" ".wav", 1, 0, 1}, // 24 wave\ジェム.wav
    {"wave\\" "\x83\x57\x83\x46\x83\x80" "2.wav", 1, 0, 1}, // 25 wave\ジェム2.wav
    {"wave\\" "\x83\x58\x83\x43\x83\x62\x83\x60" ".wav", 1, 0, 1}, // 26 wave\スイッチ.wav
    {"wave\\" "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57" ".wav", 1, 0, 1}, // 27 wave\メッセージ.wav
    {"wave\\" "\x91\x95\x94\xF5" ".wav", 1, 0, 1}, // 28 wave\装備.wav
    {"wave\\" "\x91\x95\x94\xF5" "2.wav", 1, 0, 1}, // 29 wave\装備2.wav
    {"wave\\" "\x83\x58\x83\x4E\x83\x8D\x81\x5B\x83\x8B" ".wav", 1, 0, 1}, // 30 wave\スクロール.wav
};
