// What each picture number of the generated sheets shows, for whoever builds
// stages and palettes with them (index = block, character, item or shot
// picture number; 0 is the empty picture).
#pragma once

namespace assets {

// Lookup tables that turn a picture number into a short label for what the picture shows, with a
// table of flags beside the block labels. The number is the array index, so order is the whole
// contract: inserting an entry relabels every picture after it. The two block tables run in
// parallel, so index 6 is the crate in one and true, a framed piece, in the other. An initialiser
// that is too short still compiles and leaves null labels or false flags at the end.
inline constexpr const char* kBlockShows[52] = {
    "empty",          "grass top",      "soil",           "grey stone brick", "red brick",     "wood planks",
    "crate",          "riveted steel",  "ice",            "snow top",         "sand",          "sandstone brick",
    "cave rock",      "castle stone",   "marble column",  "gold",             "question block", "spikes up",
    "spikes down",    "lava",           "water",          "cloud",            "thin bridge",   "conveyor left",
    "conveyor right", "spring pad",     "green slime",    "speed arrows",     "mud",           "red switch block",
    "blue switch block", "glass",       "crystal",        "leaves",           "tree trunk",    "mushroom cap",
    "green pipe",     "red girder",     "fence",          "skull block",      "dark brick",    "light block",
    "puzzle block",   "star block",     "cracked stone",  "ghost block",      "goal checker",  "iron grate",
    "blue brick",     "purple brick",   "bush",           "rainbow block",
};

// Blocks drawn as framed single pieces (boxes, switches, signs); all other
// opaque blocks continue seamlessly into copies of themselves.
inline constexpr bool kBlockFramed[52] = {
    false, false, false, false, false, false, true,  false, true,  false, false, false, false,
    false, false, true,  true,  false, false, false, false, false, false, false, false, false,
    false, false, false, true,  true,  true,  false, false, false, false, false, false, false,
    true,  false, true,  true,  true,  false, false, false, false, false, false, false, false,
};

// Runs in step with kDefs in assets/chara.cpp, which draws character g from row g; 18 is the
// dragon in both. Swapping two entries here parts the labels from the pictures without any compile
// error.
inline constexpr const char* kCharaShows[52] = {
    "empty",     "hero",        "green slime", "blue slime",  "bat",         "ghost",      "skeleton",  "knight",
    "wizard",    "goblin",      "ninja",       "robot",       "princess",    "king",       "cat",       "dog",
    "boar",      "wolf",        "dragon",      "frog",        "chick",       "owl",        "penguin",   "fish",
    "shark",     "piranha",     "ladybug",     "bee",         "spider",      "beetle",     "biter plant", "cactus",
    "mushroom",  "eyeball",     "spiked ball", "bomb",        "star",        "cannon",     "saucer",    "drone",
    "tank",      "flame",       "ice spirit",  "rock golem",  "cloud",       "crate",      "lift",      "spring",
    "snake",     "caterpillar", "jellyfish",   "octopus",
};

// Labels repeat across the tables, so one means something only together with its table: "bomb" is
// item 26, but also character 35 and shot 25.
inline constexpr const char* kItemShows[52] = {
    "empty",      "red gem",      "blue gem",     "green gem",  "yellow gem",  "purple gem",  "diamond",
    "heart",      "big heart",    "gold key",     "silver key", "red key",     "blue key",    "lever switch",
    "push button", "coin",        "star",         "red potion", "blue potion", "green potion", "clock",
    "extra life", "boots",        "wings",        "shield",     "sword",       "bomb",        "ring",
    "crown",      "scroll",       "sign post",    "door",       "goal flag",   "apple",       "cherries",
    "meat",       "bell",         "torch",        "skull",      "feather",     "magic orb",   "chest",
    "big mushroom", "small mushroom", "arrow sign", "warp portal", "bag of gold", "book",      "hourglass",
    "candy",      "lightning",    "surprise box",
};

// Unlike the other label tables, this one starts with a real picture: shot 0 is the pellet. With
// 27 entries the last valid index is 26, so a loop bound of 52 borrowed from the other tables
// would read past the end.
inline constexpr const char* kShotShows[27] = {
    "pellet",     "big ball",   "fireball",   "light orb",   "wind cutter", "big flame",  "star",
    "tornado",    "fire arrow", "laser",      "leaf",        "thunder",     "bubble",     "feather",
    "meteor",     "light ring", "dark orb",   "phantom",     "shadow bat",  "dark crystal", "arrow",
    "ice shard",  "rock",       "bone",       "spike star",  "bomb",        "shimmer",
};

} // namespace assets
