#include "host/win/sdl_host.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "host/core/input_messages.h"
#include "host/win/display_watch.h"
#include "host/win/vk.h"

namespace host::win {
namespace {

int64_t PackXY(int x, int y) {
    return static_cast<int64_t>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

uint32_t ModsFromSdl(Uint16 mod) {
    return ((mod & KMOD_SHIFT) ? kModShift : 0) | ((mod & KMOD_CTRL) ? kModCtrl : 0) | ((mod & KMOD_ALT) ? kModAlt : 0);
}

uint32_t ButtonsFromSdl(Uint32 state) {
    return ((state & SDL_BUTTON_LMASK) ? kButtonLeft : 0) | ((state & SDL_BUTTON_RMASK) ? kButtonRight : 0) |
           ((state & SDL_BUTTON_MMASK) ? kButtonMiddle : 0);
}

// SDL's own message box with the buttons of a MessageBox type (UTF-8 texts),
// owned by the window when there is one. Returns IDOK, IDYES, ...; the first
// button's answer when no box can be shown.
int ShowSdlMessageBox(SDL_Window* owner, const std::string& textUtf8, const std::string& captionUtf8, uint32_t type);

class SdlHost : public Host {
public:
    SdlHost() : lastFrame_(static_cast<size_t>(640 * 480), 0u) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) == 0;
        if (!ok_) std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        else SDL_StopTextInput();
        const char* driver = ok_ ? SDL_GetCurrentVideoDriver() : nullptr;
        if (driver && std::string(driver) == "x11") WatchDisplayConnection();
    }

    ~SdlHost() override {
        for (auto& j : joys_)
            if (j.second) SDL_JoystickClose(j.second);
        DestroyMainWindow();
        if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }

    Backend Kind() const override { return Backend::Real; }
    bool RealTime() const override { return true; }
    bool HasAudioDevice() const override { return true; }
    int ShowSystemMessageBox(const std::string& textUtf8, const std::string& captionUtf8, uint32_t type) override {
        return ShowSdlMessageBox(window_, textUtf8, captionUtf8, type);
    }

    uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    void SleepMs(uint32_t ms) override {
        if (ms == 0) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    bool CreateMainWindow(const std::string& titleUtf8, bool fullscreen, int width, int height) override {
        if (!ok_ || width <= 0 || height <= 0) return false;
        if (window_) return true;
        if (width != frameW_ || height != frameH_) {
            frameW_ = width;
            frameH_ = height;
            lastFrame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!window_) {
            std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ && SoftwareOpenGl(renderer_)) {
            // OpenGL drawn by the processor costs several milliseconds a
            // frame for what the plain software renderer does in well under
            // one: the picture is only scaled and copied.
            SDL_DestroyRenderer(renderer_);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = nullptr;
        }
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        SDL_RendererInfo info;
        softwareRenderer_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        fullscreen_ = fullscreen;
        ApplyIcon();
        Redraw();
        return true;
    }

    void DestroyMainWindow() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    bool HasWindow() const override { return window_ != nullptr; }

    void SetFullscreen(bool on) override {
        if (!window_) {
            fullscreen_ = on;
            return;
        }
        if (on && !fullscreen_) {
            SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
            SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
            // Without a window manager SDL's desktop full screen leaves the
            // window at its size while answering the desktop's, so only a
            // corner of the picture would show: the window is first made to
            // cover the display itself.
            SDL_Rect b;
            const bool cover = SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b) == 0;
            if (cover) {
                SDL_SetWindowBordered(window_, SDL_FALSE);
                SDL_SetWindowPosition(window_, b.x, b.y);
                SDL_SetWindowSize(window_, b.w, b.h);
            }
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
            else if (cover) RestoreWindowedGeometry();
        } else if (!on && fullscreen_) {
            if (SDL_SetWindowFullscreen(window_, 0) == 0) {
                fullscreen_ = false;
                RestoreWindowedGeometry();
            }
        }
        Redraw();
    }
    bool IsFullscreen() const override { return fullscreen_; }
    void MinimizeWindow() override {
        if (window_) SDL_MinimizeWindow(window_);
    }
    void RestoreWindow() override {
        if (window_) SDL_RestoreWindow(window_);
    }
    void ShowMouseCursor(bool show) override {
        if (ok_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    void WarpMouse(int x, int y) override {
        if (!window_) return;
        int ww, wh;
        SDL_GetWindowSize(window_, &ww, &wh);
        MousePos w = PictureToWindow(x, y, ww, wh, frameW_, frameH_);
        SDL_WarpMouseInWindow(window_, w.x, w.y);
        mouse_ = Map(w.x, w.y); // answered before the next poll too
    }

    // Kept, so that an icon given before the window exists still reaches it.
    void SetWindowIcon(const uint32_t* argb, int w, int h) override {
        if (!argb || w <= 0 || h <= 0 || w > 1024 || h > 1024) return;
        icon_.assign(argb, argb + static_cast<size_t>(w) * static_cast<size_t>(h));
        iconW_ = w;
        iconH_ = h;
        ApplyIcon();
    }

    void PresentFrame(const uint32_t* xrgb, int width, int height) override {
        if (!xrgb || width <= 0 || height <= 0) {
            ++frame_;
            Redraw();
            return;
        }
        PresentRows(width, height, [&](int y, uint32_t* out) {
            std::memcpy(out, xrgb + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
        });
    }

    // Each row is compared with the kept frame and, when the picture
    // changed, placed in the texture in the same pass: scaled to the
    // window here when the renderer draws in software, at its own size
    // when the graphics hardware scales it. An unchanged picture on an
    // unchanged output leaves the window as it is.
    void PresentRows(int width, int height, const FrameRows& rows) override {
        if (width <= 0 || height <= 0) return;
        ++frame_;
        const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
        bool changed = false;
        if (width != frameW_ || height != frameH_ || lastFrame_.size() != n) {
            frameW_ = width;
            frameH_ = height;
            lastFrame_.assign(n, 0u);
            changed = true;
        }
        thread_local std::vector<uint32_t> row;
        row.resize(static_cast<size_t>(width));
        Placement p;
        const bool drawing = renderer_ && Prepare(p);
        if (drawing && (p.fresh || p.ow != shownW_ || p.oh != shownH_)) changed = true;
        bool locked = false;
        for (int y = 0; y < height; ++y) {
            uint32_t* keep = lastFrame_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            rows(y, row.data());
            if (std::memcmp(keep, row.data(), static_cast<size_t>(width) * 4) != 0) {
                std::memcpy(keep, row.data(), static_cast<size_t>(width) * 4);
                changed = true;
            }
            if (!drawing || !changed) continue;
            if (!locked) {
                // A lock starts empty: the rows above, unchanged, go in too.
                if (SDL_LockTexture(texture_, nullptr, &p.pixels, &p.pitch) != 0) break;
                locked = true;
                for (int k = 0; k < y; ++k) Place(p, k, lastFrame_.data() + static_cast<size_t>(k) * static_cast<size_t>(width));
            }
            Place(p, y, keep);
        }
        if (locked) SDL_UnlockTexture(texture_);
        if (drawing && changed) Show(p);
    }

    const std::vector<uint32_t>& LastFrame() const override { return lastFrame_; }

    void StartTextInput(int x, int y, int w, int h) override {
        if (!ok_) return;
        SDL_Rect r{x, y, w, h};
        if (window_) {
            // The candidate window is placed in window coordinates.
            int ww, wh;
            SDL_GetWindowSize(window_, &ww, &wh);
            double s = std::min(ww / static_cast<double>(frameW_), wh / static_cast<double>(frameH_));
            double ox = (ww - frameW_ * s) / 2, oy = (wh - frameH_ * s) / 2;
            r = {static_cast<int>(ox + x * s), static_cast<int>(oy + y * s), static_cast<int>(w * s),
                 static_cast<int>(h * s)};
        }
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    }
    void StopTextInput() override {
        if (ok_) SDL_StopTextInput();
    }

    void PumpEvents() override {
        if (!ok_) return;
        SDL_Event e;
        bool closed = false;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                if (!closed) host::PostMessage(WM_CLOSE);
                closed = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (!closed) host::PostMessage(WM_CLOSE);
                    closed = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    host::PostMessage(WM_ACTIVATEAPP, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    host::PostMessage(WM_ACTIVATEAPP, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    host::PostMessage(WM_MOVE, 0, PackXY(e.window.data1, e.window.data2));
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Redraw();
                    break;
                default:
                    break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyChange k;
                k.vk = VkFromScancode(e.key.keysym.scancode);
                if (!k.vk) break;
                k.down = e.type == SDL_KEYDOWN;
                k.repeat = e.key.repeat != 0;
                k.mods = ModsFromSdl(e.key.keysym.mod);
                host::PostMessage(KeyMessage(k));
                break;
            }
            case SDL_TEXTINPUT: {
                Message m;
                m.msg = WM_HOST_TEXTINPUT;
                m.text = e.text.text;
                host::PostMessage(std::move(m));
                break;
            }
            case SDL_TEXTEDITING: {
                Message m;
                m.msg = WM_HOST_TEXTEDIT;
                m.wParam = static_cast<uint64_t>(std::max(0, e.edit.start));
                m.text = e.edit.text;
                host::PostMessage(std::move(m));
                break;
            }
            case SDL_MOUSEMOTION: {
                // The buttons as SDL has them, in case a release happened
                // where no event reached us.
                pointerButtons_ = ButtonsFromSdl(e.motion.state);
                PointerChange c;
                c.kind = PointerChange::Kind::Move;
                c.pos = Map(e.motion.x, e.motion.y);
                PostPointer(c);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                PointerChange c;
                c.kind = e.type == SDL_MOUSEBUTTONDOWN ? PointerChange::Kind::Down : PointerChange::Kind::Up;
                if (e.button.button == SDL_BUTTON_LEFT) c.button = MouseButton::Left;
                else if (e.button.button == SDL_BUTTON_RIGHT) c.button = MouseButton::Right;
                else if (e.button.button == SDL_BUTTON_MIDDLE) c.button = MouseButton::Middle;
                else break;
                c.pos = Map(e.button.x, e.button.y);
                PostPointer(c);
                break;
            }
            case SDL_MOUSEWHEEL: {
                PointerChange c;
                c.kind = PointerChange::Kind::Wheel;
                c.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                c.pos = Map(e.wheel.mouseX, e.wheel.mouseY);
                PostPointer(c);
                break;
            }
            case SDL_JOYDEVICEREMOVED:
                for (auto it = joys_.begin(); it != joys_.end();) {
                    if (it->second && SDL_JoystickInstanceID(it->second) == e.jdevice.which) {
                        SDL_JoystickClose(it->second);
                        it = joys_.erase(it);
                    } else {
                        ++it;
                    }
                }
                break;
            case SDL_JOYDEVICEADDED:
                // Device indexes may have moved: reopen on the next poll.
                for (auto& j : joys_)
                    if (j.second) SDL_JoystickClose(j.second);
                joys_.clear();
                break;
            default:
                break;
            }
        }
        // One snapshot per poll.
        int n = 0;
        const Uint8* state = SDL_GetKeyboardState(&n);
        VkSnapshotFromScancodes(state, n, held_);
        int mx = 0, my = 0;
        mouseButtons_ = SDL_GetMouseState(&mx, &my);
        mouse_ = Map(mx, my);
    }

    bool KeyHeld(int vk) override {
        if (vk <= 0 || vk >= 256) return false;
        if (vk == VK_LBUTTON) return mouseButtons_ & SDL_BUTTON_LMASK;
        if (vk == VK_RBUTTON) return mouseButtons_ & SDL_BUTTON_RMASK;
        if (vk == VK_MBUTTON) return mouseButtons_ & SDL_BUTTON_MMASK;
        return held_[vk];
    }

    bool GetMouse(MousePos& pos) override {
        if (!window_) return false;
        pos = mouse_;
        return true;
    }

    bool JoyGetPos(unsigned id, JoyInfo& out) override {
        if (!ok_ || id >= static_cast<unsigned>(SDL_NumJoysticks())) return false;
        SDL_Joystick*& j = joys_[id];
        if (!j) j = SDL_JoystickOpen(static_cast<int>(id));
        if (!j || !SDL_JoystickGetAttached(j)) return false;
        int axes = SDL_JoystickNumAxes(j);
        auto axis = [&](int i) -> uint32_t {
            if (i >= axes) return 32767;
            return static_cast<uint32_t>(static_cast<int>(SDL_JoystickGetAxis(j, i)) + 32768);
        };
        out.x = axis(0);
        out.y = axis(1);
        out.buttons = 0;
        int nb = std::min(SDL_JoystickNumButtons(j), 32);
        for (int b = 0; b < nb; ++b)
            if (SDL_JoystickGetButton(j, b)) out.buttons |= 1u << b;
        return true;
    }

    uint64_t FrameNumber() const override { return frame_; }

private:
    void PostPointer(const PointerChange& c) {
        Message m;
        if (PointerMessage(c, pointerButtons_, m)) host::PostMessage(std::move(m));
    }

    MousePos Map(int x, int y) const {
        if (!window_) return {x, y};
        int ww, wh;
        SDL_GetWindowSize(window_, &ww, &wh);
        return WindowToPicture(x, y, ww, wh, frameW_, frameH_);
    }

    void ApplyIcon() {
        if (!window_ || icon_.empty()) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon_.data(), iconW_, iconH_, 32, iconW_ * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!s) {
            std::fprintf(stderr, "SDL icon: %s\n", SDL_GetError());
            return;
        }
        SDL_SetWindowIcon(window_, s); // SDL keeps its own copy
        SDL_FreeSurface(s);
    }

    // True when the renderer is OpenGL drawn in software (no graphics
    // hardware: a virtual X server, a machine without drivers).
    static bool SoftwareOpenGl(SDL_Renderer* r) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned kGlRenderer = 0x1F01;
        const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
        if (!name) return false;
        for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
            if (std::strstr(name, soft)) return true;
        return false;
    }

    // Back to the window as it was before full screen (the picture's size,
    // centred, when it was made full screen).
    void RestoreWindowedGeometry() {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        if (windowedW_ > 0 && windowedH_ > 0) {
            SDL_SetWindowSize(window_, windowedW_, windowedH_);
            SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        } else {
            SDL_SetWindowSize(window_, frameW_, frameH_);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }

    // Shows the last picture scaled, with its aspect kept, into the
    // renderer's output as it is now. A present that brings the same
    // picture to an output of the same size (the title at rest) leaves the
    // window as it is; any other call (the window made, exposed, resized,
    // switched to or from full screen) draws it again.
    // Where the picture goes in the renderer's output, and the texture it
    // is drawn through.
    struct Placement {
        int ow = 0, oh = 0;  // the output
        SDL_Rect dst{};      // the picture in it, its aspect kept
        bool scaled = false; // the texture is dst's size: rows are scaled here
        bool fresh = false;  // the texture was just made
        void* pixels = nullptr;
        int pitch = 0;
        const int* cols = nullptr; // scaled: the picture column of each texture column
    };

    bool Prepare(Placement& p) {
        if (SDL_GetRendererOutputSize(renderer_, &p.ow, &p.oh) != 0) SDL_GetWindowSize(window_, &p.ow, &p.oh);
        double s = std::min(p.ow / static_cast<double>(frameW_), p.oh / static_cast<double>(frameH_));
        p.dst.w = std::max(1, static_cast<int>(std::lround(frameW_ * s)));
        p.dst.h = std::max(1, static_cast<int>(std::lround(frameH_ * s)));
        p.dst.x = (p.ow - p.dst.w) / 2;
        p.dst.y = (p.oh - p.dst.h) / 2;
        p.scaled = softwareRenderer_;
        const int tw = p.scaled ? p.dst.w : frameW_, th = p.scaled ? p.dst.h : frameH_;
        if (!texture_ || texW_ != tw || texH_ != th) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, tw, th);
            texW_ = tw;
            texH_ = th;
            p.fresh = true;
        }
        if (p.fresh || colsFor_ != frameW_ || rowsFor_ != frameH_ || cols_.size() != static_cast<size_t>(tw)) {
            // Each texture pixel samples the picture at its centre, in
            // 16.16 steps, as SDL's own nearest stretch does.
            auto sample = [](int n, int from, std::vector<int>& out) {
                out.resize(static_cast<size_t>(n));
                const uint32_t inc = (static_cast<uint32_t>(from) << 16) / static_cast<uint32_t>(n);
                uint32_t pos = inc / 2;
                for (int i = 0; i < n; ++i, pos += inc) out[static_cast<size_t>(i)] = std::min(from - 1, static_cast<int>(pos >> 16));
            };
            sample(tw, frameW_, cols_);
            std::vector<int> rowOf;
            sample(th, frameH_, rowOf);
            // The first texture row of each picture row (and one past the last).
            firstRow_.assign(static_cast<size_t>(frameH_) + 1, th);
            for (int ty = th - 1; ty >= 0; --ty) firstRow_[static_cast<size_t>(rowOf[static_cast<size_t>(ty)])] = ty;
            for (int y = frameH_ - 1; y >= 0; --y)
                firstRow_[static_cast<size_t>(y)] = std::min(firstRow_[static_cast<size_t>(y)], firstRow_[static_cast<size_t>(y) + 1]);
            colsFor_ = frameW_;
            rowsFor_ = frameH_;
        }
        p.cols = cols_.data();
        return texture_ != nullptr;
    }

    // Picture row y into the locked texture: the texture rows that sample it.
    void Place(const Placement& p, int y, const uint32_t* src) {
        auto* base = static_cast<uint8_t*>(p.pixels);
        if (!p.scaled) {
            std::memcpy(base + static_cast<size_t>(y) * static_cast<size_t>(p.pitch), src, static_cast<size_t>(frameW_) * 4);
            return;
        }
        const int from = firstRow_[static_cast<size_t>(y)], to = firstRow_[static_cast<size_t>(y) + 1];
        for (int ty = from; ty < to && ty < texH_; ++ty) {
            auto* d = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(ty) * static_cast<size_t>(p.pitch));
            if (ty == from) {
                for (int x = 0; x < texW_; ++x) d[x] = src[p.cols[x]];
            } else {
                std::memcpy(d, base + static_cast<size_t>(from) * static_cast<size_t>(p.pitch), static_cast<size_t>(texW_) * 4);
            }
        }
    }

    void Show(const Placement& p) {
        shownW_ = p.ow;
        shownH_ = p.oh;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &p.dst);
        SDL_RenderPresent(renderer_);
    }

    // The kept picture drawn again (the window made, exposed, resized, or
    // switched to or from full screen).
    void Redraw() {
        if (!renderer_) return;
        Placement p;
        if (!Prepare(p) || lastFrame_.size() < static_cast<size_t>(frameW_) * static_cast<size_t>(frameH_)) return;
        if (SDL_LockTexture(texture_, nullptr, &p.pixels, &p.pitch) != 0) return;
        for (int y = 0; y < frameH_; ++y) Place(p, y, lastFrame_.data() + static_cast<size_t>(y) * static_cast<size_t>(frameW_));
        SDL_UnlockTexture(texture_);
        Show(p);
    }

    // The output size the picture was last shown at.
    int shownW_ = 0, shownH_ = 0;
    // Scaled: the picture column of each texture column, for a picture colsFor_ wide.
    std::vector<int> cols_, firstRow_;
    int colsFor_ = 0, rowsFor_ = 0;
    bool softwareRenderer_ = false;
    // The window's place and size before full screen (0: not known).
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;

    bool ok_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    bool fullscreen_ = false;
    uint64_t frame_ = 0;
    std::vector<uint32_t> lastFrame_;
    int frameW_ = 640, frameH_ = 480;
    bool held_[256] = {};
    Uint32 mouseButtons_ = 0;
    MousePos mouse_;
    // The buttons as the pointer's events left them, for the messages.
    uint32_t pointerButtons_ = 0;
    std::map<unsigned, SDL_Joystick*> joys_;
    std::vector<uint32_t> icon_;
    int iconW_ = 0, iconH_ = 0;
};

} // namespace

MousePos WindowToPicture(int x, int y, int winW, int winH, int picW, int picH) {
    if (winW <= 0 || winH <= 0) return {x, y};
    double s = std::min(winW / static_cast<double>(picW), winH / static_cast<double>(picH));
    double ox = (winW - picW * s) / 2, oy = (winH - picH * s) / 2;
    return {static_cast<int>(std::floor((x - ox) / s)), static_cast<int>(std::floor((y - oy) / s))};
}

MousePos PictureToWindow(int x, int y, int winW, int winH, int picW, int picH) {
    if (winW <= 0 || winH <= 0) return {x, y};
    double s = std::min(winW / static_cast<double>(picW), winH / static_cast<double>(picH));
    double ox = (winW - picW * s) / 2, oy = (winH - picH * s) / 2;
    // The first window pixel whose mapping reaches the picture pixel; one more
    // when rounding left it short.
    auto axis = [s](int v, double o) {
        int w = static_cast<int>(std::ceil(o + v * s));
        if (std::floor((w - o) / s) < v) ++w;
        return w;
    };
    return {axis(x, ox), axis(y, oy)};
}

std::unique_ptr<Host> CreateSdlHost() { return std::make_unique<SdlHost>(); }

namespace {

int ShowSdlMessageBox(SDL_Window* owner, const std::string& textUtf8, const std::string& captionUtf8, uint32_t type) {
    SDL_MessageBoxButtonData buttons[3];
    int n = 0;
    auto add = [&](int id, const char* label) {
        buttons[n].flags = 0;
        buttons[n].buttonid = id;
        buttons[n].text = label;
        ++n;
    };
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        add(IDOK, "OK");
        add(IDCANCEL, "キャンセル");
        break;
    case MB_YESNO:
        add(IDYES, "はい");
        add(IDNO, "いいえ");
        break;
    case MB_YESNOCANCEL:
        add(IDYES, "はい");
        add(IDNO, "いいえ");
        add(IDCANCEL, "キャンセル");
        break;
    default:
        add(IDOK, "OK");
        break;
    }
    buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape picks Cancel where there is one, else the last button.
    int esc = n - 1;
    for (int i = 0; i < n; ++i)
        if (buttons[i].buttonid == IDCANCEL) esc = i;
    buttons[esc].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    uint32_t icon = type & 0xF0;
    if (icon == MB_ICONHAND) flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = owner;
    data.title = captionUtf8.c_str();
    data.message = textUtf8.c_str();
    data.numbuttons = n;
    data.buttons = buttons;
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0) {
        std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
        return buttons[0].buttonid;
    }
    return hit < 0 ? buttons[esc].buttonid : hit; // closed: as Escape
}

} // namespace

} // namespace host::win
