// The 31 sound effects, synthesised from oscillators, noise and envelopes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "assets/audio.h"
#include "assets/image.h"
#include "host/codec/bytes.h"

namespace assets {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kSr = kSampleRate;

// A mono buffer of samples in -1..1 that effects are mixed into.
struct Buf {
    std::vector<double> s;
    explicit Buf(double seconds) : s(size_t(seconds * kSr)) {}
    size_t N() const { return s.size(); }
};

enum Wave { kSine, kSquare, kSaw, kTri, kNoise };

// One voice: frequency glides from f0 to f1 (exponentially), volume follows
// an attack/decay envelope; duty for squares; vibrato depth in semitones.
struct Voice {
    Wave wave = kSquare;
    double start = 0, len = 0.1, f0 = 440, f1 = 440, vol = 0.5;
    double attack = 0.005, release = 0.05, duty = 0.5, vib = 0, vibRate = 0;
    double curve = 1;  // decay shape: 1 linear, >1 faster
};

void Add(Buf& b, const Voice& v, uint64_t seed = 1) {
    Rng rng(seed);
    double phase = 0, noise = 0;
    size_t i0 = size_t(v.start * kSr), n = size_t(v.len * kSr);
    double hold = 0;
    for (size_t k = 0; k < n && i0 + k < b.N(); ++k) {
        double t = k / kSr, u = t / v.len;
        double f = v.f0 * std::pow(v.f1 / v.f0, u);
        if (v.vib > 0) f *= std::pow(2.0, v.vib / 12 * std::sin(kTau * v.vibRate * t));
        phase += f / kSr;
        phase -= std::floor(phase);
        double x;
        switch (v.wave) {
        case kSine: x = std::sin(kTau * phase); break;
        case kSquare: x = phase < v.duty ? 1 : -1; break;
        case kSaw: x = 2 * phase - 1; break;
        case kTri: x = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
        default:
            // Sample-and-hold noise: the pitch sets how often it changes.
            hold += f / kSr;
            if (hold >= 1) {
                hold -= std::floor(hold);
                noise = rng.Real() * 2 - 1;
            }
            x = noise;
        }
        double env = 1;
        if (t < v.attack) env = t / v.attack;
        double rel = v.len - v.release;
        if (t > rel) env *= std::max(0.0, (v.len - t) / v.release);
        env *= std::pow(1 - u * 0.6, v.curve);
        b.s[i0 + k] += x * v.vol * env;
    }
}

// Gentle one-pole low-pass to take the edge off squares and noise.
void LowPass(Buf& b, double cutoff) {
    double a = 1 - std::exp(-kTau * cutoff / kSr), y = 0;
    for (double& x : b.s) x = y += a * (x - y);
}

std::vector<uint8_t> Encode(Buf b, double level) {
    // Normalise to the effect's peak level and fade the last 5 ms, so no
    // effect clips or clicks; menu blips sit lower than the big effects.
    double peak = 1e-9;
    for (double x : b.s) peak = std::max(peak, std::abs(x));
    double g = level / peak;
    size_t fade = std::min(b.N(), size_t(0.005 * kSr));
    std::vector<uint8_t> data(b.N());
    for (size_t i = 0; i < b.N(); ++i) {
        double x = b.s[i] * g;
        if (i + fade >= b.N()) x *= double(b.N() - i) / fade;
        data[i] = uint8_t(std::clamp(std::lround(128 + x * 127), 1L, 255L));
    }
    host::codec::ByteWriter w;
    w.Bytes("RIFF", 4);
    w.U32(uint32_t(36 + data.size() + (data.size() & 1)));
    w.Bytes("WAVEfmt ", 8);
    w.U32(16);
    w.U16(1);                  // PCM
    w.U16(1);                  // mono
    w.U32(kSampleRate);
    w.U32(kSampleRate);        // bytes per second
    w.U16(1);                  // block align
    w.U16(8);                  // bits
    w.Bytes("data", 4);
    w.U32(uint32_t(data.size()));
    w.Bytes(data.data(), data.size());
    if (data.size() & 1) w.U8(128);
    return std::move(w.Data());
}

double Note(int semisFromA4) { return 440.0 * std::pow(2.0, semisFromA4 / 12.0); }

Buf Arp(std::initializer_list<int> notes, double step, Wave w, double vol, double tail) {
    Buf b(step * notes.size() + tail);
    int i = 0;
    for (int n : notes) {
        Add(b, {w, step * i, step + tail * (i + 1 == int(notes.size())), Note(n), Note(n), vol, 0.003, 0.04, 0.25});
        Add(b, {kSine, step * i, step + tail * (i + 1 == int(notes.size())), Note(n + 12), Note(n + 12), vol * 0.3});
        ++i;
    }
    return b;
}

} // namespace

std::vector<Effect> MakeEffects() {
    std::vector<Effect> e;
    // Peak level of each effect, by file.
    const std::pair<const char*, double> levels[] = {
        {"wave/カーソル移動.wav", 0.45}, {"wave/決定.wav", 0.6},    {"wave/キャンセル.wav", 0.55}, {"wave/エラー.wav", 0.6},
        {"wave/カウント.wav", 0.55},     {"wave/メッセージ.wav", 0.55}, {"wave/スクロール.wav", 0.5},  {"wave/スイッチ.wav", 0.65},
        {"wave/ジェム.wav", 0.6},        {"wave/ジェム2.wav", 0.65},  {"wave/ジャンプ.wav", 0.6},    {"wave/ショット.wav", 0.6},
    };
    auto add = [&](const char* f, Buf b) {
        double level = 0.8;
        for (const auto& [name, l] : levels)
            if (std::string(name) == f) level = l;
        e.push_back({f, Encode(std::move(b), level)});
    };
    {  // cursor: a short bright blip
        Buf b(0.05);
        Add(b, {kSquare, 0, 0.05, 1760, 1760, 0.5, 0.002, 0.02, 0.25});
        LowPass(b, 6000);
        add("wave/カーソル移動.wav", b);
    }
    {  // decide: two rising notes
        Buf b = Arp({3, 10, 15}, 0.045, kSquare, 0.45, 0.08);
        LowPass(b, 7000);
        add("wave/決定.wav", b);
    }
    {  // cancel: falling pair
        Buf b = Arp({10, 3}, 0.06, kSquare, 0.45, 0.06);
        LowPass(b, 5000);
        add("wave/キャンセル.wav", b);
    }
    {  // error: low buzz twice
        Buf b(0.28);
        Add(b, {kSquare, 0, 0.11, 150, 140, 0.5, 0.002, 0.02, 0.5});
        Add(b, {kSquare, 0.14, 0.12, 150, 130, 0.5, 0.002, 0.03, 0.5});
        LowPass(b, 2500);
        add("wave/エラー.wav", b);
    }
    {  // clear: a fanfare
        Buf b(1.3);
        const int mel[] = {3, 7, 10, 15, 10, 15};
        const double at[] = {0, 0.1, 0.2, 0.3, 0.5, 0.62};
        const double len[] = {0.1, 0.1, 0.1, 0.2, 0.12, 0.68};
        for (int i = 0; i < 6; ++i) {
            Add(b, {kSquare, at[i], len[i], Note(mel[i]), Note(mel[i]), 0.35, 0.004, 0.05, 0.5, i == 5 ? 0.2 : 0, 6});
            Add(b, {kTri, at[i], len[i], Note(mel[i] - 12), Note(mel[i] - 12), 0.3});
        }
        Add(b, {kSquare, 0.62, 0.68, Note(7), Note(7), 0.25, 0.004, 0.3, 0.5});
        Add(b, {kSquare, 0.62, 0.68, Note(10), Note(10), 0.2, 0.004, 0.3, 0.5});
        LowPass(b, 6000);
        add("wave/クリア.wav", b);
    }
    {  // count: a clock tick
        Buf b(0.07);
        Add(b, {kSine, 0, 0.07, 2000, 1800, 0.6, 0.001, 0.05, 0.5, 0, 0, 3});
        Add(b, {kNoise, 0, 0.015, 8000, 8000, 0.3, 0.001, 0.01});
        add("wave/カウント.wav", b);
    }
    {  // sword: a swish of filtered noise
        Buf b(0.18);
        Add(b, {kNoise, 0, 0.18, 3000, 9000, 0.6, 0.03, 0.08, 0.5, 0, 0, 2});
        LowPass(b, 5000);
        add("wave/ソード.wav", b);
    }
    {  // jump: rising square
        Buf b(0.16);
        Add(b, {kSquare, 0, 0.16, 300, 900, 0.5, 0.003, 0.04, 0.5});
        LowPass(b, 5000);
        add("wave/ジャンプ.wav", b);
    }
    {  // scream: a falling wail with vibrato
        Buf b(0.6);
        Add(b, {kSaw, 0, 0.6, 900, 250, 0.5, 0.01, 0.15, 0.5, 0.8, 11});
        Add(b, {kSquare, 0, 0.6, 904, 252, 0.25, 0.01, 0.15, 0.3, 0.8, 11});
        LowPass(b, 3500);
        add("wave/悲鳴.wav", b);
    }
    {  // damage: a hit
        Buf b(0.22);
        Add(b, {kSquare, 0, 0.2, 400, 90, 0.5, 0.001, 0.05, 0.5});
        Add(b, {kNoise, 0, 0.12, 6000, 1500, 0.5, 0.001, 0.05});
        LowPass(b, 4000);
        add("wave/ダメージ.wav", b);
    }
    {  // death: a slow falling tone into a thud
        Buf b(0.9);
        Add(b, {kSquare, 0, 0.7, 600, 60, 0.45, 0.005, 0.2, 0.5, 0.4, 8});
        Add(b, {kNoise, 0.6, 0.3, 800, 200, 0.5, 0.002, 0.2});
        LowPass(b, 2500);
        add("wave/死.wav", b);
    }
    {  // shot: a short pew
        Buf b(0.12);
        Add(b, {kSquare, 0, 0.12, 1400, 350, 0.5, 0.001, 0.04, 0.3});
        LowPass(b, 6000);
        add("wave/ショット.wav", b);
    }
    {  // fire: crackling whoosh
        Buf b(0.4);
        Add(b, {kNoise, 0, 0.4, 1200, 400, 0.6, 0.02, 0.2, 0.5, 0, 0, 1});
        Add(b, {kNoise, 0, 0.4, 9000, 4000, 0.15, 0.01, 0.2});
        LowPass(b, 2200);
        add("wave/火.wav", b);
    }
    {  // light: shimmering rising chime
        Buf b(0.45);
        for (int i = 0; i < 5; ++i) Add(b, {kSine, 0.05 * i, 0.3, Note(15 + 4 * i), Note(15 + 4 * i), 0.3, 0.003, 0.2});
        add("wave/光.wav", b);
    }
    {  // wind: a breathy sweep
        Buf b(0.5);
        Add(b, {kNoise, 0, 0.5, 4000, 4000, 0.6, 0.15, 0.25, 0.5});
        LowPass(b, 1200);
        add("wave/風.wav", b);
    }
    {  // thunder: crack and rumble
        Buf b(0.9);
        Add(b, {kNoise, 0, 0.08, 11000, 11000, 0.7, 0.001, 0.05});
        Add(b, {kNoise, 0.04, 0.86, 300, 80, 0.8, 0.01, 0.5, 0.5, 0, 0, 1});
        LowPass(b, 1800);
        add("wave/雷.wav", b);
    }
    {  // dark: a low ominous sweep
        Buf b(0.6);
        Add(b, {kSaw, 0, 0.6, 110, 55, 0.5, 0.05, 0.2, 0.5, 0.3, 5});
        Add(b, {kSaw, 0, 0.6, 116, 58, 0.4, 0.05, 0.2});
        LowPass(b, 900);
        add("wave/闇.wav", b);
    }
    {  // invisible: a fading upward glissando
        Buf b(0.5);
        Add(b, {kSine, 0, 0.5, 500, 2500, 0.5, 0.01, 0.3, 0.5, 0.5, 14});
        Add(b, {kTri, 0, 0.5, 1000, 5000, 0.2, 0.01, 0.3});
        add("wave/透明化.wav", b);
    }
    {  // roar: growling saw and noise
        Buf b(0.8);
        Add(b, {kSaw, 0, 0.8, 90, 70, 0.5, 0.04, 0.3, 0.5, 1.2, 22});
        Add(b, {kNoise, 0, 0.8, 700, 400, 0.4, 0.04, 0.3});
        LowPass(b, 1500);
        add("wave/雄叫び.wav", b);
    }
    {  // up: rising arpeggio
        Buf b = Arp({3, 7, 10, 15}, 0.05, kSquare, 0.4, 0.06);
        LowPass(b, 7000);
        add("wave/アップ.wav", b);
    }
    {  // up 2: a longer, higher rising run
        Buf b = Arp({10, 14, 17, 22, 26, 29}, 0.04, kSquare, 0.4, 0.1);
        LowPass(b, 7000);
        add("wave/アップ2.wav", b);
    }
    {  // down: falling arpeggio
        Buf b = Arp({15, 10, 7, 3}, 0.055, kSquare, 0.4, 0.06);
        LowPass(b, 5000);
        add("wave/ダウン.wav", b);
    }
    {  // down 2: a sad slide
        Buf b(0.5);
        Add(b, {kSquare, 0, 0.5, 700, 180, 0.45, 0.005, 0.1, 0.4, 0.5, 7});
        LowPass(b, 3500);
        add("wave/ダウン2.wav", b);
    }
    {  // heal: soft rising chord
        Buf b(0.6);
        for (int i = 0; i < 4; ++i) Add(b, {kSine, 0.07 * i, 0.6 - 0.07 * i, Note(3 + 4 * i - (i > 1)), Note(3 + 4 * i - (i > 1)), 0.3, 0.02, 0.3});
        add("wave/回復.wav", b);
    }
    {  // gem: a sparkling ding
        Buf b(0.3);
        Add(b, {kSquare, 0, 0.06, Note(22), Note(22), 0.35, 0.002, 0.02, 0.5});
        Add(b, {kSine, 0.06, 0.24, Note(27), Note(27), 0.5, 0.002, 0.2});
        add("wave/ジェム.wav", b);
    }
    {  // gem 2: a richer double ding
        Buf b(0.4);
        Add(b, {kSine, 0, 0.2, Note(22), Note(22), 0.4, 0.002, 0.1});
        Add(b, {kSine, 0.08, 0.32, Note(29), Note(29), 0.4, 0.002, 0.25});
        Add(b, {kTri, 0.08, 0.32, Note(34), Note(34), 0.2, 0.002, 0.25});
        add("wave/ジェム2.wav", b);
    }
    {  // switch: a mechanical click-clack
        Buf b(0.12);
        Add(b, {kNoise, 0, 0.02, 6000, 6000, 0.6, 0.001, 0.01});
        Add(b, {kSquare, 0.01, 0.05, 500, 500, 0.4, 0.001, 0.02, 0.5});
        Add(b, {kNoise, 0.07, 0.03, 4000, 4000, 0.5, 0.001, 0.02});
        LowPass(b, 5000);
        add("wave/スイッチ.wav", b);
    }
    {  // message: a friendly two-tone
        Buf b(0.25);
        Add(b, {kTri, 0, 0.1, Note(10), Note(10), 0.5, 0.003, 0.03});
        Add(b, {kTri, 0.1, 0.15, Note(17), Note(17), 0.5, 0.003, 0.08});
        add("wave/メッセージ.wav", b);
    }
    {  // equip: a metallic shing
        Buf b(0.35);
        Add(b, {kSquare, 0, 0.35, 2400, 2300, 0.25, 0.001, 0.25, 0.5, 0.2, 30});
        Add(b, {kSine, 0, 0.35, 3600, 3500, 0.3, 0.001, 0.25});
        Add(b, {kNoise, 0, 0.04, 9000, 9000, 0.3, 0.001, 0.03});
        LowPass(b, 8000);
        add("wave/装備.wav", b);
    }
    {  // equip 2: a heavier clank
        Buf b(0.35);
        Add(b, {kSquare, 0, 0.3, 900, 700, 0.3, 0.001, 0.2, 0.3});
        Add(b, {kSine, 0, 0.35, 1350, 1300, 0.35, 0.001, 0.25});
        Add(b, {kNoise, 0, 0.05, 5000, 3000, 0.4, 0.001, 0.03});
        LowPass(b, 6000);
        add("wave/装備2.wav", b);
    }
    {  // scroll: a quick whirr
        Buf b(0.2);
        for (int i = 0; i < 4; ++i) Add(b, {kSquare, 0.04 * i, 0.04, 600.0 + 150 * i, 700.0 + 150 * i, 0.35, 0.002, 0.015, 0.25});
        LowPass(b, 5000);
        add("wave/スクロール.wav", b);
    }
    return e;
}

} // namespace assets
