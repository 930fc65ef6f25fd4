// Field-by-field disk forms of the records (little-endian). One visitor per
// record lists its fields in byte order; the reader and the writer share it.
#pragma once

#include <type_traits>

#include "stage/bytes.h"
#include "stage/records.h"

namespace stage {

// --- scalar and array puts and gets ---------------------------------------
inline void Put(ByteWriter& w, int8_t v) { w.I8(v); }
inline void Put(ByteWriter& w, uint8_t v) { w.U8(v); }
// Goes through an unsigned byte, so the result does not depend on whether char is signed on the
// platform.
inline void Put(ByteWriter& w, char v) { w.U8(static_cast<uint8_t>(v)); }
inline void Put(ByteWriter& w, int32_t v) { w.I32(v); }
inline void Put(ByteWriter& w, uint32_t v) { w.U32(v); }
inline void Put(ByteWriter& w, double v) { w.F64(v); }
// Writes the elements in order with no count in front; the length is part of the type, so changing
// an array size changes the file format.
template <class T, size_t N>
void Put(ByteWriter& w, const T (&a)[N]) { for (const T& v : a) Put(w, v); }

// The Get functions report no failure themselves. A caller reads a group of fields and then asks
// the reader's Ok() before using the values.
inline void Get(ByteReader& r, int8_t& v) { v = r.I8(); }
inline void Get(ByteReader& r, uint8_t& v) { v = r.U8(); }
inline void Get(ByteReader& r, char& v) { v = static_cast<char>(r.U8()); }
inline void Get(ByteReader& r, int32_t& v) { v = r.I32(); }
inline void Get(ByteReader& r, uint32_t& v) { v = r.U32(); }
inline void Get(ByteReader& r, double& v) { v = r.F64(); }
template <class T, size_t N>
void Get(ByteReader& r, T (&a)[N]) { for (T& v : a) Get(r, v); }

// --- visitors ---------------------------------------------------------------
template <class H, class F>
void VisitHeader(H& h, F&& f) {
    // The order of these calls is the file format, so adding, moving or resizing a field breaks
    // existing files. The gaps and the reserved bytes are visited too, which keeps the later
    // fields at their offsets. H is deduced as const for writing and as non-const for reading.
    f(h.m_nBackNo); f(h.m_nWidthPx); f(h.m_nWidth); f(h.m_nWidthShift);
    f(h.m_nHeightPx); f(h.m_nHeight); f(h.m_nTime); f(h.m_dwSwitch);
    f(h.m_nScrollX); f(h.m_nScrollY); f(h.m_szMidi); f(h.m_Gap300);
    f(h.m_dGravity); f(h.m_nFrameRate); f(h.m_nHitLevel); f(h.m_nSubSteps);
    f(h.m_Gap324); f(h.m_dSubSteps); f(h.m_dSubSteps2); f(h.m_dSpeedLimit);
    f(h.m_dGravityStep); f(h.m_dSpeedCap); f(h.m_nAirFrames); f(h.m_nInvincibleFrames);
    f(h.m_nScrollMinX); f(h.m_nScrollMaxX); f(h.m_nScrollMinY); f(h.m_nScrollMaxY);
    f(h.m_Reserved);
}

template <class B, class F>
void VisitBlock(B& b, F&& f) {
    // OldStage_Parse reads the blocks of earlier files through this list as well, so a change here
    // affects both formats.
    f(b.m_nBlockNo); f(b.m_nSwitch); f(b.m_nHitType); f(b.m_nPassTeam);
    f(b.m_bTransparent); f(b.m_nLayer); f(b.m_nGimmick); f(b.m_nGimmickValue);
    f(b.m_dwSwitchMask); f(b.m_Reserved);
}

template <class P, class F>
void VisitPage(P& p, F&& f) {
    // Earlier files do not come through here; OldStage_ConvertAction places their bytes by offset
    // in the struct.
    f(p.m_nKind); f(p.m_nKey); f(p.m_nTerritory); f(p.m_nTiming); f(p.m_nInterval);
    f(p.m_nUseTime); f(p.m_nLifeCost); f(p.m_Unused7); f(p.m_nGraphic); f(p.m_nScale);
    f(p.m_nDamage); f(p.m_nImpact); f(p.m_nMoveType); f(p.m_nPierceBlock); f(p.m_nSpeed);
    f(p.m_nCount); f(p.m_nFormation); f(p.m_nFormValue); f(p.m_nDirection);
    f(p.m_nCloneCount); f(p.m_nCloneSpeed); f(p.m_Unused23); f(p.m_nMaxSpeed);
    f(p.m_nTeam); f(p.m_nItem); f(p.m_nPierceChara); f(p.m_nDistance);
}

// The 33 base bytes of a character.
template <class C, class F>
void VisitCharaBase(C& c, F&& f) {
    // The action pages are not part of this list and have to be stored separately.
    f(c.m_nKind); f(c.m_nGraphic); f(c.m_nFacing); f(c.m_nSwitch); f(c.m_nGroup);
    f(c.m_bSolid); f(c.m_nScale); f(c.m_nTransparent); f(c.m_nLayer); f(c.m_nLife);
    f(c.m_nDamage); f(c.m_nTerritory); f(c.m_nMoveType); f(c.m_nFlight); f(c.m_nSpeed);
    f(c.m_nSubSpeed); f(c.m_nMoveRange); f(c.m_nUnused17); f(c.m_nCloneCount);
    f(c.m_nCloneSpeed); f(c.m_nCloneRange); f(c.m_nInertia); f(c.m_nFriction);
    f(c.m_nMaxSpeed); f(c.m_nTeam); f(c.m_nUnused25); f(c.m_nImpact); f(c.m_Unused27);
}

// The 34 base bytes of an item.
template <class I, class F>
void VisitItemBase(I& i, F&& f) {
    // Covers the text length and the address field but not the characters of the text, which have
    // to be handled apart, like the pages.
    f(i.m_nItemNo); f(i.m_nSwitch); f(i.m_nPickUp); f(i.m_bTransparent); f(i.m_nStageClear);
    f(i.m_nScore); f(i.m_nSwitchOp); f(i.m_nSwitchTarget); f(i.m_nTimeChange);
    f(i.m_nWarpX); f(i.m_nWarpY); f(i.m_nPlayerScale); f(i.m_nLifeChange);
    f(i.m_nPlayerFlight); f(i.m_nPlayerSpeed); f(i.m_nScrollX); f(i.m_nTextLen);
    f(i.m_dwTextAddr); f(i.m_bPause); f(i.m_nSound); f(i.m_nPlayerDamage);
    f(i.m_nPlayerImpact); f(i.m_nPlayerInertia); f(i.m_nPlayerMaxSpeed); f(i.m_nScrollY);
    f(i.m_Unused31);
}

// The overload of Put is chosen by the type of each field, so a field of a new type needs a Put
// and a Get of its own. Only a reference to the writer is held, so the object must not outlive it.
struct Putter {
    ByteWriter& w;
    template <class T> void operator()(const T& v) const { Put(w, v); }
};
struct Getter {
    ByteReader& r;
    template <class T> void operator()(T& v) const { Get(r, v); }
};

// Each pair below runs the same visitor, so what the Put function writes, its Get function reads
// back field by field in the same order.
inline void PutHeader(ByteWriter& w, const StageHeader& h) { VisitHeader(h, Putter{w}); }
inline void GetHeader(ByteReader& r, StageHeader& h) { VisitHeader(h, Getter{r}); }
inline void PutBlock(ByteWriter& w, const BlockDef& b) { VisitBlock(b, Putter{w}); }
inline void GetBlock(ByteReader& r, BlockDef& b) { VisitBlock(b, Getter{r}); }
inline void PutPage(ByteWriter& w, const ActionPage& p) { VisitPage(p, Putter{w}); }
inline void GetPage(ByteReader& r, ActionPage& p) { VisitPage(p, Getter{r}); }
inline void PutCharaBase(ByteWriter& w, const CharaDef& c) { VisitCharaBase(c, Putter{w}); }
inline void GetCharaBase(ByteReader& r, CharaDef& c) { VisitCharaBase(c, Getter{r}); }
inline void PutItemBase(ByteWriter& w, const ItemDefData& i) { VisitItemBase(i, Putter{w}); }
// Takes the plain data part of an item, so a text owned elsewhere is not touched; after reading,
// the length and address are just the numbers from the file.
inline void GetItemBase(ByteReader& r, ItemDefData& i) { VisitItemBase(i, Getter{r}); }

} // namespace stage
